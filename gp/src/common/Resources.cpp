/*
 * Keeps the tables of compiled-in resources that generated code registers during static
 * initialisation, and searches them in registration order, table by table and entry by entry,
 * returning the first match or null.
 */
#include "gp/src/common/Resources.h"

#include <algorithm>
#include <cctype>

namespace GP {
namespace {

struct tTable {
    const BuiltInResource* begin;
    std::size_t count;
};

// Filled before main() runs and never changed afterwards, so lookups need no lock.
std::vector<tTable>& tables() {
    static std::vector<tTable> instance;
    return instance;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths must match, and each pair of bytes is compared after toupper, so "TTFd" equals
    // "TTFD".
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

template <typename Predicate> const BuiltInResource* findFirst(Predicate matches) {
    for (const tTable& table : tables())
        for (std::size_t i = 0; i < table.count; ++i)
            if (matches(table.begin[i]))
                return &table.begin[i];
    // When two tables hold the same type and name, the entry in the table registered first is
    // found.
    return nullptr;
}

} // namespace

const BuiltInResource* findResource(std::string_view type, std::string_view name) {
    return findFirst([&](const BuiltInResource& r) {
        return equalsIgnoringCase(r.type, type) && equalsIgnoringCase(r.name, name);
    });
}

const BuiltInResource* findResource(std::string_view type, int number) {
    return findFirst([&](const BuiltInResource& r) {
        // A negative number never matches, so entries with number -1 stay reachable by name only.
        return number >= 0 && r.number == number && equalsIgnoringCase(r.type, type);
    });
}

std::vector<const BuiltInResource*> builtInResources() {
    std::vector<const BuiltInResource*> all;
    for (const tTable& table : tables())
        for (std::size_t i = 0; i < table.count; ++i)
            all.push_back(&table.begin[i]);
    return all;
}

ResourceTableRegistration::ResourceTableRegistration(const BuiltInResource* table,
                                                     std::size_t count) {
    // The table is kept by pointer, not copied, so it must outlive every lookup.
    tables().push_back({table, count});
}

} // namespace GP
