/*
 * Checks the scale rules. scaleForDpi and parseScale give quarter steps from 1 to 3. The unit and
 * pixel conversions round so that touching shapes still touch. ScaledWindowTest creates windows on
 * a headless display and checks that a record's size is multiplied by the scale taken from the
 * record, else the environment variable, else the display density.
 */
#include "uia/src/DisplayScale.h"

#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/testing/HeadlessDisplay.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace UIA;

namespace {

TEST(DisplayScale, DensitiesRoundToAQuarterBetweenOneAndThree) {
    struct Case {
        double dpi;
        double scale;
    };
    for (const Case& c :
         {Case{96, 1}, Case{0, 1}, Case{-5, 1}, Case{72, 1}, Case{120, 1.25}, Case{110, 1.25},
          Case{108, 1.25}, Case{107, 1}, Case{144, 1.5}, Case{168, 1.75}, Case{192, 2},
          Case{200, 2}, Case{288, 3}, Case{480, 3}}) {
        // Taking the ratio to 96 dpi: 108 gives 1.125, which rounds up to 1.25, while 107 gives
        // about 1.115, which rounds to 1. Densities of zero or below give 1, and 480 is held at 3.
        EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
    }
}

TEST(DisplayScale, TheVariableTakesNumbersOnly) {
    EXPECT_EQ(parseScale("2"), 2.0);
    EXPECT_EQ(parseScale("1.5"), 1.5);
    // 1.6 is nearer 1.5 than 1.75. Numbers out of range clamp to 1 or 3, and text that is not a
    // positive finite number gives no value.
    EXPECT_EQ(parseScale("1.6"), 1.5);
    EXPECT_EQ(parseScale("0.5"), 1.0);
    EXPECT_EQ(parseScale("7"), 3.0);
    for (const char* bad : {"", "two", "2x", "-1", "0", "nan", "inf", " "})
        EXPECT_FALSE(parseScale(bad).has_value()) << '"' << bad << '"';
}

// Units to device pixels: rounded edges, so that neighbours still touch.
TEST(DisplayScale, RectanglesThatTouchInUnitsTouchInPixels) {
    const tRect left{0, 0, 3, 1}, right{3, 0, 5, 1};
    EXPECT_EQ(toDevice(left, 1.5).right, toDevice(right, 1.5).left);
    // 627 × 1.5 = 940.5 and 335 × 1.5 = 502.5 round up to 941 and 503. Going back, 941 / 1.5 ≈
    // 627.3 and 503 / 1.5 ≈ 335.3 give 627 and 335.
    EXPECT_EQ(toDevice(tSize{627, 335}, 1.5), (tSize{941, 503}));
    EXPECT_EQ(toUnits(tSize{941, 503}, 1.5), (tSize{627, 335}));
    // 1253 / 2 = 626.5 becomes 626. coveringUnits takes 1/2 down to 0 and 4/2 up to 2, so the
    // units cover every pixel.
    EXPECT_EQ(toUnits(tPoint{1253, 669}, 2), (tPoint{626, 334}));
    EXPECT_EQ(coveringUnits({1, 1, 4, 4}, 2), (tRect{0, 0, 2, 2}));
    // The pixel a pointer is put on to point at a unit gives that unit back.
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
        for (int unit = 0; unit < 40; ++unit)
            ASSERT_EQ(toUnits(middlePixel({unit, unit}, scale), scale), (tPoint{unit, unit}))
                << scale << " " << unit;
    // Unbounded rectangles stay unbounded instead of wrapping around.
    EXPECT_GT(toDevice(1 << 30, 3), 0);
    // 2^30 × 3 exceeds int, so toDevice must keep the sign rather than wrap.
    EXPECT_LT(toDevice(-(1 << 30), 3), 0);
}

struct ScaledWindowTest : ::testing::Test {
    MessageLoop loop;
    HeadlessDisplay display{loop};
    void SetUp() override {
        setCurrentDisplay(&display);
        // Cleared before and after each test so that neither the environment nor another test
        // changes the result.
        unsetenv("TARN_SCALE");
    }
    void TearDown() override {
        unsetenv("TARN_SCALE");
        setCurrentDisplay(nullptr);
    }
    // A zero recordScale leaves the choice of scale to the variable and the display.
    tSize clientOf(double recordScale = 0) {
        StandaloneWindow window;
        tWindowCreateParams params;
        params.flags = kSizeGiven | kSizeIsClientSize;
        params.right = 627;
        params.bottom = 335;
        params.scale = recordScale;
        EXPECT_TRUE(window.create(params, kNormalWindow, kStyleCaption));
        return window.clientSize();
    }
};

TEST_F(ScaledWindowTest, TheDisplayDensityScalesTheRecordedSize) {
    EXPECT_EQ(clientOf(), (tSize{627, 335}));
    display.setDotsPerInch(192);
    // 192 dpi gives scale 2, so 627x335 becomes 1254x670.
    EXPECT_EQ(clientOf(), (tSize{1254, 670}));
    display.setDotsPerInch(144);
    EXPECT_EQ(clientOf(), (tSize{941, 503}));
}

TEST_F(ScaledWindowTest, TheVariableOverridesTheDensityUnlessItIsNoNumber) {
    display.setDotsPerInch(192);
    setenv("TARN_SCALE", "1", 1);
    EXPECT_EQ(clientOf(), (tSize{627, 335}));
    setenv("TARN_SCALE", "1.25", 1);
    // 627 × 1.25 = 783.75 and 335 × 1.25 = 418.75 round to 784 and 419.
    EXPECT_EQ(clientOf(), (tSize{784, 419}));
    setenv("TARN_SCALE", "big", 1);
    // A value that is not a number is ignored, so the 192 dpi density applies again.
    EXPECT_EQ(clientOf(), (tSize{1254, 670}));
    // A scale in the record (a rendering of its own) wins over both.
    EXPECT_EQ(clientOf(1.5), (tSize{941, 503}));
}

} // namespace
