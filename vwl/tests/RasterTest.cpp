#include "PaintFixture.h"
#include "vwl/src/raster/Compositing.h"
#include "vwl/src/raster/Fill.h"
#include "vwl/src/raster/PictureBlit.h"
#include "vwl/src/raster/Resample.h"

#include <gtest/gtest.h>

namespace VWL::Raster {
namespace {

using TestSupport::tBitmap;

constexpr UIA::tRect kNoClip{-1000, -1000, 1000, 1000};

TEST(Compositing, OverWeighsBothSidesByTheirAlpha) {
    struct {
        std::uint32_t dst, src, expected;
    } cases[] = {
        {0xff123456, 0xffabcdef, 0xffabcdef}, // opaque replaces
        {0xff123456, 0x00ffffff, 0xff123456}, // alpha 0 leaves
        {0xff000000, 0x80ffffff, 0xff808080}, // half white over black
        {0x00000000, 0x80ff0000, 0x80ff0000}, // over nothing keeps the colour, not darkened
        {0x000000ff, 0x80ff0000, 0x80ff0000}, // an invisible colour below has no say
        {0x800000ff, 0x80ff0000, 0xc0aa0055}, // both half: alpha 3/4, red 2/3, blue 1/3
    };
    for (const auto& c : cases)
        EXPECT_EQ(over(c.dst, c.src), c.expected) << std::hex << c.dst << " " << c.src;
}

// The opaque destination's two-channels-per-multiply path must round exactly
// like one channel at a time, for every alpha and channel pair (a carry
// between the packed channels would show here).
TEST(Compositing, OverOntoAnOpaquePixelRoundsEveryChannelAlike) {
    for (std::uint32_t sa = 0; sa < 256; ++sa)
        for (std::uint32_t s = 0; s < 256; ++s)
            for (std::uint32_t d = 0; d < 256; d += 5) {
                const std::uint32_t expected = div255(s * sa + d * (255 - sa));
                const std::uint32_t src = s << 16 | (255 - s) << 8 | s;
                const std::uint32_t dst = 0xff000000u | d << 16 | (255 - d) << 8 | d;
                const std::uint32_t want = 0xff000000u | expected << 16 |
                                           div255((255 - s) * sa + (255 - d) * (255 - sa)) << 8 |
                                           expected;
                ASSERT_EQ(overOpaque(dst, src, sa), want) << sa << " " << s << " " << d;
            }
}

TEST(Fill, AlphaZeroDrawsNothingAndATranslucentFrameCoversEachPixelOnce) {
    tBitmap b(6, 5, 0xff000000);
    fillRect(b.view(), kNoClip, {0, 0, 6, 5}, 0x00ffffff);
    frameRect(b.view(), kNoClip, {0, 0, 6, 5}, 0x00ffffff);
    for (std::uint32_t p : b.pixels)
        ASSERT_EQ(p, 0xff000000u);

    frameRect(b.view(), kNoClip, {1, 1, 6, 5}, 0x80ffffff);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool onFrame = x >= 1 && y >= 1 && (x == 1 || x == 5 || y == 1 || y == 4);
            EXPECT_EQ(b.at(x, y), onFrame ? 0xff808080u : 0xff000000u) << x << "," << y;
        }
}

TEST(Fill, NothingIsDrawnOutsideTheClipOrTheBitmap) {
    tBitmap b(8, 8);
    fillRect(b.view(), {2, 3, 5, 7}, {-5, -5, 20, 20}, 0xff00ff00);
    EXPECT_EQ(TestSupport::changedBounds(b.constView(), 0), (UIA::tRect{2, 3, 5, 7}));
    const tBitmap opaque(8, 8, 0xff0000ff);
    tBitmap c(8, 8);
    tStretchSource source{opaque.constView(), {0, 0, 8, 8}};
    blendStretched(c.view(), {1, 1, 3, 2}, source, {-4, -4, 20, 20});
    EXPECT_EQ(TestSupport::changedBounds(c.constView(), 0), (UIA::tRect{1, 1, 3, 2}))
        << "only the part of the clip that the source covers";
}

// Each source pixel tells its own position: red = 20 x, green = 10 y.
tBitmap positionPicture(int w, int h) {
    tBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.at(x, y) = 0xff000000u | std::uint32_t(x * 20) << 16 | std::uint32_t(y * 10) << 8;
    return b;
}
int redOf(std::uint32_t p) {
    return (p >> 16) & 0xff;
}
int greenOf(std::uint32_t p) {
    return (p >> 8) & 0xff;
}

TEST(PictureBlit, NineSliceKeepsCornersAndStretchesEdgesOnlyAlongThemselves) {
    const tBitmap src = positionPicture(8, 8);
    tStretchSource source{src.constView(), {0, 0, 8, 8}, 2, 3, 2, 1, true, true};
    tBitmap dst(20, 15);
    blendStretched(dst.view(), kNoClip, source, {0, 0, 20, 15});

    // Corners pixel-identical: top-left 2x3, top-right 2x3, bottom-left 2x1, bottom-right 2x1.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(dst.at(x, y), src.at(x, y));
            EXPECT_EQ(dst.at(18 + x, y), src.at(6 + x, y));
        }
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(dst.at(x, 14), src.at(x, 7));
        EXPECT_EQ(dst.at(18 + x, 14), src.at(6 + x, 7));
    }
    for (int x = 2; x < 18; ++x) {
        // Top and bottom edges: rows kept, columns stretched within the edge.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(greenOf(dst.at(x, y)), y * 10) << x << "," << y;
        EXPECT_EQ(greenOf(dst.at(x, 14)), 7 * 10);
        EXPECT_GE(redOf(dst.at(x, 0)), 2 * 20);
        EXPECT_LE(redOf(dst.at(x, 0)), 5 * 20);
    }
    for (int y = 3; y < 14; ++y) {
        // Left and right edges: columns kept, rows stretched within the edge.
        EXPECT_EQ(redOf(dst.at(0, y)), 0);
        EXPECT_EQ(redOf(dst.at(19, y)), 7 * 20);
        EXPECT_GE(greenOf(dst.at(0, y)), 3 * 10);
        EXPECT_LE(greenOf(dst.at(0, y)), 6 * 10);
        // The middle stays inside the middle of the source.
        for (int x = 2; x < 18; ++x) {
            EXPECT_GE(redOf(dst.at(x, y)), 2 * 20);
            EXPECT_LE(redOf(dst.at(x, y)), 5 * 20);
        }
    }
    // Stretched evenly: first and last middle columns reach the ends of the source's middle.
    EXPECT_EQ(redOf(dst.at(2, 5)), 2 * 20);
    EXPECT_EQ(redOf(dst.at(17, 5)), 5 * 20);
}

