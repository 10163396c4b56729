/*
 * Saves back buffers as RGBA PNG files and compares a rendering with a reference PNG, channel by
 * channel, within a tolerance. Setting TARN_UPDATE_REFERENCES turns the comparison into rewriting
 * the reference. On any failure the rendering is written to a failed-renderings folder in the
 * build tree. A later match deletes that file again.
 */
#include "vwl/testing/PngComparison.h"

#include "vwl/src/gfx/Picture.h"
#include "vwl/src/gfx/PngEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace VWL::TestSupport {

bool writePng(const UIA::BackBuffer& buffer, const std::string& path) {
    return encodePng(path, buffer.pixels(), buffer.width(), buffer.height(),
                     std::size_t(buffer.stride()), ePngChannels::kRgba);
}

namespace {

// Beside the test's other output in the build tree, never in the sources.
std::string failedRenderingPath(const std::string& referencePath) {
    const std::string folder = std::string(TARN_BINARY_DIR) + "/failed-renderings";
    std::filesystem::create_directories(folder);
    std::string name = std::filesystem::path(referencePath).stem().string();
    return folder + "/" + name + "-FAILED.png";
}

} // namespace

tPngComparison compareWithReferencePng(const UIA::BackBuffer& rendering,
                                       const std::string& referencePath, int tolerance) {
    tPngComparison result;
    // Only the variable's presence matters. The reference is overwritten and counts as the same
    // when the write succeeded; nothing is compared.
    if (std::getenv("TARN_UPDATE_REFERENCES")) {
        result.same = writePng(rendering, referencePath);
        result.message =
            result.same ? "reference written: " + referencePath : "cannot write " + referencePath;
        return result;
    }
    // A missing or unreadable file just leaves the byte vector empty.
    std::ifstream in(referencePath, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::string error;
    auto reference = Picture::decodePng(bytes.data(), bytes.size(), &error);
    // Computed before the branches, which also creates the folder, so that a match can delete an
    // old file and a failure can write one.
    const std::string failed = failedRenderingPath(referencePath);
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
                // A pixel's difference is the largest of its four byte differences. For example,
                // 0xFF102030 against 0xFF10202A gives 6, which counts only when the tolerance is
                // below 6.
                for (int shift = 0; shift < 32; shift += 8)
                    d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
                if (d > tolerance) {
                    // The post-increment keeps the coordinates of the first differing pixel in row
                    // order only.
                    if (differing++ == 0)
                        firstX = x, firstY = y;
                }
                // Covers pixels within the tolerance too.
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
    // Reached by every failure, including a missing reference or a size mismatch. When the write
    // fails, failedRendering stays empty.
    if (writePng(rendering, failed)) {
        result.failedRendering = failed;
        result.message += "; the rendering is in " + failed;
    }
    return result;
}

} // namespace VWL::TestSupport
