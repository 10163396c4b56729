#include "vhl2/sim/FirmwareImage.h"

#include "vhl2/src/DriverRequests.h"

#include <cstring>
#include <zlib.h>

namespace VHL2 {

int modelBit(uint16_t productId) {
    switch (productId & 0xFFF0) {
    case 0x1340:
        return 0;
    case 0x1350:
        return 1;
    case 0x1360:
        return 2;
    case 0x1410:
        return 3;
    default:
        return -1;
    }
}

eImageCheck checkFirmwareImage(const uint8_t* image, size_t size, uint16_t productId,
                               eImageKind kind, uint8_t& revision) {
    constexpr size_t kHeaderSize = 16;
    if (!image || size < kHeaderSize || std::memcmp(image, "TNFW", 4) != 0)
        return eImageCheck::kBadHeader;
    const int bit = modelBit(productId);
    if (bit < 0 || !(getLe16(image + 4) & (1u << bit)))
        return eImageCheck::kWrongModel;
    if (image[6] != static_cast<uint8_t>(kind))
        return eImageCheck::kWrongKind;
    const uint32_t length = getLe32(image + 8);
    if (length != size - kHeaderSize)
        return eImageCheck::kBadLength;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), image + kHeaderSize, static_cast<uInt>(length));
    if (crc != getLe32(image + 12))
        return eImageCheck::kBadCrc;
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
