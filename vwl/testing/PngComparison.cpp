#include "vwl/testing/PngComparison.h"

#include "vwl/src/gfx/Picture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <png.h>
#include <vector>

namespace VWL::TestSupport {

bool writePng(const UIA::BackBuffer& buffer, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(buffer.width()), png_uint_32(buffer.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(buffer.width()) * 4);
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width(); ++x) {
            const std::uint32_t p = buffer.pixel(x, y);
            row[std::size_t(x) * 4 + 0] = png_byte(p >> 16);
            row[std::size_t(x) * 4 + 1] = png_byte(p >> 8);
            row[std::size_t(x) * 4 + 2] = png_byte(p);
            row[std::size_t(x) * 4 + 3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

tPngComparison compareWithReferencePng(const UIA::BackBuffer& rendering,
                                       const std::string& referencePath, int tolerance) {
    tPngComparison result;
    if (std::getenv("TARN_UPDATE_REFERENCES")) {
        result.same = writePng(rendering, referencePath);
        result.message =
            result.same ? "reference written: " + referencePath : "cannot write " + referencePath;
        return result;
    }
    std::ifstream in(referencePath, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::string error;
    auto reference = Picture::decodePng(bytes.data(), bytes.size(), &error);
    const std::string failed = referencePath.substr(0, referencePath.rfind(".png")) + "-FAILED.png";
    if (!reference) {
        result.message = "no reference picture " + referencePath + " (" + error + ")";
    } else if (reference->width() != rendering.width() ||
               reference->height() != rendering.height()) {
        result.message = "the reference is " + std::to_string(reference->width()) + " x " +
                         std::to_string(reference->height()) + ", the rendering " +
                         std::to_string(rendering.width()) + " x " +
                         std::to_string(rendering.height());
    } else {
        int worst = 0, differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < rendering.height(); ++y)
            for (int x = 0; x < rendering.width(); ++x) {
                const std::uint32_t a = rendering.pixel(x, y), b = reference->pixel(x, y);
                int d = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
                if (d > tolerance) {
                    if (differing++ == 0)
                        firstX = x, firstY = y;
                }
                worst = std::max(worst, d);
            }
        if (differing == 0) {
            result.same = true;
            std::remove(failed.c_str());
            return result;
        }
        result.message = std::to_string(differing) + " pixels differ by more than " +
                         std::to_string(tolerance) + " (at most " + std::to_string(worst) +
                         "), the first at " + std::to_string(firstX) + "," + std::to_string(firstY);
    }
    if (writePng(rendering, failed))
        result.message += "; the rendering is in " + failed;
    return result;
}

} // namespace VWL::TestSupport
