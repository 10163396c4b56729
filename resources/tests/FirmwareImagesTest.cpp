/*
 * Checks the built-in firmware images against a fixed catalogue and against each other. Each image
 * starts with a 16-byte header: a 4-byte tag, a 16-bit model mask, a kind byte, a revision byte,
 * the payload length and the payload's CRC-32, with numbers little-endian.
 */
#include "gp/src/common/Resources.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <zlib.h>

namespace {

// Builds the value from the highest byte down; the bytes 0x10, 0x27 give 0x2710.
std::uint32_t little(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

struct tImage {
    const char* name;
    std::size_t size;
    unsigned models; // bit 0 = 25 keys, 1 = 49, 2 = 61, 3 = 88
    unsigned kind;   // 1 main, 2 auxiliary
    unsigned revision;
};

// The catalogue's sizes and revisions; the shared auxiliary image carries the
// bits of all three keyboards that use it.
const tImage kImages[] = {
    {"TN25_main.bin", 93184, 0x1, 1, 69},      {"TN49_main.bin", 94720, 0x2, 1, 69},
    {"TN61_main.bin", 95488, 0x4, 1, 69},      {"TN88_main.bin", 96512, 0x8, 1, 69},
    {"TN25-49-61_aux.bin", 17192, 0x7, 2, 13}, {"TN88_aux.bin", 17300, 0x8, 2, 14},
};

TEST(FirmwareImages, HaveTheCatalogueSizesAndValidHeaders) {
    for (const tImage& expected : kImages) {
        SCOPED_TRACE(expected.name);
        const GP::BuiltInResource* image = GP::findResource("FIRMWARE", expected.name);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->size, expected.size);
        const unsigned char* p = image->data;
        EXPECT_EQ(std::memcmp(p, "TNFW", 4), 0);
        EXPECT_EQ(little(p + 4, 2), expected.models);
        EXPECT_EQ(p[6], expected.kind);
        EXPECT_EQ(p[7], expected.revision);
        // The payload is everything after the 16-byte header; its CRC-32 is zlib's crc32 started
        // from 0.
        EXPECT_EQ(little(p + 8, 4), expected.size - 16);
        EXPECT_EQ(little(p + 12, 4), crc32(0L, p + 16, static_cast<uInt>(expected.size - 16)));
    }
}

// Read from the built-in images themselves, so a stray or mislabelled image shows.
TEST(FirmwareImages, EveryKeyboardHasExactlyOneMainAndOneAuxiliaryImage) {
    int mains[4] = {}, auxiliaries[4] = {};
    for (const GP::BuiltInResource* image : GP::builtInResources()) {
        if (std::string(image->type) != "FIRMWARE")
            continue;
        // The header is read only after the size shows that its 16 bytes are there.
        ASSERT_GE(image->size, 16u) << image->name;
        // Each image counts once for every model bit it carries, as main when kind is 1 and as
        // auxiliary otherwise; the shared image with mask 0x7 adds one auxiliary to models 0, 1
        // and 2.
        for (unsigned model = 0; model < 4; ++model)
            if (little(image->data + 4, 2) & (1u << model))
                ++(image->data[6] == 1 ? mains : auxiliaries)[model];
    }
    for (unsigned model = 0; model < 4; ++model) {
        EXPECT_EQ(mains[model], 1) << "model bit " << model;
        EXPECT_EQ(auxiliaries[model], 1) << "model bit " << model;
    }
}

TEST(FirmwareImages, AllDiffer) {
    std::set<std::string> payloads;
    for (const tImage& expected : kImages) {
        const GP::BuiltInResource* image = GP::findResource("FIRMWARE", expected.name);
        ASSERT_NE(image, nullptr);
        // Identical payloads collapse in the set, so fewer entries than catalogue images means two
        // images share their contents.
        payloads.emplace(reinterpret_cast<const char*>(image->data) + 16, image->size - 16);
    }
    EXPECT_EQ(payloads.size(), std::size(kImages));
}

} // namespace
