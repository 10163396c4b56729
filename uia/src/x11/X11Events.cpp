// Translation of X events into the toolkit's events.
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/x11/X11Display.h"
#include "uia/src/x11/X11Window.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdlib>

namespace UIA {

namespace {

// Maps X state bits to toolkit modifiers: Mod1 is taken as Alt, and the first three held buttons
// become the button-down flags; every other state bit is dropped.
unsigned modifiersOf(unsigned state) {
    unsigned result = 0;
    if (state & ShiftMask)
        result |= kShiftModifier;
    if (state & ControlMask)
        result |= kControlModifier;
    if (state & Mod1Mask)
        result |= kAltModifier;
    if (state & Button1Mask)
        result |= kLeftButtonDown;
    if (state & Button2Mask)
        result |= kMiddleButtonDown;
    if (state & Button3Mask)
        result |= kRightButtonDown;
    return result;
}

// Keypad Enter counts as Return and Shift+Tab's ISO_Left_Tab as Tab; every other symbol, NoSymbol
// included, is kKeyOther.
int keyOf(KeySym symbol) {
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
        return kKeyReturn;
    case XK_Escape:
        return kKeyEscape;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return kKeyTab;
    case XK_BackSpace:
        return kKeyBackspace;
    case XK_space:
        return kKeySpace;
    case XK_Left:
        return kKeyLeft;
    case XK_Up:
        return kKeyUp;
    case XK_Right:
        return kKeyRight;
    case XK_Down:
        return kKeyDown;
    case XK_Delete:
        return kKeyDelete;
    case XK_F1:
        return kKeyF1;
    case XK_F4:
        return kKeyF4;
    default:
        return kKeyOther;
    }
}

// Builds the shared mouse payload; button stays kNoButton for crossing and motion events.
std::shared_ptr<tMouseEvent> mouseEvent(int x, int y, unsigned state, int button = kNoButton) {
    auto event = std::make_shared<tMouseEvent>();
    event->position = {x, y};
    event->modifiers = modifiersOf(state);
    event->button = button;
    return event;
}

} // namespace

void X11Display::processEvents() {
    ::Display* display = connection_.get();
    // On the first call after the loss, the connection is taken out of the waiter, which
    // onConnectionLost could not do from inside Xlib; zeroing sourceId_ keeps it from being
    // removed twice, the destructor included.
    if (lost_ && sourceId_) {
        loop_.waiter().removeSource(sourceId_);
        sourceId_ = 0;
    }
    // XPending flushes and reads what the socket holds, so all queued events are translated before
    // returning; lost_ is rechecked each time because an Xlib call made while translating can find
    // the loss.
    while (!lost_ && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        translate(event);
    }
}

