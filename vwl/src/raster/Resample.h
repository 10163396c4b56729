#pragma once

#include "vwl/src/raster/BitmapView.h"

namespace VWL::Raster {

// Scales all of `src` to the size of `dst`, replacing its pixels. A separable
// triangle filter on premultiplied pixels: bilinear when enlarging, and when
// shrinking widened to the source pixels each destination pixel covers, so
// that thin lines fade instead of vanishing. Pixels past the edges repeat the
// edge. Equal sizes copy exactly.
void resample(const tConstBitmapView& src, const tBitmapView& dst);

} // namespace VWL::Raster
