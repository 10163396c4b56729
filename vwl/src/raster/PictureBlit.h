#pragma once

#include "vwl/src/raster/BitmapView.h"

namespace VWL::Raster {

// One frame of a picture and how it may be stretched: the fixed borders keep
// their size, in each direction the picture is resizable the middle stretches.
struct tStretchSource {
    tConstBitmapView bitmap;
    UIA::tRect frame; // the part of `bitmap` to draw
    int fixedLeft = 0;
    int fixedTop = 0;
    int fixedRight = 0;
    int fixedBottom = 0;
    bool horizontal = false;
    bool vertical = false;
};

// Every function draws only inside `clip` (buffer coordinates) and the bitmap,
// compositing straight-alpha source pixels "over" the destination.

// `from` of `src` scaled into `to`; 1:1 copies the pixels exactly, other
// sizes filter bilinearly on premultiplied pixels, never reading outside `from`.
void blendScaled(const tBitmapView& dst, const UIA::tRect& clip, const tConstBitmapView& src,
                 const UIA::tRect& from, const UIA::tRect& to);

// Nine-slice: corners 1:1, edges stretched along their length, the middle in
// both directions. In a direction the source is not resizable it keeps its own
// size, placed at the target's left or top. Borders larger than a small target
// shrink in proportion to each other.
void blendStretched(const tBitmapView& dst, const UIA::tRect& clip, const tStretchSource& src,
                    const UIA::tRect& target);

// As blendStretched, but each mask pixel's alpha times its intensity (luma)
// decides how much of `tint` covers the destination.
void blendDyeMask(const tBitmapView& dst, const UIA::tRect& clip, const tStretchSource& mask,
                  const UIA::tRect& target, std::uint32_t tint);

} // namespace VWL::Raster
