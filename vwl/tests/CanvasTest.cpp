/*
 * Tests the drawing canvas that widgets paint through: how its origin and clip stacks combine, how
 * a device scale turns units into pixels, how pictures, stretched pictures, dye masks and text
 * land in the back buffer, and what the recording canvas keeps of each call. Most checks read the
 * buffer back with changedBounds against 0. They rely on a fresh canvas being all zero, so any
 * pixel still at 0 counts as untouched.
 */
#include "PaintFixture.h"
#include "vwl/src/gfx/BackgroundDrawingCanvas.h"
#include "vwl/src/raster/PictureBlit.h"
#include "vwl/testing/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::changedBounds;

// Wraps the back buffer as a read-only bitmap view of pixels, width, height and stride so that
// changedBounds can scan it. The stride is passed as the buffer reports it rather than taken to be
// the width.
Raster::tConstBitmapView pixelsOf(UIA::BackBuffer& b) {
    return {b.pixels(), b.width(), b.height(), b.stride()};
}

TEST(BackgroundDrawingCanvas, OriginAndClipNestAndAreRestoredInTurn) {
    BackgroundDrawingCanvas canvas({40, 30});
    canvas.setOrigin({10, 5});
    canvas.setClip({0, 0, 20, 20});
    // This origin is not added to the first one. The clip covers 10..30 x 5..25 on the canvas, and
    // seen from origin 15,10 it reads -5..15 on both axes. So each origin is given in canvas
    // coordinates and pushed on a stack.
    canvas.setOrigin({15, 10});
    EXPECT_EQ(canvas.clip(), (UIA::tRect{-5, -5, 15, 15})) << "in the new origin's coordinates";
    canvas.setClip({2, 3, 100, 100}); // cut by the outer clip
    // The clip is now 2,3..100,100 from origin 15,10, cut down to 17,13..30,25. Rects are
    // half-open: 0,0..3,4 reaches 17,13 and meets the clip, while 0,0..2,3 ends exactly at 17,13
    // and does not.
    EXPECT_TRUE(canvas.meetsClip({0, 0, 3, 4}));
    EXPECT_FALSE(canvas.meetsClip({0, 0, 2, 3}));
    // Around origin 15,10 this fill covers -35..65 on both axes, and only the clip's 17,13..30,25
    // is written. That is also the single damaged rect, rather than the rect that was asked for.
    canvas.fillRect({-50, -50, 50, 50}, 0xff00ff00);
    EXPECT_EQ(changedBounds(pixelsOf(canvas.buffer()), 0), (UIA::tRect{17, 13, 30, 25}));
    EXPECT_EQ(canvas.pixel({2, 3}), 0xff00ff00u);
    EXPECT_EQ(canvas.pixel({1, 3}), 0u);
    ASSERT_EQ(canvas.buffer().damagedRects().size(), 1u);
    EXPECT_EQ(canvas.buffer().damagedRects()[0], (UIA::tRect{17, 13, 30, 25}))
        << "exactly what changed is copied to the screen";

    // Restores pop in reverse order. The first pair returns to origin 10,5 and its clip
    // 0,0..20,20. The second pair leaves no origin or clip, so setPixel below works in plain
    // buffer pixels, and 39,29 is the last pixel of the 40 x 30 buffer.
    canvas.restoreClip();
    canvas.restoreOrigin();
    EXPECT_EQ(canvas.origin().x, 10);
    EXPECT_EQ(canvas.clip(), (UIA::tRect{0, 0, 20, 20}));
    canvas.restoreClip();
    canvas.restoreOrigin();
    canvas.setPixel({39, 29}, 0xff0000ff);
    canvas.setPixel({40, 29}, 0xff0000ff); // outside the buffer: ignored
    EXPECT_EQ(canvas.buffer().pixel(39, 29), 0xff0000ffu);
}

