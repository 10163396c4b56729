#pragma once

#include "gp/src/common/String.h"

#include <cstdint>

namespace UIA {

enum eWindowKind {
    kNormalWindow = 0,
    kFramelessWindow = 1,
    kChildWindow = 2,
    kPluginChildWindow = 3, // a child inside a window of another program
    kOverlayWindow = 4,     // never takes the focus
};

// Window styles, with the values the rest of the code base knows them by.
enum eWindowStyle : std::uint32_t {
    kStyleMaximizeBox = 0x00010000,
    kStyleMinimizeBox = 0x00020000,
    kStyleSizingBorder = 0x00040000,
    kStyleSystemMenu = 0x00080000,
    kStyleCaption = 0x00C00000,
    kStyleClipChildren = 0x02000000,
    kStyleVisible = 0x10000000,
    kStyleChild = 0x40000000,
    kStylePopup = 0x80000000,
    kStyleOverlappedWindow = kStyleCaption | kStyleSystemMenu | kStyleSizingBorder |
                             kStyleMinimizeBox | kStyleMaximizeBox,
};

enum eWindowExStyle : std::uint32_t {
    kExStyleMdiChild = 0x00000040,
    kExStyleTopmost = 0x00000008,
    kExStyleLayered = 0x00080000,
    // A dialog that keeps its owner from input; the window manager is told so.
    kExStyleModalDialog = 0x00000001,
};

enum eCreateFlag : unsigned {
    kSizeGiven = 1u << 0,
    kSizeIsClientSize = 1u << 1,
    kPositionGiven = 1u << 2,
    kPositionIsClientPosition = 1u << 3,
    kTitleGiven = 1u << 4,
    kBackgroundGiven = 1u << 5,
    kParentGiven = 1u << 6,
};

// System menu commands of the optional entries.
constexpr int kShowToolbarCommand = 30311;
constexpr int kZoomWindowCommand = 30301;

// What the caller fills in to create a window.
struct tWindowCreateParams {
    unsigned flags = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    GP::String title;
    std::uint32_t backgroundColor = 0; // 0x00RRGGBB; 0 is the system window colour
    std::uintptr_t parent = 0;         // native handle, also a foreign one for a plug-in child
    bool layered = false;
    bool showToolbarEntry = false;
    bool showZoomEntry = false;
    bool acceptDragDrop = false;
    // Device pixels per unit of the sizes above; 0: the scale of the display
    // (windowScale). The position stays in the screen's pixels.
    double scale = 0;
};

} // namespace UIA
