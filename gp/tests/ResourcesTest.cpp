#include "gp/src/common/Resources.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string contents(const GP::BuiltInResource* resource) {
    return std::string(reinterpret_cast<const char*>(resource->data), resource->size);
}

TEST(ResourcesTest, FoundByTypeAndNameWithoutRegardToCase) {
    for (const char* name : {"Hello.txt", "HELLO.TXT", "hello.txt"}) {
        const GP::BuiltInResource* found = GP::findResource("greeting", name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(contents(found), "Hello, resources.\n");
    }
    EXPECT_EQ(GP::findResource("GREETING", "Hello"), nullptr);
    EXPECT_EQ(GP::findResource("PICTURE", "Hello.txt"), nullptr);
}

TEST(ResourcesTest, FoundByNumberWithinItsType) {
    const GP::BuiltInResource* font = GP::findResource("TTFD", 7);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(contents(font), std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(GP::findResource("TTFd", 8), nullptr);
    EXPECT_EQ(GP::findResource("GREETING", 7), nullptr);
    EXPECT_EQ(GP::findResource("GREETING", -1), nullptr);
}

TEST(ResourcesTest, ListsEverythingBuiltIn) {
    const auto all = GP::builtInResources();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0]->name, "Hello.txt");
    EXPECT_STREQ(all[1]->type, "TTFd");
}

} // namespace
