#pragma once

#include "vwl/src/raster/BitmapView.h"

namespace VWL::Raster {

// Every function draws only inside `clip` (buffer coordinates) and the bitmap.

// Composites `argb` over the pixels of `rect`.
void fillRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
              std::uint32_t argb);
// A one-pixel frame along the inside of `rect`; each pixel is covered once,
// so a translucent frame has no darker corners.
void frameRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
               std::uint32_t argb);
// Replaces the pixels of `rect`, alpha included.
void replaceRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
                 std::uint32_t argb);
// A colour's blend factors for every coverage value, worked out once for all
// the glyphs of a line rather than per pixel.
struct tCoverageColour {
    explicit tCoverageColour(std::uint32_t argb);

    std::uint32_t argb;
    std::uint32_t alpha[256]; // the colour's alpha scaled by each coverage
    std::uint32_t rb[256];    // red and blue times that alpha, in two 16-bit lanes
    std::uint32_t g[256];     // green times that alpha
};

// Composites the colour, its alpha scaled by each coverage value, with the
// coverage's top-left corner at (x, y).
void fillCoverage(const tBitmapView& dst, const UIA::tRect& clip, const tCoverageView& coverage,
                  int x, int y, const tCoverageColour& colour);

} // namespace VWL::Raster
