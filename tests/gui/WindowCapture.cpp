#include "tests/gui/WindowCapture.h"

#include <X11/Xutil.h>
#include <cstdio>
#include <png.h>
#include <vector>

bool captureWindow(::Display* x_, ::Window window, const std::string& pngPath) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x_, window, &attributes))
        return false;
    const int width = attributes.width, height = attributes.height;
    XImage* image =
        XGetImage(x_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    FILE* file = std::fopen(pngPath.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = file && png && info && !setjmp(png_jmpbuf(png));
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(std::size_t(width) * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                row[std::size_t(x) * 3] = png_byte(pixel >> 16);
                row[std::size_t(x) * 3 + 1] = png_byte(pixel >> 8);
                row[std::size_t(x) * 3 + 2] = png_byte(pixel);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    if (file)
        std::fclose(file);
    XDestroyImage(image);
    return ok;
}
