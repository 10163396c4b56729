#pragma once

#include "uia/src/Geometry.h"

#include <cstdint>

namespace UIA {

// Decides whether a press completes a double click, the same way for every
// backend: the same button again, soon enough and near enough.
class DoubleClickDetector {
public:
    static constexpr std::int64_t kMaxIntervalMs = 500;
    static constexpr int kMaxDistance = 4;

    // `timeMs` is the press time on any monotonic millisecond clock.
    bool press(int button, tPoint position, std::int64_t timeMs);
    void reset() { lastButton_ = 0; }

private:
    int lastButton_ = 0;
    std::int64_t lastTime_ = 0;
    tPoint lastPosition_;
};

} // namespace UIA
