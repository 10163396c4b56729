#include "uia/src/BackBuffer.h"

#include <algorithm>

namespace UIA {

void BackBuffer::resize(int width, int height, std::uint32_t* storage, int stride) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if (storage) {
        own_.clear();
        own_.shrink_to_fit();
        pixels_ = storage;
        stride_ = stride;
    } else {
        stride_ = width_;
        // A fresh vector: assign() would keep the capacity of the largest size ever.
        std::vector<std::uint32_t>(std::size_t(width_) * height_, 0).swap(own_);
        pixels_ = own_.data();
    }
    damage_.clear();
}

void BackBuffer::fill(const tRect& rect, std::uint32_t argb) {
    const tRect area = intersect(rect, {0, 0, width_, height_});
    for (int y = area.top; y < area.bottom; ++y)
        std::fill(pixels_ + y * stride_ + area.left, pixels_ + y * stride_ + area.right, argb);
}

void BackBuffer::damage(const tRect& rect) {
    tRect area = intersect(rect, {0, 0, width_, height_});
    if (area.isEmpty())
        return;
    // Overlapping rectangles merge, so no pixel is copied twice.
    // A grown rectangle may reach ones already passed, so look again after each merge.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = damage_.begin(); it != damage_.end(); ++it) {
            if (!intersect(*it, area).isEmpty()) {
                area = unite(area, *it);
                damage_.erase(it);
                merged = true;
                break;
            }
        }
    }
    damage_.push_back(area);
    if (damage_.size() > kMaxDamageRects) {
        tRect all;
        for (const tRect& r : damage_)
            all = unite(all, r);
        damage_.assign(1, all);
    }
}

std::vector<tRect> BackBuffer::takeDamage() {
    std::vector<tRect> result;
    result.swap(damage_);
    return result;
}

} // namespace UIA