// Widgets draw in units; the canvas lands them on rounded device edges.
TEST(ScaledCanvas, OriginClipAndShapesAreInUnits) {
    // 60 x 45 pixels at scale 1.5 make 40 x 30 units. The clip 10..30 x 5..25 in units is 15..45 x
    // 7.5..37.5 in pixels, and the changed bounds show the half pixels rounded up to 8 and 38.
    BackgroundDrawingCanvas canvas({60, 45}, 1.5);
    canvas.setOrigin({10, 5});
    canvas.setClip({0, 0, 20, 20});
    EXPECT_EQ(canvas.clip(), (UIA::tRect{0, 0, 20, 20}));
    canvas.fillRect({-50, -50, 50, 50}, 0xff00ff00);
    EXPECT_EQ(changedBounds(pixelsOf(canvas.buffer()), 0), (UIA::tRect{15, 8, 45, 38}));
    EXPECT_EQ(canvas.pixel({0, 0}), 0xff00ff00u);

    // At scale 2 the frame around units 2..12 covers pixels 4..24, and each edge is two pixels
    // wide. So column 5 lies on the left edge, column 6 is inside, and 22,22 sits in the
    // bottom-right corner.
    BackgroundDrawingCanvas twice({40, 40}, 2);
    twice.frameRect({2, 2, 12, 12}, 0xffff0000);
    const UIA::BackBuffer& b = twice.buffer();
    EXPECT_EQ(changedBounds(pixelsOf(twice.buffer()), 0), (UIA::tRect{4, 4, 24, 24}));
    EXPECT_EQ(b.pixel(5, 12), 0xffff0000u) << "a line one unit thick is two pixels";
    EXPECT_EQ(b.pixel(6, 12), 0u);
    EXPECT_EQ(b.pixel(22, 22), 0xffff0000u);
}

TEST(ScaledCanvas, PicturesComeFromTheirDrawingForTheScale) {
    std::vector<std::uint32_t> red(4, 0xffff0000), green(16, 0xff00ff00);
    auto picture = Picture::fromPixels(2, 2, red);
    // A red 2 x 2 picture carries a green 4 x 4 drawing for double resolution. At scale 2, placed
    // at unit 1,1, it fills pixels 2..6 in green, so the double-resolution drawing is used and not
    // the red one enlarged.
    picture->setDoubleResolution(Picture::fromPixels(4, 4, green));
    BackgroundDrawingCanvas canvas({20, 20}, 2);
    canvas.drawPicture(*picture, 0, {1, 1});
    EXPECT_EQ(changedBounds(pixelsOf(canvas.buffer()), 0), (UIA::tRect{2, 2, 6, 6}));
    EXPECT_EQ(canvas.buffer().pixel(2, 2), 0xff00ff00u);
    EXPECT_EQ(canvas.buffer().pixel(5, 5), 0xff00ff00u);
}

// Text is rendered by the font at twice the size, not enlarged: about twice
// as tall, and not made of 2 x 2 blocks of equal pixels.
TEST(ScaledCanvas, TextIsRenderedAtTheScaledSize) {
    auto font = TestSupport::builtInFont("raldo.ttf", 12);
    ASSERT_TRUE(font);
    BackgroundDrawingCanvas once({60, 30}), twice({120, 60}, 2);
    for (BackgroundDrawingCanvas* canvas : {&once, &twice})
        canvas->drawText(u"Hag", *font, 0xff000000, {0, 0, 60, 30}, Canvas::kLeft, Canvas::kTop);
    const UIA::tRect small = changedBounds(pixelsOf(once.buffer()), 0);
    const UIA::tRect large = changedBounds(pixelsOf(twice.buffer()), 0);
    ASSERT_FALSE(small.isEmpty());
    // The bounds are compared with a tolerance of a few pixels, since a fresh rendering at the
    // larger size need not be exactly double.
    EXPECT_NEAR(large.height(), 2 * small.height(), 2);
    EXPECT_NEAR(large.width(), 2 * small.width(), 3);
    const UIA::BackBuffer& b = twice.buffer();
    // Counts the 2 x 2 blocks of the scale-2 buffer, starting on even pixels. Text enlarged pixel
    // by pixel would leave every block uniform, so more than ten uneven blocks show that the text
    // was rendered anew.
    int unevenBlocks = 0;
    for (int y = 0; y + 1 < b.height(); y += 2)
        for (int x = 0; x + 1 < b.width(); x += 2) {
            const std::uint32_t p = b.pixel(x, y);
            if (b.pixel(x + 1, y) != p || b.pixel(x, y + 1) != p || b.pixel(x + 1, y + 1) != p)
                ++unevenBlocks;
        }
    EXPECT_GT(unevenBlocks, 10);
}

