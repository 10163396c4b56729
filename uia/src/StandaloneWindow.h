#pragma once

#include "uia/src/WindowBase.h"

namespace UIA {

// A top-level window. As the application's main window its close box asks the
// application first and closes only when the quit is allowed.
class StandaloneWindow : public WindowBase {
public:
    bool create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                std::uint32_t exStyle = 0);
    bool handleEvent(int eventCode, void* data) override;
};

} // namespace UIA
