#pragma once

#include "vwl/src/gfx/StretchedPictureCache.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace VWL {

class IStorage;

// The picture settings a style gives: frames of an animation (stacked
// vertically, frame 0 at the top) and the fixed borders kept unscaled when the
// picture is resized.
struct tPictureProperties {
    int animations = 1;
    int fixedTop = 0;
    int fixedBottom = 0;
    int fixedLeft = 0;
    int fixedRight = 0;
    bool resizableHorizontally = false;
    bool resizableVertically = false;

    bool operator==(const tPictureProperties& o) const;
    bool operator<(const tPictureProperties& o) const;
};

// A decoded picture: 32-bit ARGB pixels (alpha in the top byte), row by row.
// Pictures made from one another share their pixels.
class Picture {
public:
    // The largest picture decoded: 4096 x 4096 pixels (64 MiB of pixels), no
    // side longer than 16384. A PNG whose header claims more pixels than its
    // data could hold compressed is refused before anything is allocated.
    static constexpr std::uint64_t kMaxPixels = 4096 * 4096;

    // Decodes a PNG; empty when the data is not a complete, valid PNG.
    static std::shared_ptr<Picture> decodePng(const unsigned char* data, std::size_t size,
                                              std::string* error = nullptr);
    // The same from data that outlives the picture (the program's own), with
    // only the header read now: the pixels are decoded when first needed, so
    // that pictures not shown yet cost nothing. Should they prove corrupt
    // then, `onFailure` hears why and the picture stays transparent.
    static std::shared_ptr<Picture>
    decodePngWhenUsed(const unsigned char* data, std::size_t size, std::string* error,
                      std::function<void(const std::string&)> onFailure);

    // A picture of these ARGB pixels, row by row; empty unless there are
    // width times height of them.
    static std::shared_ptr<Picture> fromPixels(int width, int height,
                                               std::vector<std::uint32_t> pixels);

    // The same pixels with other properties; nothing is decoded or copied.
    std::shared_ptr<Picture> withProperties(const tPictureProperties& properties) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return *sharedPixels(); }
    std::uint32_t pixel(int x, int y) const {
        return pixels()[static_cast<std::size_t>(y) * width_ + x];
    }

    void setProperties(const tPictureProperties& properties) { properties_ = properties; }
    const tPictureProperties& properties() const { return properties_; }
    int frameCount() const { return properties_.animations > 0 ? properties_.animations : 1; }
    int frameHeight() const { return height_ / frameCount(); }
    // The top row of a frame; indices outside the frames are clamped.
    int frameTop(int index) const;

    // The same picture drawn at twice the size (an "@2x" file), which
    // atScale prefers from 1.5 upwards; pictures made from this one share it.
    // The loader runs once, when the drawing is first needed, so that pictures
    // never drawn at that scale cost nothing.
    void setDoubleResolution(std::shared_ptr<const Picture> picture);
    void setDoubleResolutionLoader(std::function<std::shared_ptr<const Picture>()> loader);
    // Loads it on the first call; empty when there is none.
    std::shared_ptr<const Picture> doubleResolution() const;
    // The picture for `scale` device pixels per pixel of this one: itself at 1;
    // else made once from the nearer of this and the double-resolution picture,
    // frame by frame, with its fixed borders scaled and rounded.
    const Picture& atScale(double scale) const;

    // Recent stretched renderings of this picture's frames.
    StretchedPictureCache& stretchedRenderings() const { return *stretched_; }

private:
    using tPixels = std::shared_ptr<const std::vector<std::uint32_t>>;
    const tPixels& sharedPixels() const;

    int width_ = 0;
    int height_ = 0;
    tPixels pixels_ = std::make_shared<const std::vector<std::uint32_t>>();
    // Pixels still to be decoded; pictures made from this one share them.
    struct tPending {
        std::once_flag decoded;
        const unsigned char* data;
        std::size_t size;
        std::function<void(const std::string&)> onFailure;
        tPixels pixels;
    };
    std::shared_ptr<tPending> pending_;
    tPictureProperties properties_;
    struct tDouble {
        std::once_flag loaded;
        std::function<std::shared_ptr<const Picture>()> loader;
        std::shared_ptr<const Picture> picture;
    };
    std::shared_ptr<tDouble> double_;
    // By scale in quarters; painters on several threads may ask at once.
    mutable std::mutex scaledMutex_;
    mutable std::map<int, std::shared_ptr<const Picture>> scaled_;
    std::unique_ptr<StretchedPictureCache> stretched_ = std::make_unique<StretchedPictureCache>();
};

} // namespace VWL
