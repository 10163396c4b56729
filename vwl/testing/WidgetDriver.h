#pragma once

#include "uia/src/DisplayScale.h"
#include "vwl/src/widgets/Widget.h"
#include "vwl/testing/WindowFixture.h"

#include <stdexcept>

namespace VWL::TestSupport {

// Drives widgets by their ids, not by coordinates: finds a widget in the
// window's tree and points at, presses or clicks its centre through the
// headless backend, at the window's scale.
class WidgetDriver {
public:
    explicit WidgetDriver(WindowFixture& fixture) : f_(fixture) {}

    Widget& find(const GP::String& id) {
        f_.pump();
        Widget* widget = f_.window.findById(id);
        if (!widget)
            throw std::runtime_error("no widget with id " + GP::toUtf8(id) + " in\n" +
                                     f_.window.describeTree());
        return *widget;
    }
    // In the window's device pixels, where the backend's pointer is.
    UIA::tPoint centre(const GP::String& id) {
        const UIA::tRect r = find(id).visibleRect();
        const double scale = f_.window.scale();
        return {UIA::toDevice(r.left + r.right, scale) / 2,
                UIA::toDevice(r.top + r.bottom, scale) / 2};
    }
    void hover(const GP::String& id) {
        f_.display.pointerMove(f_.handle(), centre(id));
        f_.pump();
    }
    void press(const GP::String& id) {
        const UIA::tPoint at = centre(id);
        f_.display.pointerMove(f_.handle(), at);
        f_.display.pointerDown(f_.handle(), at);
        f_.pump();
    }
    void release(const GP::String& id) {
        f_.display.pointerUp(f_.handle(), centre(id));
        f_.pump();
    }
    void click(const GP::String& id) {
        f_.display.click(f_.handle(), centre(id));
        f_.pump();
    }

private:
    WindowFixture& f_;
};

} // namespace VWL::TestSupport
