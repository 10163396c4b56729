/*
 * Keeps a small set of disjoint repaint rectangles. Each added rectangle absorbs every one it
 * overlaps, and past kMaxRects the set collapses into its bounding box.
 */
#include "vwl/src/gfx/Region.h"

namespace VWL {

void Region::add(const UIA::tRect& rect) {
    if (rect.isEmpty())
        return;
    UIA::tRect area = rect;
    // A grown rectangle may reach ones already passed, so look again after each merge.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            // Example: with spans 0-10 and 20-30 across, adding 5-25 first absorbs 0-10, giving
            // 0-25. That then meets 20-30, and the set ends with one 0-30.
            if (!UIA::intersect(*it, area).isEmpty()) {
                area = UIA::unite(area, *it);
                rects_.erase(it);
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(area);
    if (rects_.size() > kMaxRects) {
        UIA::tRect all = bounds();
        rects_.assign(1, all);
    }
}

void Region::add(const Region& other) {
    for (const UIA::tRect& r : other.rects_)
        add(r);
}

bool Region::intersects(const UIA::tRect& rect) const {
    for (const UIA::tRect& r : rects_)
        if (!UIA::intersect(r, rect).isEmpty())
            return true;
    return false;
}

UIA::tRect Region::bounds() const {
    UIA::tRect all;
    for (const UIA::tRect& r : rects_)
        all = UIA::unite(all, r);
    return all;
}

} // namespace VWL
