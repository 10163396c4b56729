#pragma once

#include "uia/src/Geometry.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace VWL {

// What a stretched drawing of a picture depends on, besides its pixels: the
// frame, the fixed borders, the directions it stretches, the target's size
// and, for a dye mask, the tint.
struct tStretchKey {
    UIA::tRect frame;
    int fixedLeft = 0, fixedTop = 0, fixedRight = 0, fixedBottom = 0;
    bool horizontal = false, vertical = false;
    int width = 0, height = 0;
    bool dye = false;
    std::uint32_t tint = 0;

    bool operator==(const tStretchKey& o) const;
};

// A picture's recent stretched renderings (straight ARGB, transparent where
// nothing was drawn), so that repainting a panel only blends: resampling a
// nine-slice costs several times the blend. Renderings are shared, so a
// painter may keep using one after it has been dropped here; several threads
// may paint with the same picture.
class StretchedPictureCache {
public:
    using tPixels = std::shared_ptr<const std::vector<std::uint32_t>>;
    using tRender = std::function<void(std::vector<std::uint32_t>&)>;

    // The rendering for `key`, made by `render` (into width * height zeroed
    // pixels) when it is not kept.
    tPixels get(const tStretchKey& key, const tRender& render);

private:
    // A few sizes per picture are in use at once (hover tints, a window
    // being resized); older ones go, and so do they when the kept pixels
    // pass a budget (2 MiB a picture, eight of the largest renderings kept).
    static constexpr std::size_t kKept = 8;
    static constexpr std::size_t kKeptPixels = std::size_t(1) << 19;

    std::mutex mutex_;
    std::list<std::pair<tStretchKey, tPixels>> entries_; // most recent first
    std::size_t pixels_ = 0;
};

} // namespace VWL
