/*
 * Wraps the back buffer in a canvas at the given scale, counts the call and lets the pane paint.
 */
#include "vwl/src/widgets/WindowPainter.h"

#include "vwl/src/gfx/BackgroundDrawingCanvas.h"
#include "vwl/src/widgets/Pane.h"

namespace VWL {

Region WindowPainter::paint(Pane& pane, UIA::BackBuffer& buffer, double scale) {
    BackgroundDrawingCanvas canvas(buffer, scale);
    ++paints_;
    return pane.paint(canvas);
}

} // namespace VWL
