/*
 * Builds and checks firmware images for the simulated keyboards: a 16-byte header, then a payload
 * whose zlib CRC-32 sits in the header. makeFirmwareImage writes what checkFirmwareImage accepts
 * for the models in its mask, and modelBit ties a product id to its bit in that mask.
 */
#include "vhl2/sim/FirmwareImage.h"

#include "vhl2/sim/KeyboardModels.h"
#include "vhl2/src/DriverRequests.h"

#include <cstring>
#include <zlib.h>

namespace VHL2 {
namespace {

constexpr size_t kHeaderSize = 16;

} // namespace

int modelBit(uint16_t productId) {
    const tSimulatedModel* model = findSimulatedModel(productId);
    return model ? model->imageBit : -1;
}

std::vector<uint8_t> makeFirmwareImage(uint16_t modelMask, uint8_t kind, uint8_t revision,
                                       size_t payload) {
    // Sixteen zero bytes first; the header is filled after the payload, since its last field is
    // the payload's CRC.
    std::vector<uint8_t> image(kHeaderSize);
    image.reserve(kHeaderSize + payload);
    for (size_t i = 0; i < payload; ++i)
        image.push_back(static_cast<uint8_t>(i * 7 + 3));
    std::memcpy(image.data(), "TNFW", 4);
    putLe16(image.data() + 4, modelMask);
    image[6] = kind;
    image[7] = revision;
    putLe32(image.data() + 8, static_cast<uint32_t>(payload));
    putLe32(image.data() + 12,
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), image.data() + kHeaderSize,
                                        static_cast<uInt>(payload))));
    return image;
}

eImageCheck checkFirmwareImage(const uint8_t* image, size_t size, uint16_t productId,
                               eImageKind kind, uint8_t& revision) {
    // Checks run in a fixed order and the first failure is reported, so a bad header hides every
    // later fault.
    if (!image || size < kHeaderSize || std::memcmp(image, "TNFW", 4) != 0)
        return eImageCheck::kBadHeader;
    const int bit = modelBit(productId);
    if (bit < 0 || !(getLe16(image + 4) & (1u << bit)))
        return eImageCheck::kWrongModel;
    if (image[6] != static_cast<uint8_t>(kind))
        return eImageCheck::kWrongKind;
    const uint32_t length = getLe32(image + 8);
    // The length must equal the bytes after the header exactly, which also keeps the CRC inside
    // the buffer: 116 bytes need a length of 100.
    if (length != size - kHeaderSize)
        return eImageCheck::kBadLength;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), image + kHeaderSize, static_cast<uInt>(length));
    if (crc != getLe32(image + 12))
        return eImageCheck::kBadCrc;
    // `revision` is written only on kOk.
    revision = image[7];
    return eImageCheck::kOk;
}

const char* imageCheckName(eImageCheck check) {
    switch (check) {
    case eImageCheck::kOk:
        return "ok";
    case eImageCheck::kBadHeader:
        return "bad header";
    case eImageCheck::kWrongModel:
        return "wrong model";
    case eImageCheck::kWrongKind:
        return "wrong kind";
    case eImageCheck::kBadLength:
        return "bad length";
    case eImageCheck::kBadCrc:
        return "bad CRC";
    }
    return "unknown";
}

} // namespace VHL2
