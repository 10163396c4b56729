#pragma once

#include "uia/src/Geometry.h"

#include <array>
#include <cstdint>

namespace UIA {

// How a true-colour visual lays out a pixel: where each channel's bits are,
// how many bytes a pixel takes and in which byte order the server reads them.
// The back buffer is 32-bit ARGB; a screen of another depth (16-bit 5-6-5,
// 30-bit 10-10-10) needs every copied pixel converted.
class X11PixelFormat {
public:
    X11PixelFormat() = default;
    X11PixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                   int bitsPerPixel, bool mostSignificantByteFirst);

    // The back buffer's own pixels can be sent as they are.
    bool isBackBufferFormat() const { return identical_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    // The pixel value of an ARGB colour (alpha is dropped).
    std::uint32_t pixel(std::uint32_t argb) const {
        return red_[(argb >> 16) & 0xFF] | green_[(argb >> 8) & 0xFF] | blue_[argb & 0xFF];
    }
    // Converts `rect` of an ARGB picture (stride in pixels) into an image of
    // this format at the same place (stride in bytes).
    void convert(const std::uint32_t* source, int sourceStride, std::uint8_t* target,
                 int targetStride, const tRect& rect) const;

private:
    std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};
    int bytesPerPixel_ = 4;
    bool bigEndian_ = false;
    bool identical_ = true;
};

} // namespace UIA