TEST(BackgroundDrawingCanvas, ResizesItsOwnBufferOnlyWhenTheSizeChanges) {
    BackgroundDrawingCanvas canvas({10, 10});
    canvas.setPixel({1, 1}, 0xffffffff);
    // resize reports whether the buffer was replaced. The same size keeps the buffer and its
    // pixels; a new size returns true.
    EXPECT_FALSE(canvas.resize({10, 10}));
    EXPECT_EQ(canvas.pixel({1, 1}), 0xffffffffu) << "kept";
    EXPECT_TRUE(canvas.resize({20, 5}));
    EXPECT_EQ(canvas.size().width, 20);
    EXPECT_EQ(canvas.size().height, 5);

    // A window's buffer is sized by its window (it may be shared with the display).
    UIA::BackBuffer window;
    window.resize(8, 8);
    BackgroundDrawingCanvas onWindow(window);
    // A canvas built on a given BackBuffer does not own its size: resize returns false and the
    // window's buffer stays 8 x 8.
    EXPECT_FALSE(onWindow.resize({16, 16}));
    EXPECT_EQ(window.width(), 8);
}

// Gives each test its own empty 240 x 60 canvas to draw built-in pictures on.
class BuiltInPictures : public ::testing::Test {
protected:
    BackgroundDrawingCanvas canvas{UIA::tSize{240, 60}};
};

TEST_F(BuiltInPictures, AFrameOfTheBusyWheelIsDrawnAtItsPoint) {
    tPictureProperties twelve;
    // Twelve animations split the picture into twelve stacked frames of 22 rows each, so frame n
    // starts at row 22 * n.
    twelve.animations = 12;
    auto wheel = TestSupport::builtInPicture("Busywheel.png", twelve);
    ASSERT_TRUE(wheel);
    ASSERT_EQ(wheel->frameHeight(), 22);

    canvas.setOrigin({100, 10});
    canvas.drawPicture(*wheel, 5, {3, 4});
    canvas.drawPicture(*wheel, 40, {30, 4}); // past the last frame: the last one
    canvas.restoreOrigin();
    const auto& damaged = canvas.buffer().damagedRects();
    ASSERT_EQ(damaged.size(), 2u);
    // Origin 100,10 plus point 3,4 puts the frame at 103,14. The 22 x 22 damaged rects show that
    // the wheel is 22 pixels wide and that each draw is recorded as a separate rect.
    EXPECT_EQ(damaged[0], (UIA::tRect{103, 14, 125, 36}));
    EXPECT_EQ(damaged[1], (UIA::tRect{130, 14, 152, 36}));
    // Frame 40 is clamped to frame 11, the last of twelve, so its rows start at 11 * 22.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) {
            ASSERT_EQ(canvas.buffer().pixel(103 + x, 14 + y), wheel->pixel(x, 5 * 22 + y));
            ASSERT_EQ(canvas.buffer().pixel(130 + x, 14 + y), wheel->pixel(x, 11 * 22 + y));
        }
}

