/*
 * Maps keyboard product ids to the firmware images built into the program. On first use, a static
 * table is built from kImages: each image name is looked up among the FIRMWARE resources, and each
 * must exist at the size listed there. Lookups by product id first clear the low four bits, so an
 * id in either mode reaches the same row. firmwareIntact hashes the images again and compares the
 * result with the digests stored with the resources.
 */
#include "updater/FirmwareCatalogue.h"

#include "gp/src/common/FatalError.h"
#include "gp/src/common/Resources.h"
#include "gp/src/common/Sha256.h"

namespace {

struct tImageName {
    std::uint16_t productId;
    const char* tag;
    const char* main;
    std::uint32_t mainSize;
    const char* aux;
    std::uint32_t auxSize;
};

// The sizes are the keyboards' own; an image of another size is a build fault.
constexpr tImageName kImages[kFirmwareCatalogueSize] = {
    {0x1340, "TN25", "TN25_main.bin", 93184, "TN25-49-61_aux.bin", 17192},
    {0x1350, "TN49", "TN49_main.bin", 94720, "TN25-49-61_aux.bin", 17192},
    {0x1360, "TN61", "TN61_main.bin", 95488, "TN25-49-61_aux.bin", 17192},
    {0x1410, "TN88", "TN88_main.bin", 96512, "TN88_aux.bin", 17300},
};

// GP_ASSERT checks both that the resource is present and that its size is exactly the one listed.
const GP::BuiltInResource& builtInImage(const char* name, std::uint32_t size) {
    const GP::BuiltInResource* image = GP::findResource("FIRMWARE", name);
    GP_ASSERT(image != nullptr && image->size == size,
              "built-in firmware image missing or of the wrong size");
    return *image;
}

struct tCatalogue {
    FirmwareCatalogueEntry rows[kFirmwareCatalogueSize];

    tCatalogue() {
        for (int i = 0; i < kFirmwareCatalogueSize; ++i) {
            const tImageName& n = kImages[i];
            const GP::BuiltInResource& main = builtInImage(n.main, n.mainSize);
            const GP::BuiltInResource& aux = builtInImage(n.aux, n.auxSize);
            // The 25-, 49- and 61-key rows name the same aux image, so they point at the same
            // resource data.
            rows[i] = {n.productId, main.data,   n.mainSize, aux.data,
                       n.auxSize,   main.sha256, aux.sha256};
        }
    }
};

} // namespace

const FirmwareCatalogueEntry* firmwareCatalogue() {
    // A function-local static, so the table is built on the first call only.
    static const tCatalogue catalogue;
    return catalogue.rows;
}

const FirmwareCatalogueEntry* findFirmware(std::uint16_t productId) {
    // Example: 0x1345 becomes 0x1340, which finds the 25-key row.
    const std::uint16_t model = productId & 0xFFF0;
    const FirmwareCatalogueEntry* rows = firmwareCatalogue();
    for (int i = 0; i < kFirmwareCatalogueSize; ++i)
        if (rows[i].productId == model)
            return &rows[i];
    return nullptr;
}

bool firmwareIntact(const FirmwareCatalogueEntry& firmware) {
    // A row without either digest counts as damaged.
    return firmware.mainSha256 && firmware.auxSha256 &&
           GP::sha256Hex(firmware.mainImage, firmware.mainImageSize) == firmware.mainSha256 &&
           GP::sha256Hex(firmware.auxImage, firmware.auxImageSize) == firmware.auxSha256;
}

const char* firmwareModelTag(std::uint16_t productId) {
    for (const tImageName& n : kImages)
        if (n.productId == (productId & 0xFFF0))
            return n.tag;
    // An id outside kImages gets an empty tag, not null.
    return "";
}
