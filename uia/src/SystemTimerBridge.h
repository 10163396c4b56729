#pragma once

#include "uia/src/EventTimerManagerOsBridge.h"

#include <memory>

namespace UIA {

class TimerManager;

// The platform's form of the bridge, driven by the UI thread's message loop.
std::unique_ptr<EventTimerManagerOsBridge> createSystemTimerBridge(TimerManager& manager);

} // namespace UIA
