/*
 * Fills rectangles, frames and glyph coverage into a straight-alpha ARGB bitmap, each limited to
 * the clip and the bitmap by visible. fillRect blends through over unless the colour is fully
 * transparent or fully opaque. frameRect is built from fillRect calls. fillCoverage uses a
 * tCoverageColour table built once per colour.
 */
#include "vwl/src/raster/Fill.h"

#include "vwl/src/raster/Compositing.h"

#include <algorithm>

namespace VWL::Raster {

namespace {
UIA::tRect visible(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect) {
    return intersect(intersect(clip, dst.bounds()), rect);
}
} // namespace

void fillRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
              std::uint32_t argb) {
    if (alphaOf(argb) == 0)
        return;
    if (alphaOf(argb) == 255) {
        replaceRect(dst, clip, rect, argb);
        return;
    }
    const UIA::tRect area = visible(dst, clip, rect);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = dst.row(y);
        // Runs of one colour are common (a fill over a fill): blend each once.
        std::uint32_t lastIn = 0, lastOut = over(0, argb);
        for (int x = area.left; x < area.right; ++x) {
            if (row[x] != lastIn) {
                lastIn = row[x];
                lastOut = over(lastIn, argb);
            }
            row[x] = lastOut;
        }
    }
}

void frameRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
               std::uint32_t argb) {
    if (rect.isEmpty())
        return;
    // The top and bottom rows span the full width and the side columns skip them, so each corner
    // is covered once. A rect one pixel high gets only the top row; one pixel wide, only the left
    // column.
    fillRect(dst, clip, {rect.left, rect.top, rect.right, rect.top + 1}, argb);
    if (rect.height() > 1)
        fillRect(dst, clip, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, argb);
    fillRect(dst, clip, {rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, argb);
    if (rect.width() > 1)
        fillRect(dst, clip, {rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, argb);
}

void replaceRect(const tBitmapView& dst, const UIA::tRect& clip, const UIA::tRect& rect,
                 std::uint32_t argb) {
    const UIA::tRect area = visible(dst, clip, rect);
    for (int y = area.top; y < area.bottom; ++y)
        std::fill(dst.row(y) + area.left, dst.row(y) + area.right, argb);
}

tCoverageColour::tCoverageColour(std::uint32_t colour) : argb(colour) {
    const std::uint32_t a = alphaOf(colour);
    for (std::uint32_t c = 0; c < 256; ++c) {
        // For colour alpha 128, coverage 128 gives div255(16384) = 64, and full coverage gives
        // 128. Each rb lane is at most 255 * 255, so red never carries into blue.
        alpha[c] = div255(c * a);
        rb[c] = (colour & 0x00ff00ffu) * alpha[c];
        g[c] = ((colour >> 8) & 0xffu) * alpha[c];
    }
}

void fillCoverage(const tBitmapView& dst, const UIA::tRect& clip, const tCoverageView& coverage,
                  int x, int y, const tCoverageColour& colour) {
    // alpha[255] equals the colour's own alpha, so a transparent colour returns here.
    if (colour.alpha[255] == 0)
        return;
    const UIA::tRect area = visible(dst, clip, {x, y, x + coverage.width, y + coverage.height});
    for (int row = area.top; row < area.bottom; ++row) {
        const std::uint8_t* values = coverage.values + static_cast<long>(row - y) * coverage.stride;
        std::uint32_t* out = dst.row(row);
        for (int col = area.left; col < area.right; ++col) {
            const std::uint32_t c = values[col - x];
            // Much of a glyph's box is empty.
            if (c == 0)
                continue;
            const std::uint32_t d = out[col];
            if ((d >> 24) == 255) {
                // overOpaque with the colour's side looked up: text lies on
                // opaque panels.
                const std::uint32_t inv = 255 - colour.alpha[c];
                // Per lane, the stored colour term plus the destination weighted by 255 - alpha is
                // at most 255 * 255, which div255Pair divides. The result stays opaque.
                out[col] = 0xff000000u | div255Pair(colour.rb[c] + (d & 0x00ff00ffu) * inv) |
                           div255Pair(colour.g[c] + ((d >> 8) & 0xffu) * inv) << 8;
            } else if (colour.alpha[c] != 0) {
                out[col] = over(d, withAlpha(colour.argb, colour.alpha[c]));
            }
        }
    }
}

} // namespace VWL::Raster
