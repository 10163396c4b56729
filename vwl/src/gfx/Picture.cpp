/*
 * Decodes PNG data into ARGB pictures and makes scaled and re-propertied pictures from them that
 * share pixel storage. Each decode first passes beginRead's header checks; 8-bit sRGB RGBA then
 * takes a direct libpng row reader, and any other format goes through libpng's simplified
 * converter. A deferred picture keeps only the header's size until sharedPixels decodes it, once,
 * under a once_flag shared with every picture withProperties makes from it. atScale builds and
 * caches one resampled copy per quarter-scale step under a mutex, drawing from the
 * double-resolution picture from 1.5 upwards, whose loader likewise runs at most once.
 */
#include "vwl/src/gfx/Picture.h"

#include "vwl/src/raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <tuple>
#include <vector>

namespace VWL {

namespace {
// Properties compare field by field in this order: animations, the four fixed borders, then the
// two resizable flags.
auto tie(const tPictureProperties& p) {
    return std::tie(p.animations, p.fixedTop, p.fixedBottom, p.fixedLeft, p.fixedRight,
                    p.resizableHorizontally, p.resizableVertically);
}
// Larger pictures are certainly not part of a skin; refusing them keeps a
// corrupt header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// Deflate packs at most about 1032 bytes into one.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// libpng's own message is appended only when it left one.
std::string withLibpngMessage(const char* what, const png_image& image) {
    return image.message[0] ? std::string(what) + ": " + image.message : what;
}

// Reads the header, refusing sizes beyond what is decoded or more pixels than
// the data could hold. On failure `image` is freed and `error` says why.
bool beginRead(png_image& image, const unsigned char* data, std::size_t size, std::string* error) {
    // The simplified API needs a zeroed struct with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const char* refused = nullptr;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        refused = "not a PNG picture";
    } else {
        // Computed in 64 bits, as the product of two 32-bit sides can exceed 32 bits.
        const std::uint64_t pixelCount = std::uint64_t(image.width) * image.height;
        // The fewest bytes any PNG of this size decompresses to: one bit a
        // pixel and a filter byte a row.
        const std::uint64_t leastRaw = std::uint64_t(image.height) * (1 + (image.width + 7) / 8);
        // With a 4096 by 4096 header, leastRaw is 4096 times 513, that is 2,101,248 bytes, so data
        // of 2036 bytes is refused as truncated and 2037 bytes passes.
        if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
            image.height > kMaxSide || pixelCount > Picture::kMaxPixels)
            refused = "unsupported picture size";
        else if (leastRaw > kMaxDeflateRatio * size)
            refused = "truncated PNG picture";
    }
    // On success the image stays open, and the caller must free it.
    if (!refused)
        return true;
    if (error)
        *error = withLibpngMessage(refused, image);
    png_image_free(&image);
    return false;
}

struct tMemoryReader {
    const unsigned char* data;
    std::size_t size;
    // The read position; it never passes size, which keeps the subtraction in readFromMemory from
    // wrapping.
    std::size_t at;
    // Copied: libpng may format its message in a frame the jump leaves.
    char error[128];
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<tMemoryReader*>(png_get_io_ptr(png));
    // png_error does not return, so a short read never copies past the data.
    if (length > reader->size - reader->at)
        png_error(png, "truncated PNG picture");
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

void onPngError(png_structp png, png_const_charp message) {
    char* error = static_cast<tMemoryReader*>(png_get_io_ptr(png))->error;
    std::snprintf(error, sizeof(tMemoryReader::error), "%s", message);
    // The error handler must not return to libpng; the jump lands at the setjmp in readRows.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read.
void onPngWarning(png_structp, png_const_charp) {}

// Holds nothing that a longjmp out of libpng would skip the destructor of.
bool readRows(tMemoryReader& reader, png_uint_32 width, png_uint_32 height, png_bytep* rows) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onPngError, onPngWarning);
    // The info struct is only attempted when the read struct was made; either failing frees what
    // exists and reports memory.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(reader.error, sizeof reader.error, "not enough memory");
        return false;
    }
    // Every png_error lands here, so the structs are freed on both paths; the row pointers and
    // reader live in the caller and need no cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    // The format is checked again against what beginRead saw, so the rows are sized correctly; any
    // difference is raised as an error.
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height ||
        png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA)
        png_error(png, "header changed");
    // Swapping red and blue leaves each pixel in BGRA byte order, which is the ARGB word that
    // Picture stores.
    png_set_bgr(png);
    // Interlaced files are merged pass by pass into the same rows, since png_read_image is given
    // all of them at once.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// 8-bit RGBA in sRGB, the kind every built-in picture is, read row by row
