#pragma once

#include "uia/src/Geometry.h"

#include <cstdint>

namespace VWL::Raster {

// 32-bit ARGB pixels with straight alpha, row by row; the stride is in pixels.
struct tBitmapView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    UIA::tRect bounds() const { return {0, 0, width, height}; }
    std::uint32_t* row(int y) const { return pixels + static_cast<long>(y) * stride; }
};

struct tConstBitmapView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    UIA::tRect bounds() const { return {0, 0, width, height}; }
    const std::uint32_t* row(int y) const { return pixels + static_cast<long>(y) * stride; }
};

// 8-bit coverage (a rendered glyph): 0 leaves a pixel alone, 255 covers it fully.
struct tCoverageView {
    const std::uint8_t* values = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in bytes
};

inline UIA::tRect offsetRect(const UIA::tRect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace VWL::Raster
