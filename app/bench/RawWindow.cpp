// What the updater's first frame is held against: a program written straight
// on Xlib, libpng and FreeType that decodes a built-in picture and font, draws
// the picture and one line of text into a window of the updater's size and
// shows it on its first expose, then waits. With --turn it also does what the
// updater does while it updates, as plainly as it can be done: it wakes every
// 40 ms and on every second wake draws a 22 x 22 wheel frame and sends it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <poll.h>
#include <vector>

// Built in by the .S file CMake generates next to this target.
extern "C" {
extern const unsigned char raw_window_picture[], raw_window_picture_end[];
extern const unsigned char raw_window_font[], raw_window_font_end[];
}

namespace {

constexpr int kWidth = 627;
constexpr int kHeight = 335;
constexpr std::uint32_t kBackground = 0xF2F2F2;
constexpr std::uint32_t kInk = 0x102331;

std::uint8_t mix(std::uint32_t over, std::uint32_t under, unsigned alpha) {
    return std::uint8_t((over * alpha + under * (255 - alpha) + 127) / 255);
}

// Source-over of one colour at `alpha` onto the 0x00RRGGBB pixel.
void blend(std::uint32_t& pixel, std::uint32_t colour, unsigned alpha) {
    const std::uint32_t r = mix(colour >> 16 & 0xFF, pixel >> 16 & 0xFF, alpha);
    const std::uint32_t g = mix(colour >> 8 & 0xFF, pixel >> 8 & 0xFF, alpha);
    const std::uint32_t b = mix(colour & 0xFF, pixel & 0xFF, alpha);
    pixel = r << 16 | g << 8 | b;
}

bool drawPicture(std::vector<std::uint32_t>& frame, int left, int top) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, raw_window_picture,
                                          std::size_t(raw_window_picture_end - raw_window_picture)))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    const int width = int(image.width), height = int(image.height);
    for (int y = 0; y < height && top + y < kHeight; ++y)
        for (int x = 0; x < width && left + x < kWidth; ++x) {
            const std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            const std::uint32_t colour = std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
            blend(frame[std::size_t(top + y) * kWidth + left + x], colour, p[3]);
        }
    return true;
}

bool drawText(std::vector<std::uint32_t>& frame, const char* text, int left, int baseline) {
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library))
        return false;
    if (FT_New_Memory_Face(library, raw_window_font, FT_Long(raw_window_font_end - raw_window_font),
                           0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, 13)) {
        FT_Done_FreeType(library);
        return false;
    }
    int pen = left;
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, FT_ULong(std::uint8_t(*c)), FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = baseline - glyph->bitmap_top + int(row);
            if (y < 0 || y >= kHeight)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = pen + glyph->bitmap_left + int(column);
                if (x >= 0 && x < kWidth)
                    blend(frame[std::size_t(y) * kWidth + x], kInk,
                          bitmap.buffer[row * unsigned(bitmap.pitch) + column]);
            }
        }
        pen += int(glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

constexpr int kWheel = 22;
constexpr int kWheelLeft = 24;
constexpr int kWheelTop = 150;

// One of twelve frames: a dot that goes round, over the background.
void drawWheel(std::vector<std::uint32_t>& frame, int step) {
    const double angle = step * 3.14159265358979 / 6;
    const double dotX = 11 + 7 * std::cos(angle), dotY = 11 + 7 * std::sin(angle);
    for (int y = 0; y < kWheel; ++y)
        for (int x = 0; x < kWheel; ++x) {
            std::uint32_t& pixel = frame[std::size_t(kWheelTop + y) * kWidth + kWheelLeft + x];
            pixel = kBackground;
            const double distance = std::hypot(x - dotX, y - dotY);
            if (distance < 4)
                blend(pixel, kInk, unsigned(255 * std::min(1.0, 4 - distance)));
        }
}

} // namespace

int main(int argc, char** argv) {
    const bool turn = argc > 1 && std::strcmp(argv[1], "--turn") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "raw-window: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        std::fprintf(stderr, "raw-window: needs a 24-bit RGB screen\n");
        return 2;
    }
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight,
                                        0, BlackPixel(display, screen), kBackground);
    XStoreName(display, window, "raw-window");
    XClassHint hint{const_cast<char*>("raw-window"), const_cast<char*>("RawWindow")};
    XSetClassHint(display, window, &hint);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XFlush(display);

    // Drawn while the server and the window manager map the window.
    std::vector<std::uint32_t> frame(std::size_t(kWidth) * kHeight, kBackground);
    if (!drawPicture(frame, 9, 9) || !drawText(frame, "TRN Firmware Updater", 18, 80)) {
        std::fprintf(stderr, "raw-window: the built-in picture or font does not load\n");
        return 1;
    }
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(frame.data()), kWidth, kHeight, 32, 0);
    GC gc = XCreateGC(display, window, 0, nullptr);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    bool readable = true;
    for (int tick = 0;;) {
        while (readable && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) {
                XPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
                XFlush(display);
            }
        }
        readable = poll(&connection, 1, turn ? 40 : -1) > 0;
        if (readable || ++tick % 2 != 0)
            continue;
        drawWheel(frame, tick / 2 % 12);
        XPutImage(display, window, gc, image, kWheelLeft, kWheelTop, kWheelLeft, kWheelTop, kWheel,
                  kWheel);
        XFlush(display);
    }
}
