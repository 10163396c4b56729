#include "tests/gui/WindowCapture.h"

#include "vwl/src/gfx/PngEncoder.h"

#include <X11/Xutil.h>
#include <cstdint>
#include <vector>

namespace {

// One channel of a pixel of any depth, by the image's mask, widened to 8 bits.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return std::uint32_t(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

bool captureWindow(::Display* x_, ::Window window, const std::string& pngPath) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x_, window, &attributes))
        return false;
    const int width = attributes.width, height = attributes.height;
    XImage* image =
        XGetImage(x_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    std::vector<std::uint32_t> argb(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                channel(pixel, image->blue_mask);
        }
    XDestroyImage(image);
    return VWL::encodePng(pngPath, argb.data(), width, height, std::size_t(width),
                          VWL::ePngChannels::kOpaqueRgb);
}
