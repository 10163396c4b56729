/*
 * Creates a child window: any kind other than plug-in child becomes child, and the child style is
 * always added.
 */
#include "uia/src/ChildWindow.h"

namespace UIA {

bool ChildWindow::create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                         std::uint32_t exStyle) {
    if (kind != kPluginChildWindow)
        kind = kChildWindow;
    return WindowBase::create(params, kind, style | kStyleChild, exStyle);
}

} // namespace UIA
