/*
 * Copies a window's pixels from the X server and saves them as an opaque RGB PNG. windowPixels
 * sets the width and height from the window's attributes, reads the image with XGetImage and turns
 * each pixel into 0xRRGGBB by the image's colour masks; captureWindow passes the result to the PNG
 * encoder with a stride of one row.
 */
#include "tests/gui/WindowCapture.h"

#include "vwl/src/gfx/PngEncoder.h"

#include <X11/Xutil.h>

namespace {

// One channel of a pixel of any depth, by the image's mask, widened to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    // The shift is the lowest set bit of the mask. With a 5-bit red mask 0xF800, shift is 11 and
    // max is 31, so a field of 31 gives 255 and 16 gives 131.
    while (!(mask >> shift & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return std::uint32_t(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

std::vector<std::uint32_t> windowPixels(::Display* x_, ::Window window, int& width, int& height) {
    std::vector<std::uint32_t> pixels;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x_, window, &attributes))
        return pixels;
    width = attributes.width;
    height = attributes.height;
    XImage* image =
        XGetImage(x_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return pixels;
}

bool captureWindow(::Display* x_, ::Window window, const std::string& pngPath) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> argb = windowPixels(x_, window, width, height);
    // An empty result means the attributes or the image could not be read, so no file is written.
    if (argb.empty())
        return false;
    return VWL::encodePng(pngPath, argb.data(), width, height, std::size_t(width),
                          VWL::ePngChannels::kOpaqueRgb);
}
