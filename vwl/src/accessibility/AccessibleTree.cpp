/*
 * Derives what a screen reader sees from the widget tree as it is now, keeping no state of its
 * own. kindOf decides from a widget's hint role, then from its type, whether the widget is an
 * object and of which kind. childrenOf flattens widgets that are not objects, so their children
 * move up to the nearest object. The remaining functions give names, states, the window's role and
 * busy state, and a point where a click reaches a widget.
 */
#include "vwl/src/accessibility/AccessibleTree.h"

#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineText.h"
#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/TextPanel.h"
#include "vwl/src/widgets/Widget.h"

namespace VWL::AccessibleTree {

namespace {

bool isTextWidget(const Widget& widget) {
    return dynamic_cast<const Label*>(&widget) ||
           dynamic_cast<const DETAIL::MultilineText*>(&widget);
}

// Stops at any invisible widget, so an indicator counts only while every widget on the way down to
// it is visible.
bool anyBusyIndicatorShown(const Widget& widget) {
    if (!widget.isVisible())
        return false;
    if (widget.accessibleHints().role == AccessibleRole::kBusyIndicator)
        return true;
    for (const auto& child : widget.children())
        if (anyBusyIndicatorShown(*child))
            return true;
    return false;
}

} // namespace

// The hint role decides first, and only kByType falls through to the type tests. Any other widget,
// such as a bar, is no object. kind is written only when true is returned.
bool kindOf(const Widget& widget, eKind& kind) {
    switch (widget.accessibleHints().role) {
    case AccessibleRole::kPanel:
        kind = eKind::kPanel;
        return true;
    case AccessibleRole::kDialog:
        kind = eKind::kDialog;
        return true;
    case AccessibleRole::kAlert:
        kind = eKind::kAlert;
        return true;
    case AccessibleRole::kBusyIndicator:
    case AccessibleRole::kHidden:
        return false;
    case AccessibleRole::kByType:
        break;
    }
    if (dynamic_cast<const Button*>(&widget)) {
        kind = eKind::kPushButton;
        return true;
    }
    // An empty text (a place for a picture) gives a reader nothing to say.
    if (isTextWidget(widget) && !widget.displayText().empty()) {
        kind = eKind::kLabel;
        return true;
    }
    return false;
}

void childrenOf(const Widget& widget, std::vector<Widget*>& children) {
    for (const auto& child : widget.children()) {
        if (!child->isVisible())
            continue;
        const AccessibleRole role = child->accessibleHints().role;
        if (role == AccessibleRole::kHidden || role == AccessibleRole::kBusyIndicator)
            continue;
        eKind kind;
        // A child that is no object is replaced in place by its own flattened children, so the
        // order stays that of a depth-first walk.
        if (kindOf(*child, kind))
            children.push_back(child.get());
        else
            childrenOf(*child, children);
    }
}

GP::String nameOf(const Widget& widget) {
    GP::String name = widget.displayText();
    eKind kind;
    if (!name.empty() || !kindOf(widget, kind) || kind != eKind::kDialog)
        return name;
    // A dialog without a text of its own is named by its first text, its title.
    std::vector<Widget*> pending;
    childrenOf(widget, pending);
    // pending grows while it is read: each non-text object's children are appended, making this a
    // breadth-first search in which the shallowest text wins.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (isTextWidget(*pending[i]))
            return pending[i]->displayText();
        childrenOf(*pending[i], pending);
    }
    return name;
}

bool hasText(const Widget& widget) {
    return isTextWidget(widget);
}

tStates statesOf(const Widget& widget) {
    tStates states;
    states.showing = widget.isVisible() && widget.isEffectivelyVisible();
    states.enabled = widget.isEnabled();
    if (dynamic_cast<const Button*>(&widget)) {
        eKind kind = eKind::kPushButton;
        // kindOf leaves kind untouched when it returns false, so only a kPanel, kDialog or kAlert
        // role makes a button unfocusable.
        kindOf(widget, kind);
        // The focus marker is the attribute the stylesheet draws it by; the
        // keys of the window move it, not the pane's pointer focus.
        states.focusable = kind == eKind::kPushButton;
        const auto& attributes = widget.attributes();
        const auto marker = attributes.find("hasFocus");
        states.focused =
            states.focusable && marker != attributes.end() && marker->second == u"true";
    }
    return states;
}

Widget* labelledBy(const Widget& widget) {
    return widget.accessibleHints().labelledBy.lock().get();
}

bool rootKind(const Pane& pane, eKind& kind) {
    const Widget* root = pane.rootWidget().get();
    if (!root)
        return false;
    const AccessibleRole role = root->accessibleHints().role;
    // Only an alert or dialog root gives the window a role of its own, and kindOf always succeeds
    // for those two roles.
    if (role != AccessibleRole::kAlert && role != AccessibleRole::kDialog)
        return false;
    return kindOf(*root, kind);
}

bool isBusy(const Pane& pane) {
    const Widget* root = pane.rootWidget().get();
    return root && anyBusyIndicatorShown(*root);
}

bool clickPoint(const Widget& widget, UIA::tPoint& point) {
    const Pane* pane = widget.pane();
    const UIA::tRect r = widget.visibleRect();
    // A rectangle that is empty or inverted has no pixel a pointer could hit.
    if (!pane || r.right <= r.left || r.bottom <= r.top)
        return false;
    // The centre, unless a child or another widget is on top there (a dialog's
    // panel): then a corner of the widget's own that a pointer would reach.
    const UIA::tPoint candidates[] = {{(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                                      {r.left, r.top},
                                      {r.right - 1, r.top},
                                      {r.left, r.bottom - 1},
                                      {r.right - 1, r.bottom - 1}};
    // widgetAt returning this very widget shows nothing covers that point. For a 10 by 10 rect at
    // (0,0), the tries are (5,5), then (0,0), (9,0), (0,9) and (9,9).
    for (const UIA::tPoint& candidate : candidates)
        if (pane->widgetAt(candidate) == &widget) {
            point = candidate;
            return true;
        }
    return false;
}

} // namespace VWL::AccessibleTree
