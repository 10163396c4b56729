/*
 * Walks a widget tree depth first and paints each shown, realised widget before and/or after its
 * children, with the canvas origin moved to the widget's window position so paint works in widget
 * coordinates.
 */
#include "vwl/src/widgets/PaintPass.h"

#include "vwl/src/gfx/Canvas.h"
#include "vwl/src/widgets/Widget.h"

namespace VWL {

void PaintPass::run(Widget& root) {
    // An empty region has nothing to repaint, so the whole walk is skipped.
    if (!region_.empty())
        visit(root);
}

void PaintPass::paintAt(Widget& widget, int mode) {
    PaintContext context;
    context.canvas = &canvas_;
    context.region = &region_;
    context.visibleRect = widget.visibleRect();
    context.mode = mode;
    const UIA::tPoint at = widget.windowPosition();
    canvas_.setOrigin(at);
    widget.paint(context);
    canvas_.restoreOrigin();
}

// A child is entered only when its visible rectangle meets the region, so a child outside the
// region is skipped along with its whole subtree.
void PaintPass::visit(Widget& widget) {
    // 1.
    if (widget.visibleRect().isEmpty() || !widget.isVisible() || !widget.isEffectivelyVisible() ||
        !widget.hasFlag(Widget::kRealised))
        return;
    // 2. and 3.
    if (widget.hasFlag(Widget::kPaintBeforeChildren))
        paintAt(widget, PaintContext::kBeforeChildren);
    // 4.
    for (Widget* child : widget.paintOrder())
        if (!child->isExcluded() && region_.intersects(child->visibleRect()))
            visit(*child);
    // 5.
    if (widget.hasFlag(Widget::kPaintAfterChildren))
        paintAt(widget, PaintContext::kAfterChildren);
}

} // namespace VWL
