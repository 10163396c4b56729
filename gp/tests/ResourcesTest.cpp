/*
 * Tests lookup of the resources built into this test program, by type and name or by type and
 * number, the list of all of them, and the SHA-256 routine against which each resource's stored
 * digest is checked.
 */
#include "gp/src/common/Resources.h"

#include "gp/src/common/Sha256.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The length comes from size, so zero bytes inside a resource are kept.
std::string contents(const GP::BuiltInResource* resource) {
    return std::string(reinterpret_cast<const char*>(resource->data), resource->size);
}

TEST(ResourcesTest, FoundByTypeAndNameWithoutRegardToCase) {
    for (const char* name : {"Hello.txt", "HELLO.TXT", "hello.txt"}) {
        const GP::BuiltInResource* found = GP::findResource("greeting", name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(contents(found), "Hello, resources.\n");
    }
    // The name must match in full; "Hello" does not find "Hello.txt".
    EXPECT_EQ(GP::findResource("GREETING", "Hello"), nullptr);
    EXPECT_EQ(GP::findResource("PICTURE", "Hello.txt"), nullptr);
}

TEST(ResourcesTest, FoundByNumberWithinItsType) {
    // "TTFD" finds the resource whose type is "TTFd", so types also compare without regard to
    // case.
    const GP::BuiltInResource* font = GP::findResource("TTFD", 7);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(contents(font), std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(GP::findResource("TTFd", 8), nullptr);
    EXPECT_EQ(GP::findResource("GREETING", 7), nullptr);
    // A negative number finds nothing.
    EXPECT_EQ(GP::findResource("GREETING", -1), nullptr);
}

TEST(ResourcesTest, ListsEverythingBuiltIn) {
    const auto all = GP::builtInResources();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0]->name, "Hello.txt");
    EXPECT_STREQ(all[1]->type, "TTFd");
}

// Test vectors of FIPS 180-4, around the one- and two-block padding edges.
TEST(Sha256Test, KnownDigests) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The empty text pads to one 64-byte block; the 56-byte text needs 56 + 1 + 8 = 65 bytes with
    // padding, so two blocks; the million bytes run through many blocks.
    for (const auto& c : cases)
        EXPECT_EQ(
            GP::sha256Hex(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()),
            c.digest)
            << c.text.size();
}

TEST(ResourcesTest, EveryResourceCarriesTheDigestOfItsBytes) {
    for (const GP::BuiltInResource* r : GP::builtInResources())
        EXPECT_EQ(GP::sha256Hex(r->data, r->size), r->sha256) << r->name;
}

} // namespace
