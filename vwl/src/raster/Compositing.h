#pragma once

#include <cstdint>

namespace VWL::Raster {

// x / 255, rounded; exact for every x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// div255 of two 16-bit lanes at once (bits 0-15 and 16-31), each up to 255 * 255.
inline std::uint32_t div255Pair(std::uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// "Over" of `src`'s colour at alpha `sa` onto an opaque pixel: the common case
// on a window, so red and blue share one multiply. Exact for every `sa`, 0 and
// 255 included.
inline std::uint32_t overOpaque(std::uint32_t dst, std::uint32_t src, std::uint32_t sa) {
    const std::uint32_t inv = 255 - sa;
    const std::uint32_t rb = div255Pair((src & 0x00ff00ffu) * sa + (dst & 0x00ff00ffu) * inv);
    const std::uint32_t g = div255Pair(((src >> 8) & 0xffu) * sa + ((dst >> 8) & 0xffu) * inv);
    return 0xff000000u | rb | (g << 8);
}

inline std::uint32_t alphaOf(std::uint32_t argb) {
    return argb >> 24;
}

inline std::uint32_t withAlpha(std::uint32_t argb, std::uint32_t alpha) {
    return (argb & 0x00ffffffu) | (alpha << 24);
}

// Porter-Duff "over" of two straight-alpha pixels. Straight alpha must be
// weighted by alpha on both sides; blending the colours alone would pull a
// half-transparent edge towards whatever colour its transparent neighbours
// happen to hold (the dark fringe).
inline std::uint32_t over(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t sa = src >> 24;
    if (sa == 255)
        return src;
    if (sa == 0)
        return dst;
    const std::uint32_t da = dst >> 24;
    if (da == 255)
        return overOpaque(dst, src, sa);
    const std::uint32_t inv = 255 - sa;
    // The general case: a (partly) transparent destination.
    const std::uint32_t dWeight = da * inv;         // up to 255 * 255
    const std::uint32_t oa255 = sa * 255 + dWeight; // the result's alpha, times 255
    std::uint32_t out = div255(oa255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (src >> shift) & 0xff;
        const std::uint32_t d = (dst >> shift) & 0xff;
        out |= ((s * sa * 255 + d * dWeight + oa255 / 2) / oa255) << shift;
    }
    return out;
}

// Premultiplied channels, for filtering: averaging straight-alpha pixels
// would give weight to the colour of invisible ones.
struct tPremultiplied {
    std::uint32_t a, r, g, b;
};

inline tPremultiplied premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    return {a, div255(((argb >> 16) & 0xff) * a), div255(((argb >> 8) & 0xff) * a),
            div255((argb & 0xff) * a)};
}

inline std::uint32_t unpremultiply(const tPremultiplied& p) {
    if (p.a == 0)
        return 0;
    auto channel = [&](std::uint32_t c) {
        const std::uint32_t v = (c * 255 + p.a / 2) / p.a;
        return v > 255 ? 255u : v;
    };
    return (p.a << 24) | (channel(p.r) << 16) | (channel(p.g) << 8) | channel(p.b);
}

} // namespace VWL::Raster
