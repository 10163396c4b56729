/*
 * Scales a bitmap with a separable filter in two passes. tapsFor builds, once for each axis, the
 * list of source pixels and normalised weights for every destination column or row. resample first
 * filters each source row across into a premultiplied float buffer that is source height by
 * destination width. It then filters that buffer down each column and converts the result back to
 * straight ARGB. Filtering premultiplied values keeps the colour of transparent pixels from
 * bleeding into opaque neighbours.
 */
#include "vwl/src/raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VWL::Raster {

namespace {

// The source pixels that make one destination pixel, with their weights (sum 1).
struct tTaps {
    int first = 0;
    std::vector<float> weights;
};

// The radius is one source pixel when enlarging and the size ratio when shrinking. For 4 source
// pixels into 2, ratio and radius are both 2. Destination 0 centres at 0.5, so its taps run from
// -1 to 2 with raw weights 0.25, 0.75, 0.75 and 0.25, which normalise to 0.125, 0.375, 0.375 and
// 0.125. Taps may lie outside the source; resample clamps them to the edge.
std::vector<tTaps> tapsFor(int sourceLength, int targetLength) {
    std::vector<tTaps> taps(static_cast<std::size_t>(targetLength));
    const double ratio = double(sourceLength) / targetLength;
    const double radius = std::max(1.0, ratio);
    for (int i = 0; i < targetLength; ++i) {
        // Maps the centre of destination pixel i into source coordinates, in which source pixel j
        // is centred at j.
        const double centre = (i + 0.5) * ratio - 0.5;
        const int first = static_cast<int>(std::floor(centre - radius)) + 1;
        const int last = static_cast<int>(std::ceil(centre + radius)) - 1;
        tTaps& t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double w = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
            t.weights.push_back(float(w));
            sum += w;
        }
        // Normalising makes the weights sum to 1, so a flat colour stays flat even where whole
        // pixels cut the triangle off.
        for (float& w : t.weights)
            w = float(w / sum);
    }
    return taps;
}

struct tPixel {
    float a = 0, r = 0, g = 0, b = 0;
};

// Alpha stays on the 0..255 scale, while each colour channel is multiplied by alpha as a fraction.
tPixel premultiplied(std::uint32_t argb) {
    const float a = float(argb >> 24) / 255.0f;
    return {a * 255.0f, float((argb >> 16) & 0xff) * a, float((argb >> 8) & 0xff) * a,
            float(argb & 0xff) * a};
}

std::uint32_t straight(const tPixel& p) {
    const float a = std::clamp(p.a, 0.0f, 255.0f);
    // Nearly transparent results become transparent black, which also keeps the division below
    // from dividing by a tiny alpha.
    if (a < 0.5f)
        return 0;
    const auto channel = [a](float c) {
        return std::uint32_t(std::clamp(c * 255.0f / a, 0.0f, 255.0f) + 0.5f);
    };
    return (std::uint32_t(a + 0.5f) << 24) | (channel(p.r) << 16) | (channel(p.g) << 8) |
           channel(p.b);
}

} // namespace

void resample(const tConstBitmapView& src, const tBitmapView& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return;
    if (src.width == dst.width && src.height == dst.height) {
        for (int y = 0; y < dst.height; ++y)
            std::copy(src.row(y), src.row(y) + src.width, dst.row(y));
        return;
    }
    const std::vector<tTaps> across = tapsFor(src.width, dst.width);
    const std::vector<tTaps> down = tapsFor(src.height, dst.height);
    // Rows of the source scaled across, premultiplied.
    std::vector<tPixel> rows(static_cast<std::size_t>(src.height) * dst.width);
    std::vector<tPixel> line(static_cast<std::size_t>(src.width));
    // Each source row is premultiplied once into `line`, and then every destination column sums
    // its taps from it. Indices past either edge repeat the edge pixel.
    for (int y = 0; y < src.height; ++y) {
        const std::uint32_t* in = src.row(y);
        for (int x = 0; x < src.width; ++x)
            line[std::size_t(x)] = premultiplied(in[x]);
        tPixel* out = &rows[std::size_t(y) * dst.width];
        for (int x = 0; x < dst.width; ++x) {
            const tTaps& t = across[std::size_t(x)];
            tPixel sum;
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const int j = std::clamp(t.first + int(k), 0, src.width - 1);
                const tPixel& p = line[std::size_t(j)];
                const float w = t.weights[k];
                sum.a += p.a * w;
                sum.r += p.r * w;
                sum.g += p.g * w;
                sum.b += p.b * w;
            }
            out[x] = sum;
        }
    }
    // The second pass filters each column of the intermediate buffer, again clamping taps to the
    // first and last source rows.
    for (int y = 0; y < dst.height; ++y) {
        const tTaps& t = down[std::size_t(y)];
        std::uint32_t* out = dst.row(y);
        for (int x = 0; x < dst.width; ++x) {
            tPixel sum;
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const int j = std::clamp(t.first + int(k), 0, src.height - 1);
                const tPixel& p = rows[std::size_t(j) * dst.width + std::size_t(x)];
                const float w = t.weights[k];
                sum.a += p.a * w;
                sum.r += p.r * w;
                sum.g += p.g * w;
                sum.b += p.b * w;
            }
            out[x] = straight(sum);
        }
    }
}

} // namespace VWL::Raster
