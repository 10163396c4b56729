#pragma once

#include <cstdint>

// The firmware built into the program: for every keyboard model its main image
// (sent by DFU download) and its auxiliary image (for the second processor,
// sent by vendor requests), and the revisions those images carry.

struct FirmwareCatalogueEntry {
    std::uint16_t productId; // application mode; the low four bits are 0
    const std::uint8_t* mainImage;
    std::uint32_t mainImageSize;
    const std::uint8_t* auxImage;
    std::uint32_t auxImageSize;
    const char* mainSha256; // recorded when the program was built
    const char* auxSha256;
};

constexpr int kFirmwareCatalogueSize = 4;

// The four rows, in order: 25, 49, 61 and 88 keys.
const FirmwareCatalogueEntry* firmwareCatalogue();

// The row for a product id in either mode (the low four bits are ignored), or null.
const FirmwareCatalogueEntry* findFirmware(std::uint16_t productId);

// Whether both images still hold what was built in. A damaged program file
// must not send its bytes to a keyboard.
bool firmwareIntact(const FirmwareCatalogueEntry& firmware);

// The model's tag ("TN25", "TN49", "TN61", "TN88"), as its pictures are named;
// empty for a product id outside the catalogue.
const char* firmwareModelTag(std::uint16_t productId);

constexpr int newestMainRevision = 69;

// 14 for the 88-key model, 13 for every other product id, known or not.
constexpr int newestAuxRevision(std::uint16_t productId) {
    return (productId & 0xFFF0) == 0x1410 ? 14 : 13;
}