// straight into ARGB words: libpng only swaps red and blue. The simplified
// reader would run its general conversion over every pixel. The zlib
// checksum is left out, as each compressed chunk carries a CRC of its own
// that is still checked.
bool readRgba8(const unsigned char* data, std::size_t size, png_uint_32 width, png_uint_32 height,
               std::uint32_t* out, std::string* error) {
    std::vector<png_bytep> rows(height);
    // Each row pointer aims straight into the output, so libpng writes the final pixels with no
    // copy.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out + std::size_t(y) * width);
    // The error buffer starts empty and is filled only by onPngError or by the out-of-memory path.
    tMemoryReader reader{data, size, 0, {}};
    if (readRows(reader, width, height, rows.data()))
        return true;
    if (error)
        *error = std::string("corrupt PNG picture: ") + reader.error;
    return false;
}
} // namespace

bool tPictureProperties::operator==(const tPictureProperties& o) const {
    return tie(*this) == tie(o);
}
bool tPictureProperties::operator<(const tPictureProperties& o) const {
    return tie(*this) < tie(o);
}

std::shared_ptr<Picture>
Picture::decodePngWhenUsed(const unsigned char* data, std::size_t size, std::string* error,
                           std::function<void(const std::string&)> onFailure) {
    // Only the header is checked here; the data pointer is kept as it is, so the caller's bytes
    // must stay valid until the pixels are decoded.
    png_image image;
    if (!beginRead(image, data, size, error))
        return nullptr;
    png_image_free(&image);
    auto picture = std::make_shared<Picture>();
    picture->width_ = static_cast<int>(image.width);
    picture->height_ = static_cast<int>(image.height);
    picture->pending_ = std::make_shared<tPending>();
    picture->pending_->data = data;
    picture->pending_->size = size;
    picture->pending_->onFailure = std::move(onFailure);
    return picture;
}

// Pictures made with withProperties share pending_, so all of them wait for and see the same
// single decode, even across threads.
const Picture::tPixels& Picture::sharedPixels() const {
    if (!pending_)
        return pixels_;
    tPending& pending = *pending_;
    std::call_once(pending.decoded, [&] {
        std::string error;
        auto decoded = decodePng(pending.data, pending.size, &error);
        // A decode whose size differs from the header read earlier counts as a failure, as do
        // corrupt bytes.
        if (decoded && decoded->width_ == width_ && decoded->height_ == height_) {
            pending.pixels = decoded->pixels_;
        } else {
            // The fallback is width times height zero words, fully transparent, so the size stays
            // correct and drawing still works.
            pending.pixels = std::make_shared<const std::vector<std::uint32_t>>(
                std::size_t(width_) * std::size_t(height_));
            if (pending.onFailure)
                pending.onFailure(decoded ? "its size changed" : error);
        }
    });
    return pending.pixels;
}

std::shared_ptr<Picture> Picture::decodePng(const unsigned char* data, std::size_t size,
                                            std::string* error) {
    png_image image;
    if (!beginRead(image, data, size, error))
        return nullptr;
    const std::uint64_t pixelCount = std::uint64_t(image.width) * image.height;
    auto pixels = std::make_shared<std::vector<std::uint32_t>>(pixelCount);
    static_assert(sizeof(std::uint32_t) == 4, "ARGB words");
    if (image.format == PNG_FORMAT_RGBA && !(image.flags & PNG_IMAGE_FLAG_COLORSPACE_NOT_sRGB)) {
        // The fast path opens a read struct of its own, so the simplified reader's state is freed
        // first.
        png_image_free(&image);
        if (!readRgba8(data, size, image.width, image.height, pixels->data(), error))
            return nullptr;
    } else {
        // BGRA in memory is ARGB in a little-endian 32-bit word.
        image.format = PNG_FORMAT_BGRA;
        // A stride of 0 means rows packed back to back; no colormap or background is used.
        const bool read = png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr);
        if (!read && error)
            *error = withLibpngMessage("corrupt PNG picture", image);
        png_image_free(&image);
        if (!read)
            return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width_ = static_cast<int>(image.width);
    picture->height_ = static_cast<int>(image.height);
    picture->pixels_ = std::move(pixels);
    return picture;
}

std::shared_ptr<Picture> Picture::fromPixels(int width, int height,
                                             std::vector<std::uint32_t> pixels) {
    // A size mismatch, or a side of zero or less, gives an empty pointer.
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height))
        return {};
    auto picture = std::make_shared<Picture>();
    picture->width_ = width;
    picture->height_ = height;
    picture->pixels_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
    return picture;
}

