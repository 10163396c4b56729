#include "vwl/src/raster/PictureBlit.h"

#include "vwl/src/raster/Compositing.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

namespace VWL::Raster {

namespace {

// Where a destination pixel samples the source along one axis: between
// source pixels i0 and i1, with weight f / 256 on i1.
struct tTap {
    int i0 = 0;
    int i1 = 0;
    std::uint32_t f = 0;
};

tTap tapFor(int d, int destinationSize, int sourceSize) {
    if (destinationSize == sourceSize)
        return {d, d, 0};
    // The centre of destination pixel d, mapped into the source, in 1/65536 pixel.
    long long pos = ((2LL * d + 1) * sourceSize * 65536) / (2LL * destinationSize) - 32768;
    pos = std::clamp(pos, 0LL, (sourceSize - 1) * 65536LL);
    const int i = static_cast<int>(pos >> 16);
    return {i, std::min(i + 1, sourceSize - 1), static_cast<std::uint32_t>((pos >> 8) & 0xff)};
}

// Between two straight-alpha pixels, weight f / 256 on `b`, mixed premultiplied.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    if (f == 0 || a == b)
        return a;
    const tPremultiplied pa = premultiply(a), pb = premultiply(b);
    const std::uint32_t wa = 256 - f;
    auto mix = [&](std::uint32_t va, std::uint32_t vb) {
        return (va * wa + vb * f + 128) >> 8;
    };
    return unpremultiply({mix(pa.a, pb.a), mix(pa.r, pb.r), mix(pa.g, pb.g), mix(pa.b, pb.b)});
}

// Source rows resampled across, kept while the destination rows walk down:
// a row stretched to many rows is resampled once.
class ResampledRows {
public:
    ResampledRows(const tConstBitmapView& src, const UIA::tRect& from, std::vector<tTap> columns)
        : src_(src), from_(from), columns_(std::move(columns)) {
        for (auto& row : rows_)
            row.pixels.resize(columns_.size());
    }
    // Rows i and j of `from` (j may equal i), valid until the next call.
    std::pair<const std::uint32_t*, const std::uint32_t*> get(int i, int j) {
        tRow& a = fetch(i, j);
        tRow& b = fetch(j, i);
        return {a.pixels.data(), b.pixels.data()};
    }

private:
    struct tRow {
        int index = -1;
        std::vector<std::uint32_t> pixels;
    };
    tRow& fetch(int wanted, int keep) {
        for (tRow& row : rows_)
            if (row.index == wanted)
                return row;
        tRow& row = rows_[0].index == keep ? rows_[1] : rows_[0];
        row.index = wanted;
        const std::uint32_t* in = src_.row(from_.top + wanted) + from_.left;
        for (std::size_t x = 0; x < columns_.size(); ++x) {
            const tTap& c = columns_[x];
            row.pixels[x] = lerp(in[c.i0], in[c.i1], c.f);
        }
        return row;
    }

    const tConstBitmapView& src_;
    UIA::tRect from_;
    std::vector<tTap> columns_;
    tRow rows_[2];
};

struct tAsIs {
    std::uint32_t operator()(std::uint32_t argb) const { return argb; }
};

// "Over" along a row, pixel for pixel. Pictures are mostly runs of opaque or
// of fully transparent pixels: those are copied or skipped without blending.
void blendRow(std::uint32_t* out, const std::uint32_t* in, int n) {
    // Whole rows of opaque pixels (a panel's middle) are the most common: one
    // test the compiler vectorises, then one copy.
    std::uint32_t allAlpha = 0xff000000u;
    for (int i = 0; i < n; ++i)
        allAlpha &= in[i];
    if (allAlpha == 0xff000000u) {
        std::copy(in, in + n, out);
        return;
    }
    int x = 0;
    while (x < n) {
        const std::uint32_t a = in[x] >> 24;
        if (a == 255) {
            int end = x + 1;
            while (end < n && (in[end] >> 24) == 255)
                ++end;
            std::copy(in + x, in + end, out + x);
            x = end;
        } else if (a == 0) {
            ++x;
        } else {
            out[x] = over(out[x], in[x]);
            ++x;
        }
    }
}

template <class Shade>
void blendScaledWith(const tBitmapView& dst, const UIA::tRect& clip, const tConstBitmapView& src,
                     const UIA::tRect& from, const UIA::tRect& to, const Shade& shade) {
    if (from.isEmpty() || to.isEmpty())
        return;
    const UIA::tRect area = intersect(intersect(clip, dst.bounds()), to);
    if (area.isEmpty())
        return;
    const int sw = from.width(), sh = from.height();
    if (sw == to.width() && sh == to.height()) {
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint32_t* in = src.row(from.top + y - to.top) + from.left - to.left;
            std::uint32_t* out = dst.row(y);
            if constexpr (std::is_same_v<Shade, tAsIs>) {
                blendRow(out + area.left, in + area.left, area.width());
                continue;
            }
            for (int x = area.left; x < area.right; ++x)
                out[x] = over(out[x], shade(in[x]));
        }
        return;
    }
    std::vector<tTap> columns(static_cast<std::size_t>(area.width()));
    for (int x = area.left; x < area.right; ++x)
        columns[x - area.left] = tapFor(x - to.left, to.width(), sw);
    ResampledRows rows(src, from, std::move(columns));
    std::vector<std::uint32_t> mixed;
    for (int y = area.top; y < area.bottom; ++y) {
        const tTap tap = tapFor(y - to.top, to.height(), sh);
        const auto [r0, r1] = rows.get(tap.i0, tap.i1);
        // A row on a source row, or between two equal ones (a panel's plain
        // middle), is that row: blended whole, so that its opaque runs are copies.
        const std::uint32_t* in = r0;
        if (tap.f != 0 && r0 != r1 && !std::equal(r0, r0 + area.width(), r1)) {
            mixed.resize(static_cast<std::size_t>(area.width()));
            for (int x = 0; x < area.width(); ++x)
                mixed[x] = lerp(r0[x], r1[x], tap.f);
            in = mixed.data();
        }
        std::uint32_t* out = dst.row(y) + area.left;
        if constexpr (std::is_same_v<Shade, tAsIs>) {
            blendRow(out, in, area.width());
            continue;
        }
        for (int x = 0; x < area.width(); ++x)
            out[x] = over(out[x], shade(in[x]));
    }
}

