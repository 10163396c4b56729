#include "vwl/src/gfx/Picture.h"

#include <algorithm>
#include <cstring>
#include <png.h>
#include <tuple>

namespace VWL {

namespace {
auto tie(const tPictureProperties& p) {
    return std::tie(p.animations, p.fixedTop, p.fixedBottom, p.fixedLeft, p.fixedRight,
                    p.resizableHorizontally, p.resizableVertically);
}
// Larger pictures are certainly not part of a skin; refusing them keeps a
// corrupt header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// Deflate packs at most about 1032 bytes into one.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
} // namespace

bool tPictureProperties::operator==(const tPictureProperties& o) const {
    return tie(*this) == tie(o);
}
bool tPictureProperties::operator<(const tPictureProperties& o) const {
    return tie(*this) < tie(o);
}

std::shared_ptr<Picture> Picture::decodePng(const unsigned char* data, std::size_t size,
                                            std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    auto fail = [&](const char* what) {
        if (error)
            *error = image.message[0] ? std::string(what) + ": " + image.message : what;
        png_image_free(&image);
        return std::shared_ptr<Picture>();
    };
    if (!png_image_begin_read_from_memory(&image, data, size))
        return fail("not a PNG picture");
    const std::uint64_t pixelCount = std::uint64_t(image.width) * image.height;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide || pixelCount > kMaxPixels)
        return fail("unsupported picture size");
    // The fewest bytes any PNG of this size decompresses to: one bit a pixel
    // and a filter byte a row.
    const std::uint64_t leastRaw = std::uint64_t(image.height) * (1 + (image.width + 7) / 8);
    if (leastRaw > kMaxDeflateRatio * size)
        return fail("truncated PNG picture");
    // BGRA in memory is ARGB in a little-endian 32-bit word.
    image.format = PNG_FORMAT_BGRA;
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(pixelCount);
    static_assert(sizeof(std::uint32_t) == 4, "ARGB words");
    if (!png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr))
        return fail("corrupt PNG picture");
    png_image_free(&image);
    auto picture = std::make_shared<Picture>();
    picture->width_ = static_cast<int>(image.width);
    picture->height_ = static_cast<int>(image.height);
    picture->pixels_ = std::move(pixels);
    return picture;
}

std::shared_ptr<Picture> Picture::withProperties(const tPictureProperties& properties) const {
    // Renderings depend on the frame layout, so the new picture keeps its own.
    auto picture = std::make_shared<Picture>();
    picture->width_ = width_;
    picture->height_ = height_;
    picture->pixels_ = pixels_;
    picture->properties_ = properties;
    return picture;
}

int Picture::frameTop(int index) const {
    index = std::clamp(index, 0, frameCount() - 1);
    return index * frameHeight();
}

} // namespace VWL