// The scaled copies and stretched renderings start empty in the new picture; pixels, pending
// decode and double-resolution picture are shared.
std::shared_ptr<Picture> Picture::withProperties(const tPictureProperties& properties) const {
    // Renderings depend on the frame layout, so the new picture keeps its own.
    auto picture = std::make_shared<Picture>();
    picture->width_ = width_;
    picture->height_ = height_;
    picture->pixels_ = pixels_;
    picture->pending_ = pending_;
    picture->properties_ = properties;
    picture->double_ = double_;
    return picture;
}

void Picture::setDoubleResolution(std::shared_ptr<const Picture> picture) {
    // Any previous scaled copies may have been made from the old double, so they are dropped.
    double_ = picture ? std::make_shared<tDouble>() : nullptr;
    if (double_)
        double_->picture = std::move(picture);
    scaled_.clear();
}

void Picture::setDoubleResolutionLoader(std::function<std::shared_ptr<const Picture>()> loader) {
    // An empty loader means no double-resolution picture at all.
    double_ = loader ? std::make_shared<tDouble>() : nullptr;
    if (double_)
        double_->loader = std::move(loader);
    scaled_.clear();
}

std::shared_ptr<const Picture> Picture::doubleResolution() const {
    if (!double_)
        return {};
    tDouble& d = *double_;
    // The loader runs once and is then dropped, releasing whatever it captured; pictures sharing
    // double_ get the same result.
    std::call_once(d.loaded, [&d] {
        if (d.loader)
            d.picture = d.loader();
        d.loader = nullptr;
    });
    return d.picture;
}

const Picture& Picture::atScale(double scale) const {
    if (scale == 1 || width_ == 0 || height_ == 0)
        return *this;
    // Scale 1.25 gives key 5 and scale 2 gives key 8.
    const int key = static_cast<int>(std::lround(scale * 4));
    // Held for the whole build, so two painters asking for the same scale make it once.
    std::lock_guard<std::mutex> lock(scaledMutex_);
    auto known = scaled_.find(key);
    if (known != scaled_.end())
        return *known->second;

    const auto scaled = [scale](int length) {
        // Rounds half up: 13 times 1.5 is 19.5, which becomes 20.
        return static_cast<int>(std::floor(length * scale + 0.5));
    };
    const int frames = frameCount();
    const int width = std::max(1, scaled(width_));
    // Sizes are scaled per frame, so a 20 by 60 picture with 3 frames at scale 1.5 becomes 30 by
    // 90, three frames of 30 rows.
    const int frameHeight = std::max(1, scaled(this->frameHeight()));
    // The nearer drawing: from 1.5 on the double one is closer than this.
    const std::shared_ptr<const Picture> twice = scale >= 1.5 ? doubleResolution() : nullptr;
    const Picture& source = twice ? *twice : *this;
    const int sourceFrameHeight = source.height_ / frames;

    auto picture = std::make_shared<Picture>();
    picture->width_ = width;
    picture->height_ = frameHeight * frames;
    // When the double already matches the target exactly, for example a 40 by 120 double at scale
    // 2 for a 20 by 60 picture, its pixels are shared without resampling.
    if (&source != this && source.width_ == width && sourceFrameHeight == frameHeight &&
        source.height_ == picture->height_) {
        picture->pixels_ = source.sharedPixels();
    } else {
        auto pixels =
            std::make_shared<std::vector<std::uint32_t>>(std::size_t(width) * picture->height_);
        // Frame by frame, so that no frame bleeds into its neighbours.
        for (int f = 0; f < frames; ++f) {
            // The row stride is the source width, since frames are stacked whole rows apart.
            const Raster::tConstBitmapView from{
                source.pixels().data() + std::size_t(f) * sourceFrameHeight * source.width_,
                source.width_, sourceFrameHeight, source.width_};
            const Raster::tBitmapView to{pixels->data() + std::size_t(f) * frameHeight * width,
                                         width, frameHeight, width};
            Raster::resample(from, to);
        }
        picture->pixels_ = std::move(pixels);
    }
    tPictureProperties p = properties_;
    // The borders are scaled with the same rounding as the sizes; animation count and resizable
    // flags stay as they were.
    p.fixedLeft = scaled(p.fixedLeft);
    p.fixedTop = scaled(p.fixedTop);
    p.fixedRight = scaled(p.fixedRight);
    p.fixedBottom = scaled(p.fixedBottom);
    picture->properties_ = p;
    // The map owns the copy, so the returned reference lives as long as this picture.
    scaled_.emplace(key, picture);
    return *picture;
}

int Picture::frameTop(int index) const {
    // Out-of-range indices are clamped: with 3 frames of 20 rows, index 5 gives 40 and index −1
    // gives 0.
    index = std::clamp(index, 0, frameCount() - 1);
    return index * frameHeight();
}

} // namespace VWL
