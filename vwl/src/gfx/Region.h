#pragma once

#include "uia/src/Geometry.h"

#include <vector>

namespace VWL {

// The area to repaint: rectangles in window coordinates. Overlapping
// rectangles are merged, so no pixel is painted twice; disjoint ones stay
// apart, so only what changed is painted and copied.
class Region {
public:
    static constexpr std::size_t kMaxRects = 16;

    void add(const UIA::tRect& rect);
    void add(const Region& other);
    void clear() { rects_.clear(); }
    bool empty() const { return rects_.empty(); }
    bool intersects(const UIA::tRect& rect) const;
    UIA::tRect bounds() const;
    const std::vector<UIA::tRect>& rects() const { return rects_; }

private:
    std::vector<UIA::tRect> rects_;
};

} // namespace VWL
