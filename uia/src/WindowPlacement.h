#pragma once

#include "uia/src/Display.h"
#include "uia/src/WindowCreateParams.h"

namespace UIA {

// `spec.kind` must be set. Sizes and places a window being created: the client size and the
// frame position that the record asks for, a top-level window's position clamped into the work
// area.
void placeWindow(const tWindowCreateParams& params, std::uint32_t style, std::uint32_t exStyle,
                 Display& display, tNativeWindowSpec& spec);

} // namespace UIA
