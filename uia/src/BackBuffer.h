#pragma once

#include "uia/src/Geometry.h"

#include <cstdint>
#include <vector>

namespace UIA {

// The 32-bit ARGB picture of a window's client area that the toolkit paints
// into; only the rectangles marked as damaged are copied to the screen.
class BackBuffer {
public:
    // The pixels live in `storage` when given (shared memory of the display),
    // else in memory of the buffer's own. Stride is in pixels.
    void resize(int width, int height, std::uint32_t* storage = nullptr, int stride = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    std::uint32_t* pixels() { return pixels_; }
    const std::uint32_t* pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[y * stride_ + x]; }

    // The memory the buffer holds of its own, in bytes.
    std::size_t ownBytes() const { return own_.capacity() * sizeof(std::uint32_t); }

    void fill(const tRect& rect, std::uint32_t argb);
    void damage(const tRect& rect);
    void damageAll() { damage({0, 0, width_, height_}); }
    bool hasDamage() const { return !damage_.empty(); }
    const std::vector<tRect>& damagedRects() const { return damage_; }
    std::vector<tRect> takeDamage();

private:
    static constexpr std::size_t kMaxDamageRects = 8;

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::uint32_t* pixels_ = nullptr;
    std::vector<std::uint32_t> own_;
    std::vector<tRect> damage_;
};

} // namespace UIA
