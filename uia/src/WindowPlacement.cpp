#include "uia/src/WindowPlacement.h"

#include <algorithm>

namespace UIA {

void placeWindow(const tWindowCreateParams& params, std::uint32_t style, std::uint32_t exStyle,
                 Display& display, tNativeWindowSpec& spec) {
    // An MDI child is framed like a plain overlapped window, whatever it asks for.
    const bool mdiChild = (exStyle & kExStyleMdiChild) != 0;
    const bool framed = spec.kind == kNormalWindow || spec.kind == kOverlayWindow;
    // Only an outer size or a client position needs the frame, which may cost
    // the platform a question to the window manager.
    const bool needsFrame =
        ((params.flags & kSizeGiven) && !(params.flags & kSizeIsClientSize)) ||
        ((params.flags & kPositionGiven) && (params.flags & kPositionIsClientPosition));
    const tRect frame =
        !framed || !needsFrame
            ? tRect{}
            : display.frameMargins(mdiChild ? std::uint32_t(kStyleOverlappedWindow) : style,
                                   mdiChild ? 0u : exStyle);
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;

    spec.hasSize = (params.flags & kSizeGiven) != 0;
    if (spec.hasSize) {
        int width = params.right - params.left;
        int height = params.bottom - params.top;
        // The platform sizes client areas; an outer size loses the frame.
        if (!(params.flags & kSizeIsClientSize)) {
            width -= frameWidth;
            height -= frameHeight;
        }
        spec.clientSize = {std::max(width, 1), std::max(height, 1)};
    }

    spec.hasPosition = (params.flags & kPositionGiven) != 0;
    if (spec.hasPosition) {
        int x = params.left;
        int y = params.top;
        if (params.flags & kPositionIsClientPosition) {
            x -= frame.left;
            y -= frame.top;
            // A frame the platform could not tell: the window manager must keep the client here.
            spec.positionIsClient = frame.left == 0 && frame.top == 0;
        }
        if (!(style & kStyleChild)) {
            const tRect work = display.workArea();
            x = std::max(work.left, std::min(x, work.right));
            y = std::max(work.top, std::min(y, work.bottom));
        }
        spec.position = {x, y};
    }
}

} // namespace UIA
