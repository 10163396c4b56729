#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VHL2 {

// What a keyboard checks before it takes an image: a 16-byte little-endian
// header ("TNFW", u16 model mask, u8 kind, u8 revision, u32 payload length,
// u32 CRC-32 of the payload) in front of the payload.
enum class eImageKind : uint8_t { kMain = 1, kAux = 2 };

enum class eImageCheck { kOk, kBadHeader, kWrongModel, kWrongKind, kBadLength, kBadCrc };

// The model's bit in the mask; -1 for a product id of no model.
int modelBit(uint16_t productId);

// kOk when the image is for this model and kind and its payload is whole;
// `revision` then holds the header's revision.
eImageCheck checkFirmwareImage(const uint8_t* image, size_t size, uint16_t productId,
                               eImageKind kind, uint8_t& revision);

const char* imageCheckName(eImageCheck check);

// An image that passes the check for the models in `modelMask`: the header,
// then `payload` bytes of a fixed pattern. `kind` is a byte so that tests can
// write kinds the keyboards refuse.
std::vector<uint8_t> makeFirmwareImage(uint16_t modelMask, uint8_t kind, uint8_t revision,
                                       size_t payload);

} // namespace VHL2