TEST(PictureBlit, ADirectionThatIsNotResizableKeepsTheFrameSize) {
    const tBitmap src = positionPicture(4, 24); // 3 frames of 4 x 8
    tStretchSource source{src.constView(), {0, 8, 4, 16}, 1, 0, 1, 0, true, false};
    tBitmap dst(12, 20);
    blendStretched(dst.view(), kNoClip, source, {1, 2, 11, 20});
    EXPECT_EQ(TestSupport::changedBounds(dst.constView(), 0), (UIA::tRect{1, 2, 11, 10}));
    EXPECT_EQ(greenOf(dst.at(5, 2)), 8 * 10) << "the frame's first row, not the picture's";
    EXPECT_EQ(greenOf(dst.at(5, 9)), 15 * 10);
}

TEST(PictureBlit, BordersLargerThanTheTargetShrinkTogether) {
    const tBitmap src = positionPicture(10, 2);
    tStretchSource source{src.constView(), {0, 0, 10, 2}, 4, 0, 4, 0, true, false};
    tBitmap dst(8, 2);
    blendStretched(dst.view(), kNoClip, source, {2, 0, 6, 2});
    EXPECT_EQ(TestSupport::changedBounds(dst.constView(), 0), (UIA::tRect{2, 0, 6, 2}));
    EXPECT_EQ(redOf(dst.at(2, 0)), 0 * 20 + 10) << "two source columns per pixel";
    EXPECT_EQ(redOf(dst.at(5, 0)), 8 * 20 + 10);
}