// One axis of a nine-slice: source and destination extents of the start
// border, the middle and the end border.
struct tSpan {
    int srcStart, srcEnd, dstStart, dstEnd;
};

std::array<tSpan, 3> spans(int srcStart, int srcSize, int fixedStart, int fixedEnd, int dstStart,
                           int dstSize, bool stretch) {
    if (!stretch)
        return {tSpan{srcStart, srcStart + srcSize, dstStart, dstStart + srcSize}, tSpan{},
                tSpan{}};
    const int a = std::clamp(fixedStart, 0, srcSize);
    const int b = std::clamp(fixedEnd, 0, srcSize - a);
    int da = a, db = b;
    if (dstSize < a + b) {
        da = dstSize * a / (a + b);
        db = dstSize - da;
    }
    const int s0 = srcStart, s1 = srcStart + a, s2 = srcStart + srcSize - b,
              s3 = srcStart + srcSize;
    const int d0 = dstStart, d1 = dstStart + da, d2 = dstStart + dstSize - db,
              d3 = dstStart + dstSize;
    return {tSpan{s0, s1, d0, d1}, tSpan{s1, s2, d1, d2}, tSpan{s2, s3, d2, d3}};
}

template <class Shade>
void blendNineSlice(const tBitmapView& dst, const UIA::tRect& clip, const tStretchSource& src,
                    const UIA::tRect& target, const Shade& shade) {
    const UIA::tRect frame = intersect(src.frame, src.bitmap.bounds());
    if (frame.isEmpty() || target.isEmpty())
        return;
    const auto xs = spans(frame.left, frame.width(), src.fixedLeft, src.fixedRight, target.left,
                          target.width(), src.horizontal);
    const auto ys = spans(frame.top, frame.height(), src.fixedTop, src.fixedBottom, target.top,
                          target.height(), src.vertical);
    for (const tSpan& y : ys)
        for (const tSpan& x : xs)
            blendScaledWith(dst, clip, src.bitmap, {x.srcStart, y.srcStart, x.srcEnd, y.srcEnd},
                            {x.dstStart, y.dstStart, x.dstEnd, y.dstEnd}, shade);
}

struct tTinted {
    std::uint32_t tint;
    std::uint32_t operator()(std::uint32_t mask) const {
        const std::uint32_t luma =
            (((mask >> 16) & 0xff) * 77 + ((mask >> 8) & 0xff) * 150 + (mask & 0xff) * 29 + 128) >>
            8;
        const std::uint32_t coverage = div255(alphaOf(mask) * luma);
        return withAlpha(tint, div255(coverage * alphaOf(tint)));
    }
};

} // namespace

void blendScaled(const tBitmapView& dst, const UIA::tRect& clip, const tConstBitmapView& src,
                 const UIA::tRect& from, const UIA::tRect& to) {
    blendScaledWith(dst, clip, src, intersect(from, src.bounds()), to, tAsIs{});
}

void blendStretched(const tBitmapView& dst, const UIA::tRect& clip, const tStretchSource& src,
                    const UIA::tRect& target) {
    blendNineSlice(dst, clip, src, target, tAsIs{});
}

void blendDyeMask(const tBitmapView& dst, const UIA::tRect& clip, const tStretchSource& mask,
                  const UIA::tRect& target, std::uint32_t tint) {
    if (alphaOf(tint) == 0)
        return;
    blendNineSlice(dst, clip, mask, target, tTinted{tint});
}

} // namespace VWL::Raster