TEST_F(BuiltInPictures, AResizedButtonKeepsItsCornersAndATintedMaskCoversOnlyItsShape) {
    tPictureProperties buttonFrames;
    // Seven frames of 33 rows each, with 6-pixel fixed borders on every side, stretchable both
    // ways. The corners are copied and the rest is stretched.
    buttonFrames.animations = 7;
    buttonFrames.fixedLeft = buttonFrames.fixedRight = buttonFrames.fixedTop =
        buttonFrames.fixedBottom = 6;
    buttonFrames.resizableHorizontally = buttonFrames.resizableVertically = true;
    auto button = TestSupport::builtInPicture("button_forward_FU.png", buttonFrames);
    ASSERT_TRUE(button);
    ASSERT_EQ(button->frameHeight(), 33);

    // Frame 2, rows 66..98 of the picture, is stretched into 200 x 50 pixels at 5,5.
    canvas.drawPictureResized(*button, 2, {5, 5, 205, 55});
    const int top = 2 * 33;
    // The 6 x 6 corners come over unscaled. The top-left comes from source 0,0. The bottom-right
    // comes from source columns 99..104 and frame rows 27..32 (33 - 6) and lands at 199..204 x
    // 49..54, so the source is 105 pixels wide.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            ASSERT_EQ(canvas.buffer().pixel(5 + x, 5 + y), button->pixel(x, top + y));
            ASSERT_EQ(canvas.buffer().pixel(199 + x, 49 + y), button->pixel(99 + x, top + 27 + y));
        }
    const UIA::tRect ink = changedBounds(pixelsOf(canvas.buffer()), 0);
    // The ink must reach the target exactly on three sides; at the bottom it may end up to two
    // rows short of 55.
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.right, 205);
    EXPECT_EQ(ink.top, 5);
    EXPECT_LE(ink.bottom, 55);
    EXPECT_GE(ink.bottom, 53) << "stretched to the target's height";

    // The same picture as a dye mask: only where the button has pixels is tinted.
    BackgroundDrawingCanvas dyed({240, 60});
    dyed.drawDyeMask(*button, 2, {5, 5, 205, 55}, 0xffff0000);
    // Across the whole canvas, every dyed pixel carries the tint's red in its colour channels,
    // whatever its alpha. No pixel is dyed where the plain drawing left zero.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 240; ++x) {
            const std::uint32_t p = dyed.buffer().pixel(x, y);
            if (p != 0) {
                ASSERT_EQ(p & 0xffffff, 0xff0000u) << x << "," << y;
            }
            if (canvas.buffer().pixel(x, y) == 0) {
                ASSERT_EQ(p, 0u) << x << "," << y;
            }
        }
}

// Stretched pictures and dye masks are drawn from a kept rendering per size and
// tint; the pixels must be those of drawing the picture directly, also over
// translucent pixels, through a clip, and after the picture's borders or the
// tint change.
TEST_F(BuiltInPictures, AKeptStretchedRenderingDrawsWhatDrawingDirectlyDraws) {
    tPictureProperties frames;
    frames.animations = 7;
    frames.fixedLeft = frames.fixedRight = frames.fixedTop = frames.fixedBottom = 6;
    frames.resizableHorizontally = frames.resizableVertically = true;
    auto button = TestSupport::builtInPicture("button_forward_FU.png", frames);
    ASSERT_TRUE(button);

    // The background's alpha varies as (7x + 3y) & 0xff, with red from x, green from y and blue
    // 0x40. Blending is thus compared over translucent and opaque pixels alike.
    auto background = [](int x, int y) {
        return std::uint32_t((x * 7 + y * 3) & 0xff) << 24 | std::uint32_t(x) << 16 | y << 8 | 0x40;
    };
    // Each case gives the target rect, the clip, whether to dye, the tint, and the fixed border
    // width used on all four sides.
    struct {
        UIA::tRect target, clip;
        bool dye;
        std::uint32_t tint;
        int fixed;
    } cases[] = {
        {{5, 5, 205, 55}, {0, 0, 240, 60}, false, 0, 6},
        {{5, 5, 205, 55}, {30, 10, 90, 40}, false, 0, 6}, // the same size again, clipped
        {{5, 5, 205, 55}, {0, 0, 240, 60}, false, 0, 2},  // other borders
        {{-20, 3, 150, 70}, {0, 0, 240, 60}, false, 0, 6},
        {{5, 5, 205, 55}, {0, 0, 240, 60}, true, 0xffff0000, 6},
        {{5, 5, 205, 55}, {0, 20, 240, 60}, true, 0x8000ff00, 6}, // another tint
    };
    for (const auto& c : cases) {
        // The same button object serves every case; only its properties are reset. Case two
        // repeats case one's size through a clip. Case three has the same size with 2-pixel
        // borders. Case four has a target that sticks out to the left and below the canvas.
        frames.fixedLeft = frames.fixedRight = frames.fixedTop = frames.fixedBottom = c.fixed;
        button->setProperties(frames);
        BackgroundDrawingCanvas drawn({240, 60});
        // The canvas and the plain bitmap get the same background, pixel for pixel, so any
        // difference comes from the drawing.
        TestSupport::tBitmap direct(240, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 240; ++x) {
                drawn.setPixel({x, y}, background(x, y));
                direct.at(x, y) = background(x, y);
            }
        drawn.setClip(c.clip);
        // The raster routines are handed frame 3 directly: frameHeight rows starting at
        // frameTop(3), a stride equal to the width in pixels, and the same borders and stretch
        // flags that the picture's properties hold.
        Raster::tStretchSource source;
        source.bitmap = {button->pixels().data(), button->width(), button->height(),
                         button->width()};
        source.frame = {0, button->frameTop(3), button->width(),
                        button->frameTop(3) + button->frameHeight()};
        source.fixedLeft = source.fixedTop = source.fixedRight = source.fixedBottom = c.fixed;
        source.horizontal = source.vertical = true;
        if (c.dye) {
            drawn.drawDyeMask(*button, 3, c.target, c.tint);
            Raster::blendDyeMask(direct.view(), c.clip, source, c.target, c.tint);
        } else {
            drawn.drawPictureResized(*button, 3, c.target);
            Raster::blendStretched(direct.view(), c.clip, source, c.target);
        }
        // Every pixel must match exactly; a failure names the pixel, the border width and the
        // tint.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 240; ++x)
                ASSERT_EQ(drawn.buffer().pixel(x, y), direct.at(x, y))
                    << x << "," << y << " fixed " << c.fixed << " tint " << std::hex << c.tint;
    }
}

