#pragma once

#include "uia/src/WindowBase.h"

namespace UIA {

// A window inside another of our windows (kind child) or inside a foreign one
// (kind plug-in child); its position is relative to the parent and never clamped.
class ChildWindow : public WindowBase {
public:
    bool create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                std::uint32_t exStyle = 0);
};

} // namespace UIA
