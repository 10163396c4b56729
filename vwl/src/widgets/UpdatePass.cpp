/*
 * Runs the update pass: run clips to the pane's client area and starts at the root, and visit
 * handles one widget and then recurses into its children. The pass writes widget internals
 * directly, gathers every area to repaint into the shared region, and records in changed_ whether
 * anything happened.
 */
#include "vwl/src/widgets/UpdatePass.h"

#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/Widget.h"

namespace VWL {

bool UpdatePass::run(Widget& root) {
    changed_ = false;
    const UIA::tSize client = pane_.clientSize();
    windowClip_ = {0, 0, client.width, client.height};
    visit(root, nullptr, windowClip_, false);
    return changed_;
}

// Clears both attachment flags, drops the widget from the router's roles and recurses only into
// children still marked attached or effectively visible.
void UpdatePass::detach(Widget& widget) {
    // A button hidden while held is let go, as when the window loses the pointer.
    if (pane_.pressedWidget() == &widget)
        pane_.cancelCapture();
    widget.setFlag(Widget::kAttached, false);
    widget.setFlag(Widget::kEffectivelyVisible, false);
    // Its timer stays, not counted down while the widget is hidden.
    pane_.router_.forget(widget);
    for (const auto& child : widget.children_)
        if (child->hasFlag(Widget::kAttached) || child->isEffectivelyVisible())
            detach(*child);
}

void UpdatePass::visit(Widget& w, Widget* parent, const UIA::tRect& clip, bool parentMoved) {
    // 1. Hidden: leaves the pane, with its subtree.
    if (!w.isVisible()) {
        // A widget still bound to another pane is detached even when not flagged attached; setting
        // pane_ afterwards keeps the next pass from repeating this.
        if (w.hasFlag(Widget::kAttached) || w.pane_ != &pane_) {
            region_.add(w.visibleRect_);
            detach(w);
            w.pane_ = &pane_;
            changed_ = true;
        }
        return;
    }
    // 2.
    if (!w.hasFlag(Widget::kAttached) || w.pane_ != &pane_) {
        w.pane_ = &pane_;
        w.setFlag(Widget::kAttached, true);
        w.setFlag(Widget::kEffectivelyVisible, true);
        w.needsLayout_ = true;
    }
    // 3.
    const bool parentEnabled =
        !parent || (parent->hasFlag(Widget::kEnabled) && parent->hasFlag(Widget::kParentEnabled));
    // Since parents are visited first, disabling one widget reaches its whole subtree in the same
    // pass; the root always counts as having an enabled parent.
    if (parentEnabled != w.hasFlag(Widget::kParentEnabled)) {
        w.setFlag(Widget::kParentEnabled, parentEnabled);
        w.requestRepaint();
    }
    // 4.
    if (w.hasFlag(Widget::kStyleDirty)) {
        w.applyStyle();
        changed_ = true;
    }
    // 5.
    bool moved = false;
    if (w.needsLayout() || parentMoved) {
        const UIA::tRect oldRect = w.visibleRect_;
        const UIA::tPoint oldPosition = w.windowPosition_;
        const UIA::tSize oldSize = w.size_;
        if (parent) {
            const UIA::tPoint origin = parent->windowPosition_;
            // Example: parent at window (10,20) with left and top margins 4 and 2, inset (0,5) and
            // own position (30,0) gives (44,27).
            w.windowPosition_ = {
                origin.x + parent->margins_.left + parent->inset_.x + w.position_.x,
                origin.y + parent->margins_.top + parent->inset_.y + w.position_.y};
        } else {
            w.windowPosition_ = w.position_;
        }
        // Excluded widgets are not clipped to their parent.
        w.visibleRect_ = w.excluded_ ? w.windowRect() : UIA::intersect(w.windowRect(), clip);
        region_.add(oldRect);
        region_.add(w.visibleRect_);
        // A parent's move makes every child count as moved, so the whole subtree is repositioned.
        moved = oldPosition != w.windowPosition_ || oldSize != w.size_ || parentMoved;
        w.setFlag(Widget::kMoved, moved);
        changed_ = true;
    }
    // 6.
    if (w.pendingTimer_ > 0) {
        // A timer requested while detached starts once the widget is attached.
        pane_.startTimer(w, w.pendingTimer_);
        w.pendingTimer_ = 0;
    }
    // 7. Requests made while laying out stay for the next round of the pass.
    if (w.needsLayout()) {
        // A child shown since the last pass takes its place in this layout,
        // not only in the next one.
        for (const auto& child : w.children_)
            if (child->isVisible() && !child->isEffectivelyVisible())
                child->setFlag(Widget::kEffectivelyVisible, true);
        w.needsLayout_ = false;
        w.layout();
    }
    // Collected after layout, so repaints requested by layout join this pass's region.
    if (w.collectRepaintArea(region_))
        changed_ = true;
    // 8.
    const UIA::tRect childClip = UIA::intersect(clip, w.contentRect());
    for (std::size_t i = 0; i < w.children_.size(); ++i) {
        // The shared_ptr copy keeps the child alive, and the loop rereads the size, in case
        // visiting changes children_.
        std::shared_ptr<Widget> child = w.children_[i];
        // Excluded children are clipped only to the window.
        visit(*child, &w, child->excluded_ ? windowClip_ : childClip, moved);
    }
    // 9.
    w.onLayoutFinished();
    w.setFlag(Widget::kMoved, false);
}

} // namespace VWL
