/*
 * Paints a pane into a back buffer through a background canvas, counting every paint.
 */
#include "vwl/src/WindowPainter.h"

#include "vwl/src/BackgroundDrawingCanvas.h"
#include "vwl/src/Pane.h"

namespace VWL {

Region WindowPainter::paint(Pane& pane, UIA::BackBuffer& buffer) {
    BackgroundDrawingCanvas canvas(buffer);
    ++paints_;
    return pane.paint(canvas);
}

} // namespace VWL
