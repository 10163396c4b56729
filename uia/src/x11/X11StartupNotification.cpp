#include "uia/src/x11/X11StartupNotification.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace UIA {
namespace {

// A value of the message, quoted; a quote or backslash inside is escaped.
std::string quoted(const std::string& value) {
    std::string text = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

// The text goes to the root window in pieces of 20 bytes, its closing zero
// included: the first as _NET_STARTUP_INFO_BEGIN, the others as _NET_STARTUP_INFO.
void sendToRoot(const X11Connection& connection, Window window, const std::string& message) {
    ::Display* display = connection.get();
    const Atom begin = connection.atom("_NET_STARTUP_INFO_BEGIN");
    const Atom more = connection.atom("_NET_STARTUP_INFO");
    const std::size_t total = message.size() + 1;
    for (std::size_t at = 0; at < total; at += 20) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = window;
        event.xclient.message_type = at == 0 ? begin : more;
        event.xclient.format = 8;
        const std::size_t length = std::min<std::size_t>(20, total - at);
        std::memcpy(event.xclient.data.b, message.c_str() + at, length);
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
}

} // namespace

void completeStartupNotification(const X11Connection& connection, Window window) {
    const char* variable = std::getenv("DESKTOP_STARTUP_ID");
    if (!variable)
        return;
    const std::string id = variable;
    unsetenv("DESKTOP_STARTUP_ID");
    if (id.empty())
        return;
    ::Display* display = connection.get();
    if (window == 0) {
        // The messages name a window of their sender's: one made for them.
        const Window sender = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0,
                                            InputOnly, CopyFromParent, 0, nullptr);
        sendToRoot(connection, sender, "remove: ID=" + quoted(id));
        XDestroyWindow(display, sender);
        XFlush(display);
        return;
    }
    // The window manager ties the window to the launch by this property.
    XChangeProperty(display, window, connection.atom("_NET_STARTUP_ID"),
                    connection.atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
    sendToRoot(connection, window, "remove: ID=" + quoted(id));
    XFlush(display);
}

} // namespace UIA