TEST(PictureBlit, ScalingLeavesNoDarkFringeAtTransparentEdges) {
    // Opaque red beside fully transparent black, as a decoded PNG may hold.
    tBitmap src(2, 1);
    src.at(0, 0) = 0xffff0000;
    src.at(1, 0) = 0x00000000;
    tBitmap dst(16, 1, 0xffffffff);
    blendScaled(dst.view(), kNoClip, src.constView(), {0, 0, 2, 1}, {0, 0, 16, 1});
    bool blended = false;
    for (int x = 0; x < 16; ++x) {
        const std::uint32_t p = dst.at(x, 0);
        // Every pixel lies between red and white; a darker red is a fringe.
        EXPECT_EQ(redOf(p), 255) << x << " " << std::hex << p;
        EXPECT_EQ(greenOf(p), int(p & 0xff)) << x;
        blended |= greenOf(p) > 0 && greenOf(p) < 255;
    }
    EXPECT_TRUE(blended) << "the edge is filtered, not cut";
}

TEST(DyeMask, CoversByAlphaTimesIntensityWithTheTint) {
    tBitmap mask(5, 1);
    mask.at(0, 0) = 0xffffffff; // full
    mask.at(1, 0) = 0xff000000; // black: no dye
    mask.at(2, 0) = 0x80ffffff; // half alpha
    mask.at(3, 0) = 0xff808080; // half intensity
    mask.at(4, 0) = 0x00ffffff; // transparent
    tStretchSource source{mask.constView(), {0, 0, 5, 1}};

    struct {
        std::uint32_t tint;
        std::uint32_t expected[5];
    } cases[] = {
        {0xff00ff00, {0xff00ff00, 0xff000000, 0xff008000, 0xff008000, 0xff000000}},
        {0x8000ff00, {0xff008000, 0xff000000, 0xff004000, 0xff004000, 0xff000000}},
        {0x0000ff00, {0xff000000, 0xff000000, 0xff000000, 0xff000000, 0xff000000}},
    };
    for (const auto& c : cases) {
        tBitmap dst(5, 1, 0xff000000);
        blendDyeMask(dst.view(), kNoClip, source, {0, 0, 5, 1}, c.tint);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.at(x, 0), c.expected[x]) << std::hex << c.tint << " " << x;
    }
}

TEST(Resample, EqualSizesCopyAndEdgesWeighByAlpha) {
    tBitmap src(2, 1);
    src.at(0, 0) = 0xFFFFFFFF;
    src.at(1, 0) = 0x00000000; // transparent black must not darken the white
    tBitmap same(2, 1);
    resample(src.constView(), same.view());
    EXPECT_EQ(same.pixels, src.pixels);

    tBitmap half(1, 1);
    resample(src.constView(), half.view());
    EXPECT_EQ(half.at(0, 0) & 0x00FFFFFF, 0x00FFFFFFu);
    EXPECT_NEAR(double(half.at(0, 0) >> 24), 128, 1);
}

// Shrinking by 3/4: a one-pixel line fades instead of falling between samples.
TEST(Resample, AThinLineSurvivesShrinking) {
    tBitmap src(8, 8, 0xFFFFFFFF);
    for (int y = 0; y < 8; ++y)
        src.at(3, y) = 0xFF000000;
    tBitmap dst(6, 6);
    resample(src.constView(), dst.view());
    for (int y = 0; y < 6; ++y) {
        std::uint32_t darkest = 255;
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(dst.at(x, y) >> 24, 0xFFu);
            darkest = std::min(darkest, dst.at(x, y) & 0xFF);
        }
        EXPECT_LT(darkest, 0xC0u) << "row " << y;
        EXPECT_EQ(dst.at(0, y), 0xFFFFFFFFu) << "far from the line";
    }
}

} // namespace
} // namespace VWL::Raster
