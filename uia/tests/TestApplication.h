#pragma once

#include "uia/src/Application.h"
#include "uia/src/EventTimerManagerOsBridge.h"
#include "uia/src/Events.h"
#include "uia/src/TimerManager.h"

#include <memory>

namespace UIA {

// A system timer that never fires: tests tick the timer manager themselves.
class NoSystemTimer : public EventTimerManagerOsBridge {
public:
    void start(int) override {}
    void stop() override {}
};

inline OsBridgeFactory noSystemTimer() {
    return [](TimerManager&) {
        return std::make_unique<NoSystemTimer>();
    };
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
