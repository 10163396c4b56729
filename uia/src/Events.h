#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"

#include <cstdint>
#include <vector>

namespace UIA {

struct TimerNode;

// Event codes handed to EventTarget::handleEvent, with the record `data` points at.
enum eEventCode {
    kTimerEvent = 2,              // tTimerEvent
    kPaintEvent = 100,            // tPaintEvent: the toolkit should paint this rectangle
    kSizeEvent = 101,             // tSize: the new client size
    kMoveEvent = 102,             // tPoint: the new position of the client area on the screen
    kFocusInEvent = 103,          // no data
    kFocusOutEvent = 104,         // no data
    kShowEvent = 105,             // no data: the window became visible
    kHideEvent = 106,             // no data: hidden or minimised
    kCloseEvent = 107,            // bool* allowClose, true on entry
    kDestroyedEvent = 108,        // no data: another program destroyed the window
    kMouseDownEvent = 110,        // tMouseEvent
    kMouseUpEvent = 111,          // tMouseEvent
    kMouseDoubleClickEvent = 112, // tMouseEvent, instead of the second press
    kMouseMoveEvent = 113,        // tMouseEvent
    kMouseEnterEvent = 114,       // tMouseEvent
    kMouseLeaveEvent = 115,       // tMouseEvent
    kMouseWheelEvent = 116,       // tMouseEvent, wheelDelta set
    kKeyDownEvent = 120,          // tKeyEvent
    kKeyUpEvent = 121,            // tKeyEvent
    kCommandEvent = 1200,         // std::uint32_t command id
    kCopyDataEvent = 1201,        // tCopyDataEvent
    kQuitRequestEvent = 10002,    // bool* allowQuit, true on entry
    // To the application:
    kDisplayLostEvent = 10010,         // no data: the display server is gone
    kTerminateRequestEvent = 10011,    // int* signal: SIGTERM, SIGINT or SIGHUP arrived
    kMainWindowDestroyedEvent = 10012, // no data: another program destroyed the main window
};

enum eCommand : std::uint32_t {
    kQuitCommand = 30002,
    kShowAboutCommand = 30003,
    kOpenKnowledgeBaseCommand = 40000,
    kOpenHomePageCommand = 40001,
};

// The identifier of the copy-data message with which a second start hands over its file.
constexpr std::uint32_t kOpenFileCopyDataId = 10003;

struct tTimerEvent {
    TimerNode* timer = nullptr;
    int interval = 0;
};

struct tPaintEvent {
    tRect rect;
};

enum eMouseButton { kNoButton = 0, kLeftButton = 1, kMiddleButton = 2, kRightButton = 3 };

enum eModifier : unsigned {
    kShiftModifier = 1,
    kControlModifier = 2,
    kAltModifier = 4,
    kLeftButtonDown = 8,
    kMiddleButtonDown = 16,
    kRightButtonDown = 32,
};

// The modifier flag that says a button is held.
constexpr unsigned buttonDownModifier(int button) {
    return button == kLeftButton     ? kLeftButtonDown
           : button == kMiddleButton ? kMiddleButtonDown
           : button == kRightButton  ? kRightButtonDown
                                     : 0u;
}

struct tMouseEvent {
    tPoint position; // in client coordinates
    int button = kNoButton;
    unsigned modifiers = 0;
    int wheelDelta = 0; // one notch is 120, positive away from the user
};

// Keys without text carry a key code from this list; others carry their text.
enum eKey {
    kKeyNone = 0,
    kKeyReturn = 0x0D,
    kKeyEscape = 0x1B,
    kKeyTab = 0x09,
    kKeyBackspace = 0x08,
    kKeySpace = 0x20,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
    kKeyF1 = 0x70,
    kKeyF4 = 0x73,
    kKeyOther = 0xFF,
};

struct tKeyEvent {
    int key = kKeyNone;
    GP::String text; // what the key types, empty for keys that type nothing
    unsigned modifiers = 0;
};

struct tCopyDataEvent {
    std::uint32_t identifier = 0;
    std::vector<std::uint8_t> bytes;
};

} // namespace UIA
