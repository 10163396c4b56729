/*
 * Keeps recent stretched renderings in a mutex-guarded list, most recent first, with a running
 * pixel total. get looks a key up linearly and moves a hit to the front. On a miss it renders,
 * inserts at the front and evicts from the back.
 */
#include "vwl/src/gfx/StretchedPictureCache.h"

#include <tuple>

namespace VWL {

bool tStretchKey::operator==(const tStretchKey& o) const {
    auto tie = [](const tStretchKey& k) {
        return std::tie(k.frame.left, k.frame.top, k.frame.right, k.frame.bottom, k.fixedLeft,
                        k.fixedTop, k.fixedRight, k.fixedBottom, k.horizontal, k.vertical, k.width,
                        k.height, k.dye, k.tint);
    };
    return tie(*this) == tie(o);
}

StretchedPictureCache::tPixels StretchedPictureCache::get(const tStretchKey& key,
                                                          const tRender& render) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                // splice moves the node without invalidating the iterator, so it->second can still
                // be returned.
                entries_.splice(entries_.begin(), entries_, it);
                return it->second;
            }
        }
    }
    // Rendered outside the lock: another thread may paint meanwhile, and at
    // worst the same rendering is made twice.
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(
        static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height), 0u);
    render(*pixels);
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.emplace_front(key, pixels);
    pixels_ += pixels->size();
    // The size() > 1 test keeps the new entry even when it alone exceeds the pixel budget.
    while (entries_.size() > 1 && (entries_.size() > kKept || pixels_ > kKeptPixels)) {
        pixels_ -= entries_.back().second->size();
        entries_.pop_back();
    }
    return pixels;
}

} // namespace VWL
