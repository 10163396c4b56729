#pragma once

#include "uia/src/Geometry.h"

namespace VWL {

class Canvas;
class Region;

// What a widget's paint needs: where to draw, what to repaint (window
// coordinates) and the widget's visible rectangle.
struct PaintContext {
    enum eMode { kBeforeChildren = 0, kAfterChildren = 2 };

    Canvas* canvas = nullptr;
    const Region* region = nullptr;
    UIA::tRect visibleRect;
    int mode = kBeforeChildren;
};

} // namespace VWL
