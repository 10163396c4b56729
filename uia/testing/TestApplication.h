#pragma once

#include "uia/src/Application.h"
#include "uia/src/EventTimerManagerOsBridge.h"
#include "uia/src/Events.h"
#include "uia/src/TimerManager.h"
#include "uia/testing/HeadlessTimerBridge.h"

#include <memory>

namespace UIA {

// A system timer that never fires by itself: tests tick the timer manager themselves.
inline OsBridgeFactory noSystemTimer() {
    return HeadlessTimerBridge::factory();
}

// Answers the quit request as the test says, and counts the questions.
class AnsweringApplication : public Application {
public:
    explicit AnsweringApplication(MessageLoop& loop) : Application(loop, noSystemTimer()) {}
    bool allowQuit = true;
    int questions = 0;
    bool handleEvent(int code, void* data) override {
        if (code == kQuitRequestEvent) {
            ++questions;
            *static_cast<bool*>(data) = allowQuit;
            return true;
        }
        return Application::handleEvent(code, data);
    }
};

} // namespace UIA
