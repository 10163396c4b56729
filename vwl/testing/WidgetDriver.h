#pragma once

#include "uia/src/DisplayScale.h"
#include "uia/testing/HeadlessSession.h"
#include "vwl/src/widgets/Widget.h"
#include "vwl/src/widgets/Window.h"
#include "vwl/testing/WindowFixture.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace VWL::TestSupport {

// Drives widgets by their ids, not by coordinates: finds a widget in the
// window's tree and points at, presses or clicks its centre through the
// headless backend, as a user would, in the window's device pixels. A widget a user could not reach
// (hidden, without room on screen, or covered by another at its centre) fails the test instead of
// being clicked where it is not.
class WidgetDriver {
public:
    WidgetDriver(UIA::HeadlessSession& session, StandaloneWidgetWindow& window)
        : session_(session), window_(window) {}
    explicit WidgetDriver(WindowFixture& fixture) : WidgetDriver(fixture, fixture.window) {}

    Widget& find(const GP::String& id) {
        session_.pump();
        Widget* widget = window_.findById(id);
        if (!widget)
            fail(id, "there is no widget with this id");
        return *widget;
    }
    // The centre of a widget that a pointer can reach.
    UIA::tPoint centre(const GP::String& id) { return reachable(id, {}); }
    // A point given from the widget's top-left corner, for a widget whose own
    // children cover its centre (an overlay's margin).
    UIA::tPoint point(const GP::String& id, UIA::tPoint offset) { return reachable(id, offset); }
    void hover(const GP::String& id) {
        session_.display.pointerMove(window_.handle(), centre(id));
        session_.pump();
    }
    void press(const GP::String& id) {
        const UIA::tPoint at = centre(id);
        session_.display.pointerMove(window_.handle(), at);
        session_.display.pointerDown(window_.handle(), at);
        session_.pump();
    }
    void release(const GP::String& id) {
        session_.display.pointerUp(window_.handle(), centre(id));
        session_.pump();
    }
    void click(const GP::String& id) { clickAt(centre(id)); }
    void click(const GP::String& id, UIA::tPoint offset) { clickAt(point(id, offset)); }
    // Two clicks within the double-click interval.
    void doubleClick(const GP::String& id) {
        clickAt(centre(id));
        session_.display.advanceTime(100);
        session_.display.click(window_.handle(), centre(id));
        session_.pump();
    }
    void key(int key) {
        session_.display.keyDown(window_.handle(), key);
        session_.display.keyUp(window_.handle(), key);
        session_.pump();
    }

private:
    // The centre (no offset) or a point of a widget, provided the pointer reaches the widget there.
    UIA::tPoint reachable(const GP::String& id, std::optional<UIA::tPoint> offset) {
        Widget& widget = find(id);
        if (!widget.isVisible())
            fail(id, "it is hidden");
        const UIA::tRect r = widget.visibleRect();
        if (r.isEmpty())
            fail(id, "it has no room on screen");
        const UIA::tPoint at = offset ? UIA::tPoint{r.left + offset->x, r.top + offset->y}
                                      : UIA::tPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Widget* top = window_.widgetAt(at);
        while (top && top != &widget)
            top = top->parent().get();
        if (!top)
            fail(id, "another widget covers it there");
        return UIA::middlePixel(at, window_.scale());
    }
    void clickAt(UIA::tPoint at) {
        // A user's separate clicks, not the second half of a double click.
        session_.display.advanceTime(1000);
        session_.display.click(window_.handle(), at);
        session_.pump();
    }
    [[noreturn]] void fail(const GP::String& id, const std::string& why) {
        throw std::runtime_error("can't reach widget " + GP::toUtf8(id) + ": " + why + "\n" +
                                 window_.describeTree());
    }

    UIA::HeadlessSession& session_;
    StandaloneWidgetWindow& window_;
};

} // namespace VWL::TestSupport
