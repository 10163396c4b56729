#pragma once

#include "uia/src/BackBuffer.h"
#include "vwl/src/gfx/Region.h"

namespace VWL {

class Pane;

// Paints a pane's invalid region into its window's back buffer; the canvas
// marks exactly what it drew as damaged, so only that reaches the screen.
class WindowPainter {
public:
    // `scale`: device pixels of the buffer per unit of the pane.
    Region paint(Pane& pane, UIA::BackBuffer& buffer, double scale = 1);
    long paints() const { return paints_; }

private:
    long paints_ = 0;
};

} // namespace VWL
