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
// Composites `argb`, its alpha scaled by each coverage value, with the
// coverage's top-left corner at (x, y).
void fillCoverage(const tBitmapView& dst, const UIA::tRect& clip, const tCoverageView& coverage,
                  int x, int y, std::uint32_t argb);

} // namespace VWL::Raster
