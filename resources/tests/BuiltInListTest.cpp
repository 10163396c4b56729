#include "gp/src/common/Resources.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Prints the table of everything built in, for a reader of the test log, and
// checks that lookups by name or number can never be ambiguous.
TEST(BuiltInResources, ListIsCompleteAndUnambiguous) {
    std::map<std::string, int> perType;
    std::set<std::string> names;
    std::set<std::pair<std::string, int>> numbers;
    std::size_t total = 0;
    for (const GP::BuiltInResource* r : GP::builtInResources()) {
        std::cout << std::left << std::setw(11) << r->type << std::setw(30) << r->name << std::right
                  << std::setw(4) << r->number << std::setw(9) << r->size << '\n';
        EXPECT_GT(r->size, 0u) << r->name;
        EXPECT_TRUE(names.insert(upper(r->type) + '/' + upper(r->name)).second)
            << "twice: " << r->name;
        if (r->number >= 0) {
            EXPECT_TRUE(numbers.insert({upper(r->type), r->number}).second)
                << "number twice: " << r->name;
        }
        ++perType[upper(r->type)];
        total += r->size;
    }
    std::cout << total << " bytes built in\n";
    EXPECT_EQ(perType["STYLESHEET"], 1);
    EXPECT_EQ(perType["TTFD"], 2);
    EXPECT_EQ(perType["PICTURE"], 30); // each at 1x and 2x
    EXPECT_EQ(perType["FIRMWARE"], 6);
}

} // namespace