// Events for windows not in windows_, the root among them, are dropped. Each case fills in a code
// and payload and falls through to the single post at the end; a case that returns posts nothing.
void X11Display::translate(XEvent& event) {
    auto found = windows_.find(event.xany.window);
    if (found == windows_.end())
        return;
    X11Window& window = *found->second;
    tMessage message;
    message.target = window.events();

    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        // X gives origin and extent, the rect holds left, top, right, bottom: x 10 and width 30
        // give 10 to 40.
        const tRect rect{e.x, e.y, e.x + e.width, e.y + e.height};
        // What the server lost is still in the back buffer.
        window.backBuffer().damage(rect);
        message.eventCode = kPaintEvent;
        message.data = std::make_shared<tPaintEvent>(tPaintEvent{rect});
        break;
    }
    case ConfigureNotify: {
        const XConfigureEvent& e = event.xconfigure;
        // A size event is posted only when onConfigured returns true, and ahead of the move event
        // that every ConfigureNotify sends with the client position.
        if (window.onConfigured(e.width, e.height)) {
            tMessage resized = message;
            resized.eventCode = kSizeEvent;
            resized.data = std::make_shared<tSize>(tSize{e.width, e.height});
            loop_.post(std::move(resized));
        }
        message.eventCode = kMoveEvent;
        message.data = std::make_shared<tPoint>(window.clientPosition());
        break;
    }
    case MapNotify:
        message.eventCode = kShowEvent;
        break;
    case DestroyNotify:
        // Our own windows are forgotten before we destroy them, so this is
        // another program's doing (xkill, a window manager, a script).
        if (event.xdestroywindow.window != event.xdestroywindow.event)
            return;
        window.onDestroyedByOthers();
        // Erased here, so later events carrying the same id find no window.
        windows_.erase(found);
        message.eventCode = kDestroyedEvent;
        break;
    case UnmapNotify:
        message.eventCode = kHideEvent;
        break;
    case FocusIn:
    case FocusOut:
        // Focus changes that come from pointer focus or from a grab starting or ending are
        // ignored.
        if (event.xfocus.detail == NotifyPointer || event.xfocus.mode == NotifyGrab ||
            event.xfocus.mode == NotifyUngrab)
            return;
        message.eventCode = event.type == FocusIn ? kFocusInEvent : kFocusOutEvent;
        break;
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& e = event.xcrossing;
        // Crossings caused by grabs are ignored the same way.
        if (e.mode != NotifyNormal)
            return;
        message.eventCode = event.type == EnterNotify ? kMouseEnterEvent : kMouseLeaveEvent;
        message.data = mouseEvent(e.x, e.y, e.state);
        break;
    }
    case MotionNotify: {
        // Only the latest position of a burst matters; a burst ends at any
        // other event, so that a move never overtakes a press or release.
        XEvent next;
        // XPending is checked first because XPeekEvent would block on an empty queue. With three
        // moves queued on this window, only the last one's position is posted and the other two
        // are consumed.
        while (XPending(connection_.get()) && XPeekEvent(connection_.get(), &next) &&
               next.type == MotionNotify && next.xany.window == event.xany.window)
            XNextEvent(connection_.get(), &event);
        const XMotionEvent& e = event.xmotion;
        message.eventCode = kMouseMoveEvent;
        message.data = mouseEvent(e.x, e.y, e.state);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& e = event.xbutton;
        // Buttons 4 and 5 are the wheel: each press is one notch of 120, positive for 4 and
        // negative for 5, and the matching release posts nothing.
        if (e.button == Button4 || e.button == Button5) {
            if (event.type == ButtonRelease)
                return;
            auto wheel = mouseEvent(e.x, e.y, e.state);
            wheel->wheelDelta = e.button == Button4 ? 120 : -120;
            message.eventCode = kMouseWheelEvent;
            message.data = wheel;
            break;
        }
        // Buttons past the first three, other than the wheel, post nothing.
        if (e.button > Button3)
            return;
        const int button = e.button == Button1   ? kLeftButton
                           : e.button == Button2 ? kMiddleButton
                                                 : kRightButton;
        // X gives the buttons held before the event; the window is told those held after it.
        auto mouse = mouseEvent(e.x, e.y, e.state, button);
        if (event.type == ButtonPress)
            mouse->modifiers |= buttonDownModifier(button);
        else
            mouse->modifiers &= ~buttonDownModifier(button);
        message.data = mouse;
        // Only presses go through double-click detection; a release is always a plain mouse-up.
        if (event.type == ButtonRelease) {
            message.eventCode = kMouseUpEvent;
            break;
        }
        // The press's button, position and server time are handed to doubleClicks, whose answer
        // picks between double-click and mouse-down.
        const bool doubleClick =
            window.doubleClicks.press(button, {e.x, e.y}, static_cast<std::int64_t>(e.time));
        message.eventCode = doubleClick ? kMouseDoubleClickEvent : kMouseDownEvent;
        break;
    }
    case KeyPress:
    case KeyRelease: {
        char text[16];
        KeySym symbol = NoSymbol;
        // The keysym feeds keyOf; the bytes written to the 16-byte buffer are the key's Latin-1
        // text, and the byte count is length.
        const int length = XLookupString(&event.xkey, text, sizeof text, &symbol, nullptr);
        auto key = std::make_shared<tKeyEvent>();
        key->key = keyOf(symbol);
        key->modifiers = modifiersOf(event.xkey.state);
        // XLookupString gives Latin-1, which maps one to one onto UTF-16.
        for (int i = 0; i < length; ++i)
            if (std::uint8_t(text[i]) >= 0x20 && text[i] != 0x7F)
                key->text += char16_t(std::uint8_t(text[i]));
        // Control turns a letter into a control character, which types
        // nothing: the shortcut handlers are given the letter instead.
        if ((event.xkey.state & ControlMask) && key->text.empty() &&
            ((symbol >= XK_a && symbol <= XK_z) || (symbol >= XK_A && symbol <= XK_Z)))
            key->text = char16_t(symbol);
        message.eventCode = event.type == KeyPress ? kKeyDownEvent : kKeyUpEvent;
        message.data = key;
        break;
    }
    case ClientMessage: {
        const XClientMessageEvent& e = event.xclient;
        // Only WM_PROTOCOLS messages are handled, and of those only ping and delete-window.
        if (e.message_type != wmProtocols_)
            return;
        if (Atom(e.data.l[0]) == netWmPing_) {
            // The window manager asks whether we still answer.
            XEvent reply = event;
            // The reply is the ping itself, sent back to the root with only its window changed, as
            // the EWMH _NET_WM_PING protocol has it.
            reply.xclient.window = DefaultRootWindow(connection_.get());
            XSendEvent(connection_.get(), reply.xclient.window, False,
                       SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            return;
        }
        if (Atom(e.data.l[0]) != wmDeleteWindow_)
            return;
        message.eventCode = kCloseEvent;
        message.data = std::make_shared<bool>(true);
        break;
    }
    default:
        return;
    }
    // Posted rather than dispatched: handlers run later from the loop, in the order the events
    // were translated.
    loop_.post(std::move(message));
}

} // namespace UIA
