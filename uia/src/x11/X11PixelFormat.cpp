/*
 * Converts 32-bit ARGB pixels into the pixel layout of an X visual. The constructor builds three
 * 256-entry tables with channelTable, one per channel, so that pixel() turns a colour into a pixel
 * value with three lookups and two ORs. It also records the byte count and byte order, and sets
 * identical_ when the layout is 8-8-8 in a 32-bit pixel in host byte order, so callers can skip
 * conversion. convert() walks a rectangle row by row and writes each looked-up value in the
 * server's byte order.
 */
#include "uia/src/x11/X11PixelFormat.h"

#include <cstring>

namespace UIA {

namespace {

// Every 8-bit value spread over the bits of `mask`: fewer bits keep the high
// ones, more bits repeat the value's top bits below it, so white stays white.
std::array<std::uint32_t, 256> channelTable(unsigned long mask) {
    std::array<std::uint32_t, 256> table{};
    if (mask == 0)
        return table;
    // shift is the position of the mask's lowest set bit; the zero check above guarantees this
    // loop ends.
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    // bits counts the run of set bits starting at shift; for a 5-6-5 red mask of 0xF800 this gives
    // shift 11 and bits 5.
    while ((mask >> (shift + bits)) & 1)
        ++bits;
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t scaled;
        if (bits <= 8) {
            // Keeps the top bits: with 5 bits, 255 becomes 31 and 8 becomes 1.
            scaled = value >> (8 - bits);
        } else {
            scaled = 0;
            // Fills the field 8 bits at a time from the top. With 10 bits and value 255, room 10
            // gives 255<<2 = 1020, then room 2 gives 255>>6 = 3, and the OR is 1023, full
            // intensity.
            for (int filled = 0; filled < bits; filled += 8) {
                const int room = bits - filled;
                scaled |= room >= 8 ? value << (room - 8) : value >> (8 - room);
            }
        }
        table[value] = (scaled << shift) & std::uint32_t(mask);
    }
    return table;
}

// On a big-endian host the first byte of the 16-bit value 1 is its zero high byte.
bool hostIsBigEndian() {
    const std::uint16_t probe = 1;
    std::uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

} // namespace

X11PixelFormat::X11PixelFormat(unsigned long redMask, unsigned long greenMask,
                               unsigned long blueMask, int bitsPerPixel,
                               bool mostSignificantByteFirst)
    : red_(channelTable(redMask)), green_(channelTable(greenMask)), blue_(channelTable(blueMask)),
      bytesPerPixel_(bitsPerPixel / 8), bigEndian_(mostSignificantByteFirst) {
    // Only this exact layout in host byte order lets the ARGB words go out unchanged; the unused
    // alpha byte is then sent as it is.
    identical_ = bitsPerPixel == 32 && redMask == 0xFF0000 && greenMask == 0xFF00 &&
                 blueMask == 0xFF && bigEndian_ == hostIsBigEndian();
}

void X11PixelFormat::convert(const std::uint32_t* source, int sourceStride, std::uint8_t* target,
                             int targetStride, const tRect& rect) const {
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::uint32_t* from = source + std::size_t(y) * sourceStride + rect.left;
        // The target stride is in bytes, so the left edge is scaled by bytesPerPixel_; the source
        // stride is in pixels.
        std::uint8_t* to = target + std::size_t(y) * targetStride + rect.left * bytesPerPixel_;
        for (int x = rect.left; x < rect.right; ++x, to += bytesPerPixel_) {
            const std::uint32_t value = pixel(*from++);
            // MSB-first writes the high byte first: a 2-byte value 0xF81F becomes 0xF8, 0x1F, and
            // LSB-first gives 0x1F, 0xF8.
            if (bigEndian_) {
                for (int i = 0; i < bytesPerPixel_; ++i)
                    to[i] = std::uint8_t(value >> (8 * (bytesPerPixel_ - 1 - i)));
            } else {
                for (int i = 0; i < bytesPerPixel_; ++i)
                    to[i] = std::uint8_t(value >> (8 * i));
            }
        }
    }
}

} // namespace UIA
