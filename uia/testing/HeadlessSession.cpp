#include "uia/testing/HeadlessSession.h"

namespace UIA {

HeadlessSession::HeadlessSession() : previous_(currentDisplay()) {
    setCurrentDisplay(&display);
}

HeadlessSession::~HeadlessSession() {
    setCurrentDisplay(previous_);
}

void HeadlessSession::pump() {
    // Bounded, so that a handler that keeps posting fails the test instead of hanging it.
    tMessage message;
    for (int i = 0; i < 10000 && loop.peekMessage(message); ++i)
        loop.dispatch(message);
}

void HeadlessSession::tick(int count) {
    for (int i = 0; i < count; ++i) {
        pump();
        if (timer)
            timer->fire();
        pump();
    }
}

} // namespace UIA