TEST(RecordingCanvas, RecordsCallsWhereTheyLandWithTheClipOfTheMoment) {
    TestSupport::RecordingCanvas canvas;
    auto font = TestSupport::builtInFont("raldo.ttf", 12);
    ASSERT_TRUE(font);
    canvas.setOrigin({10, 20});
    // The origin 10,20 and the clip 0,0..50,10 are applied before recording. The clip is kept as
    // 10,20..60,30 and the fill 1,2..3,4 as 11,22..13,24.
    canvas.setClip({0, 0, 50, 10});
    canvas.fillRect({1, 2, 3, 4}, 0x00123456);
    canvas.drawText(u"Hi", *font, 0xff000000, {0, 0, 50, 10}, Canvas::kRight, Canvas::kTop);
    canvas.restoreClip();
    // Only the clip is restored, so the depth shows one origin still on the stack, and the canvas
    // does not complain.
    EXPECT_EQ(canvas.clipDepth(), 0u);
    EXPECT_EQ(canvas.originDepth(), 1u) << "an unbalanced origin shows";

    ASSERT_EQ(canvas.calls().size(), 2u) << canvas.describe();
    const auto& fill = canvas.calls()[0];
    EXPECT_EQ(fill.op, TestSupport::tCanvasCall::FillRect);
    EXPECT_EQ(fill.rect, (UIA::tRect{11, 22, 13, 24}));
    EXPECT_EQ(fill.clip, (UIA::tRect{10, 20, 60, 30}));
    EXPECT_EQ(fill.colour, 0x00123456u) << "recorded as called";
    const TestSupport::tCanvasCall text = canvas.callsOf(TestSupport::tCanvasCall::DrawText).at(0);
    EXPECT_EQ(text.text, u"Hi");
    EXPECT_EQ(text.font, font.get());
    EXPECT_EQ(text.horizontalAlignment, Canvas::kRight);

    canvas.setFixedMetrics(7, 15);
    EXPECT_EQ(canvas.textWidth(u"abc\U0001F600", *font), 28);
    EXPECT_EQ(canvas.lineHeight(*font), 15);
    EXPECT_EQ(canvas.fittingLength(u"a\U0001F600b", *font, 13), 1u);
    EXPECT_EQ(canvas.shortenText(u"abcdef", *font, 28), u"abc\u2026");
    EXPECT_EQ(canvas.shortenText(u"abcd", *font, 28), u"abcd");
}

} // namespace
} // namespace VWL
