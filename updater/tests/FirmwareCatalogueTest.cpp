/*
 * Checks the built-in firmware catalogue by reading the shared table only through
 * firmwareCatalogue() and findFirmware(). It covers lookup by USB product id, each row's image
 * sizes, header bytes and revision bytes, and the digest check. It also checks the model tags and
 * the newest revisions. Bits are flipped only in writable copies of the images, never in the table
 * itself.
 */
#include "updater/FirmwareCatalogue.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One lookup case: row indexes firmwareCatalogue(), and -1 means findFirmware must return nullptr.
struct tLookupCase {
    std::uint16_t productId;
    int row; // -1: none
};

TEST(FirmwareCatalogueTest, FindsTheModelInEitherMode) {
    const tLookupCase cases[] = {
        {0x1340, 0}, {0x1342, 0}, {0x134F, 0}, {0x1350, 1},  {0x1352, 1},  {0x1360, 2},
        {0x1362, 2}, {0x1410, 3}, {0x1412, 3}, {0x1370, -1}, {0x0000, -1}, {0xFFFF, -1},
    };
    for (const tLookupCase& c : cases) {
        const FirmwareCatalogueEntry* found = findFirmware(c.productId);
        // Compares addresses, not contents, so the returned pointer must be the row inside the
        // table itself; for example 0x1352 must give &firmwareCatalogue()[1]. The id is streamed
        // in hex to name a failing case.
        EXPECT_EQ(found, c.row < 0 ? nullptr : &firmwareCatalogue()[c.row])
            << std::hex << c.productId;
    }
    EXPECT_EQ(findFirmware(0x1412)->auxImageSize, 17300u);
}

TEST(FirmwareCatalogueTest, RowsCarryTheBuiltInImages) {
    // Expected main image sizes in row order; the loop reads one entry per row up to
    // kFirmwareCatalogueSize.
    const std::uint32_t mainSizes[] = {93184, 94720, 95488, 96512};
    const FirmwareCatalogueEntry* rows = firmwareCatalogue();
    for (int i = 0; i < kFirmwareCatalogueSize; ++i) {
        EXPECT_EQ(rows[i].mainImageSize, mainSizes[i]);
        // Every main image starts with the bytes "TNFW", and byte 7 of each image holds its
        // revision.
        EXPECT_EQ(std::memcmp(rows[i].mainImage, "TNFW", 4), 0);
        EXPECT_EQ(rows[i].mainImage[7], newestMainRevision);
        EXPECT_EQ(rows[i].auxImage[7], newestAuxRevision(rows[i].productId));
    }
    // One shared auxiliary image for 25, 49 and 61 keys.
    EXPECT_EQ(rows[0].auxImage, rows[1].auxImage);
    // Equal pointers show rows 0 to 2 point at one auxiliary buffer, while row 3 has its own.
    EXPECT_EQ(rows[1].auxImage, rows[2].auxImage);
    EXPECT_NE(rows[2].auxImage, rows[3].auxImage);
    // Past the first 16 bytes the 25- and 49-key main images differ, so the rows do not share one
    // main image.
    EXPECT_NE(std::memcmp(rows[0].mainImage + 16, rows[1].mainImage + 16, 1024), 0);
}

TEST(FirmwareCatalogueTest, ImagesAreCheckedAgainstTheDigestsRecordedAtBuildTime) {
    const FirmwareCatalogueEntry* rows = firmwareCatalogue();
    // The row index is streamed to name a row that fails.
    for (int i = 0; i < kFirmwareCatalogueSize; ++i)
        EXPECT_TRUE(firmwareIntact(rows[i])) << i;
    // One bit off anywhere in either image is a damaged image.
    std::vector<std::uint8_t> main(rows[1].mainImage, rows[1].mainImage + rows[1].mainImageSize);
    // Copies of row 1's images let bits be flipped without touching the built-in table; the sizes
    // stay those of row 1.
    std::vector<std::uint8_t> aux(rows[1].auxImage, rows[1].auxImage + rows[1].auxImageSize);
    FirmwareCatalogueEntry copy = rows[1];
    copy.mainImage = main.data();
    copy.auxImage = aux.data();
    EXPECT_TRUE(firmwareIntact(copy));
    main.back() ^= 1;
    EXPECT_FALSE(firmwareIntact(copy));
    // Restores the main image so the next failure can come only from the auxiliary byte.
    main.back() ^= 1;
    aux[100] ^= 0x80;
    EXPECT_FALSE(firmwareIntact(copy));
}

TEST(FirmwareCatalogueTest, ModelTagsInEitherMode) {
    EXPECT_STREQ(firmwareModelTag(0x1340), "TN25");
    EXPECT_STREQ(firmwareModelTag(0x1352), "TN49");
    EXPECT_STREQ(firmwareModelTag(0x1362), "TN61");
    EXPECT_STREQ(firmwareModelTag(0x1412), "TN88");
    // An unknown id gives an empty tag rather than a null pointer.
    EXPECT_STREQ(firmwareModelTag(0x1370), "");
}

// Only the 88-key ids (0x1410 and 0x1412) give 14; every other id, even the unknown 0x1370, gives
// 13.
TEST(FirmwareCatalogueTest, NewestAuxRevisionLooksOnlyAtTheModel) {
    EXPECT_EQ(newestAuxRevision(0x1412), 14);
    EXPECT_EQ(newestAuxRevision(0x1410), 14);
    EXPECT_EQ(newestAuxRevision(0x1362), 13);
    EXPECT_EQ(newestAuxRevision(0x1370), 13);
    EXPECT_EQ(newestMainRevision, 69);
}

} // namespace
