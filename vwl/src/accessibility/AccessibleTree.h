#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"

#include <vector>

namespace VWL {

class Pane;
class Widget;

// The accessible tree derived from the visible widget tree, in one place:
// which widgets a screen reader sees, as what, with which name and states.
// Bars are only layout: their children count as their parent's, unless the
// bar has a role of its own; so do those of a label without text. Hidden
// widgets and their subtrees are left out.
namespace AccessibleTree {

enum class eKind { kPanel, kDialog, kAlert, kPushButton, kLabel };

struct tStates {
    bool showing = false;
    bool enabled = false;
    bool focusable = false;
    bool focused = false;
};

// False when `widget` is not an object of its own (a bar, a busy indicator, hidden).
bool kindOf(const Widget& widget, eKind& kind);
// The objects right under `widget` in the accessible tree, in child order.
void childrenOf(const Widget& widget, std::vector<Widget*>& children);
// Buttons and labels are named by their text, a dialog without one by its first text.
GP::String nameOf(const Widget& widget);
bool hasText(const Widget& widget);
tStates statesOf(const Widget& widget);
// The caption of a value, or nullptr.
Widget* labelledBy(const Widget& widget);

// The window's own role comes from its root widget (an alert's content); a frame otherwise.
bool rootKind(const Pane& pane, eKind& kind);
// True while a busy indicator of the window is shown.
bool isBusy(const Pane& pane);
// Where a pointer click reaches `widget`, in client coordinates; false when
// it is hidden or covered there.
bool clickPoint(const Widget& widget, UIA::tPoint& point);

} // namespace AccessibleTree

} // namespace VWL
