/*
 * Saves an ARGB pixel buffer as an 8-bit PNG, RGB or RGBA, through libpng. encodePng checks its
 * arguments and opens a sibling file with a ".partial" suffix. writeRows streams the rows into
 * that file. Only when both the write and the close succeed is the file renamed over the target;
 * on any failure the partial file is removed.
 */
#include "vwl/src/gfx/PngEncoder.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace VWL {

namespace {

bool writeRows(FILE* file, const std::uint32_t* pixels, int width, int height, std::size_t stride,
               ePngChannels channels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later libpng call
    // also lands here and frees both structures. A failed create leaves info null and takes the
    // same path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const bool rgba = channels == ePngChannels::kRgba;
    const std::size_t bytesPerPixel = rgba ? 4 : 3;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row buffer is reused for every row. Each packed 0xAARRGGBB word is reordered into R, G,
    // B and, for RGBA, A bytes: 0x80FF2010 gives FF 20 10 80.
    std::vector<png_byte> row(std::size_t(width) * bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels + std::size_t(y) * stride;
        png_byte* out = row.data();
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            const std::uint32_t p = source[x];
            out[0] = png_byte(p >> 16);
            out[1] = png_byte(p >> 8);
            out[2] = png_byte(p);
            if (rgba)
                out[3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool encodePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
               std::size_t stride, ePngChannels channels) {
    if (!pixels || width <= 0 || height <= 0 || stride < std::size_t(width))
        return false;
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return false;
    const bool written = writeRows(file, pixels, width, height, stride, channels);
    // The close is checked too, because buffered data may only fail to reach the file then.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace VWL
