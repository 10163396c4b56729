/*
 * Helpers for drawing tests: a bitmap that owns its pixels, a search for the area that differs
 * from a background colour, and loaders for the program's built-in pictures and fonts. The bitmap
 * keeps its rows packed, so its views use the width as the row stride.
 */
#pragma once

#include "gp/src/common/Resources.h"
#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/raster/BitmapView.h"

#include <memory>
#include <string>
#include <vector>

namespace VWL::TestSupport {

// A small bitmap that owns its pixels.
struct tBitmap {
    int width;
    int height;
    // Row-major, with row y starting at index y * width.
    std::vector<std::uint32_t> pixels;

    // The product is taken in size_t, so large sizes do not overflow int.
    tBitmap(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    Raster::tBitmapView view() { return {pixels.data(), width, height, width}; }
    Raster::tConstBitmapView constView() const { return {pixels.data(), width, height, width}; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The smallest rectangle holding every pixel of `view` that differs from `background`.
inline UIA::tRect changedBounds(const Raster::tConstBitmapView& view, std::uint32_t background) {
    // Starts inverted, so the first differing pixel sets all four sides; right and bottom are one
    // past the last differing pixel.
    UIA::tRect r{view.width, view.height, 0, 0};
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            if (view.row(y)[x] != background) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    // An empty result is returned as a default tRect.
    return r.isEmpty() ? UIA::tRect{} : r;
}

// The program's own pictures and fonts, as the resource manager would load them.
inline std::shared_ptr<Picture> builtInPicture(const char* name, tPictureProperties properties) {
    // An unknown name gives an empty pointer.
    const GP::BuiltInResource* resource = GP::findResource("PICTURE", name);
    if (!resource)
        return {};
    auto picture = Picture::decodePng(resource->data, resource->size);
    // Properties are set only when decoding succeeded; a failed decode is returned as it is.
    if (picture)
        picture->setProperties(properties);
    return picture;
}

inline std::shared_ptr<Font> builtInFont(const char* name, int size, int style = 0) {
    const GP::BuiltInResource* resource = GP::findResource("TTFd", name);
    if (!resource)
        return {};
    tFontDescription description;
    description.name = name;
    description.size = size;
    description.style = style;
    return Font::load(resource->data, resource->size, description);
}

} // namespace VWL::TestSupport
