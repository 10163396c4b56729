#pragma once

#include "uia/src/Geometry.h"

namespace VWL {

class Pane;
class Region;
class Widget;

// Style, layout and children, depth first from the root:
//   1. a hidden widget is detached and its subtree skipped;
//   2. attach; 3. inherit the parent's enabled state; 4. re-read the style;
//   5. a moved or re-laid-out widget gets its window position and visible
//      rectangle, old and new rectangles are repainted;
//   6. a pending timer moves into the pane; 7. layout;
//   8. the children, clipped to this widget's content box;
//   9. onLayoutFinished.
class UpdatePass {
public:
    UpdatePass(Pane& pane, Region& region) : pane_(pane), region_(region) {}

    // True when anything changed.
    bool run(Widget& root);

private:
    void visit(Widget& widget, Widget* parent, const UIA::tRect& clip, bool parentMoved);
    void detach(Widget& widget);

    Pane& pane_;
    Region& region_;
    UIA::tRect windowClip_;
    bool changed_ = false;
};

} // namespace VWL
