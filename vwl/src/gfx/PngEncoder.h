#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VWL {

enum class ePngChannels {
    kRgba,
    // A screen's alpha byte means nothing: leave it out, so the picture is opaque.
    kOpaqueRgb,
};

// Writes 32-bit ARGB pixels (alpha in the top byte, `stride` in pixels) as a
// PNG file. The file appears whole or not at all: it is written beside the
// path and renamed into place. False when it cannot be written.
bool encodePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
               std::size_t stride, ePngChannels channels);

} // namespace VWL
