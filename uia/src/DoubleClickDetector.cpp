#include "uia/src/DoubleClickDetector.h"

#include <cstdlib>

namespace UIA {

bool DoubleClickDetector::press(int button, tPoint position, std::int64_t timeMs) {
    const bool doubleClick = button != 0 && lastButton_ == button && timeMs - lastTime_ >= 0 &&
                             timeMs - lastTime_ <= kMaxIntervalMs &&
                             std::abs(position.x - lastPosition_.x) <= kMaxDistance &&
                             std::abs(position.y - lastPosition_.y) <= kMaxDistance;
    // A third press starts over instead of making another double click.
    lastButton_ = doubleClick ? 0 : button;
    lastTime_ = timeMs;
    lastPosition_ = position;
    return doubleClick;
}

} // namespace UIA
