#pragma once

#include <cstdint>

namespace VWL::Raster {

// x / 255, rounded; exact for every x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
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
    const std::uint32_t inv = 255 - sa;
    if (da == 255) {
        std::uint32_t out = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t s = (src >> shift) & 0xff;
            const std::uint32_t d = (dst >> shift) & 0xff;
            out |= div255(s * sa + d * inv) << shift;
        }
        return out;
    }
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
