/*
 * Paint tests run widgets in a 200 by 100 headless window and check what reaches the screen. The
 * fixture compiles a base style plus the test's own, sets a Bar as root with a single label named
 * "l", and pumps the window so layout and painting happen. Tests then read screen pixels, record
 * paint calls on a RecordingCanvas, inspect the rectangles the native window presented, and count
 * style resolutions. Further tests cover hit testing by z-index, visibility, palette colours taken
 * from the root, repaints requested from another thread, and a child window with its own widget
 * tree.
 */
#include "vwl/src/gfx/Picture.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/PanelStyle.h"
#include "vwl/testing/RecordingCanvas.h"
#include "vwl/testing/WidgetDriver.h"
#include "vwl/testing/WindowFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace VWL {
namespace {

using TestSupport::WindowFixture;

// The root bar's opaque background from the base style, seen wherever nothing covers it.
constexpr std::uint32_t kBarGrey = 0xFF202020;

// A 200 x 100 window: a root bar and one label "l" of 60 x 40 at 20, 10,
// styled by the test, with the test's pictures and fonts.
struct PaintFixture : ::testing::Test {
    ManagerContainer resources;
    WindowFixture f{{200, 100}};
    std::shared_ptr<Bar> root = std::make_shared<Bar>();
    std::shared_ptr<Label> label = std::make_shared<Label>();

    // The bar's margins place the 60 by 40 label at 20..80 horizontally and 10..50 vertically. The
    // test's own style is appended after this base style.
    void build(const std::string& style) {
        f.window.setStyleSet(TestSupport::compileStyles(
            "Bar { margin-left: 20; margin-top: 10; background-color: #202020; } "
            "Label { width: 60; height: 40; } " +
                style,
            &resources));
        f.window.setRootWidget(root);
        root->setLayout(Bar::TopToBottom, "root");
        root->addChild(label, u"l");
        label->setText(u"", "l");
        // Processes pending layout and paint so the screen shows the built tree.
        f.pump();
    }
    std::uint32_t pixel(int x, int y) { return f.native().screenPixel(x, y); }
    // Loads a picture through the same resources the styles were compiled with, split into the
    // given number of frames.
    std::shared_ptr<const Picture> picture(const char* name, int frames) {
        tPictureProperties p;
        p.animations = frames;
        return resources.picture(name, p);
    }
};

TEST_F(PaintFixture, AnInvisibleFillStillShowsTheBorder) {
    build("Label { background-color: rgba(255, 0, 0, 0); background-border-color: #0000FF; }");

    // The label spans 20..79 and 10..49 inclusive, so these are its first and last pixels.
    EXPECT_EQ(pixel(20, 10), 0xFF0000FFu); // the border's corner
    EXPECT_EQ(pixel(79, 49), 0xFF0000FFu); // and the opposite one
    EXPECT_EQ(pixel(40, 30), kBarGrey);    // the bar shows through
    EXPECT_EQ(pixel(10, 5), kBarGrey);     // outside the label
    EXPECT_EQ(pixel(80, 50), kBarGrey);
}

TEST_F(PaintFixture, DrawForegroundPaintsTheBarOverItsChildren) {
    build("Label { background-color: #C0C0C0; }");
    EXPECT_EQ(pixel(40, 30), 0xFFC0C0C0u);
    // Replacing the style set with draw_foreground makes the bar paint after its children.
    f.window.setStyleSet(TestSupport::compileStyles(
        "Bar { margin-left: 20; margin-top: 10; background-color: rgba(255, 0, 0, 128); "
        "draw_foreground: true; } "
        "Label { width: 60; height: 40; background-color: #C0C0C0; }",
        &resources));
    f.window.invalidateAll();
    f.pump();
    EXPECT_FALSE(root->hasFlag(Widget::kPaintBeforeChildren));
    // Half-transparent red over the label's grey: painted after the label.
    const std::uint32_t blended = pixel(40, 30);
    // Red at alpha 128 over grey 0xC0 gives about 0xFF·128/255 + 0xC0·127/255 ≈ 0xDF for red.
    // Green becomes 0xC0·127/255 ≈ 0x60.
    EXPECT_NEAR(int(blended >> 16 & 0xFF), 0xDF, 1);
    EXPECT_NEAR(int(blended >> 8 & 0xFF), 0x60, 1);
    TestSupport::RecordingCanvas canvas;
    Region all;
    all.add({0, 0, 200, 100});
    f.window.paint(canvas, all);
    // Only two fills are recorded, and their order is the paint order.
    const auto fills = canvas.callsOf(TestSupport::tCanvasCall::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, 0xFFC0C0C0u); // the label first
    EXPECT_EQ(fills[1].colour, 0x80FF0000u); // the bar after it
}

TEST_F(PaintFixture, APictureFrameIsDrawnFromItsAnimation) {
    build("Label { image: url(\"BUSYWHEEL.PNG\"); animations: 12; animation-index: 3; "
          "background-color: rgba(0,0,0,0); background-border-color: rgba(0,0,0,0); }");
    auto wheel = picture("Busywheel.png", 12);
    ASSERT_TRUE(wheel);
    // The picture fixes the label's size to one frame.
    EXPECT_EQ(label->size(), (UIA::tSize{wheel->width(), wheel->frameHeight()}));
    int opaque = 0;
    // Only fully opaque pixels of frame 3 are compared, because translucent ones blend with the
    // bar below.
    for (int y = 0; y < wheel->frameHeight(); ++y)
        for (int x = 0; x < wheel->width(); ++x) {
            const std::uint32_t p = wheel->pixel(x, wheel->frameTop(3) + y);
            if ((p >> 24) == 0xFF) {
                ++opaque;
                EXPECT_EQ(pixel(20 + x, 10 + y), p) << x << "," << y;
            }
        }
    EXPECT_GT(opaque, 0);
}

TEST_F(PaintFixture, ChangingOnlyOverRepaintsWithoutAStyleResolution) {
    build("Label { image: url(\"BUSYWHEEL.PNG\"); animations: 12; animation-index: 0; } "
          "Label:over { animation-index: 6; }");
    auto wheel = picture("Busywheel.png", 12);
    ASSERT_TRUE(wheel);
    // Reports whether every opaque pixel of the given frame shows unchanged at the label's
    // position.
    auto frameShown = [&](int frame) {
        for (int y = 0; y < wheel->frameHeight(); ++y)
            for (int x = 0; x < wheel->width(); ++x) {
                const std::uint32_t p = wheel->pixel(x, wheel->frameTop(frame) + y);
                if ((p >> 24) == 0xFF && pixel(20 + x, 10 + y) != p)
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(frameShown(0));
    // Hovering changes a state, which is tested when the value is read, so the new frame appears
    // with no new resolution and no dirty style flag.
    const long resolutions = PanelStyle::resolutions();
    TestSupport::WidgetDriver(f).hover(u"l");
    EXPECT_TRUE(frameShown(6));
    EXPECT_EQ(PanelStyle::resolutions(), resolutions);
    EXPECT_FALSE(label->hasFlag(Widget::kStyleDirty));
}

TEST_F(PaintFixture, ARegionOfTwoRectanglesPaintsTwiceEachClipped) {
    build("Label { image: url(\"BUSYWHEEL.PNG\"); animations: 12; }");
    TestSupport::RecordingCanvas canvas;
    Region region;
    // Both rectangles lie inside the label. Each triggers one picture draw clipped to it.
    region.add({20, 10, 25, 15});
    region.add({30, 20, 35, 25});
    f.window.paint(canvas, region);
    const auto pictures = canvas.callsOf(TestSupport::tCanvasCall::DrawPicture);
    ASSERT_EQ(pictures.size(), 2u) << canvas.describe();
    EXPECT_EQ(pictures[0].clip, (UIA::tRect{20, 10, 25, 15}));
    EXPECT_EQ(pictures[1].clip, (UIA::tRect{30, 20, 35, 25}));
    // After painting, both the origin stack and the clip stack are back to empty.
    EXPECT_EQ(canvas.originDepth(), 0u);
    EXPECT_EQ(canvas.clipDepth(), 0u);
}

TEST_F(PaintFixture, OnlyTheRepaintedRectangleReachesTheScreen) {
    build("Label { background-color: #102030; } Label[busy=yes] { background-color: #405060; }");
    // Clears the rectangles recorded so far, so only the repaint caused by the attribute change is
    // counted.
    f.native().clearPresentedRects();
    label->setAttribute("busy", "yes");
    f.pump();
    EXPECT_EQ(pixel(40, 30), 0xFF405060u);
    ASSERT_EQ(f.native().presentedRects().size(), 1u);
    EXPECT_EQ(f.native().presentedRects()[0], (UIA::tRect{20, 10, 80, 50}));
}

TEST_F(PaintFixture, ARepaintRequestedFromAnotherThreadReachesTheScreenOnce) {
    build("Label { background-color: #102030; }");
    f.native().clearPresentedRects();
    // Three requests from a worker thread lead to a single present of the label's rectangle once
    // the window is pumped.
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            label->requestRepaint();
    });
    worker.join();
    f.pump();
    ASSERT_EQ(f.native().presentedRects().size(), 1u);
    EXPECT_EQ(f.native().presentedRects()[0], (UIA::tRect{20, 10, 80, 50}));
}

TEST_F(PaintFixture, APaletteColourComesFromTheRootWidget) {
    build("Bar#root { palette2-color0: #00C800; } "
          "Label { background-color: #FF0000; background-color-palette: 2; } ");
    // The root has no id yet: the palette entry is absent, the plain colour stays.
    EXPECT_EQ(pixel(40, 30), 0xFFFF0000u);
    // Giving the root its id only matches "Bar#root" after its style is marked dirty. The label
    // then has to repaint to pick up the palette colour.
    root->setName(u"root");
    root->markStyleDirty();
    label->requestRepaint();
    f.pump();
    EXPECT_EQ(pixel(40, 30), 0xFF00C800u);
}

TEST_F(PaintFixture, AHiddenWidgetLeavesItsAreaToWhatLiesBelow) {
    build("Label { background-color: #C0C0C0; }");
    EXPECT_EQ(pixel(40, 30), 0xFFC0C0C0u);
    label->setVisible(false);
    f.pump();
    EXPECT_EQ(pixel(40, 30), kBarGrey);
    // With the label hidden, hit testing at that point also falls through to the root.
    EXPECT_EQ(f.window.widgetAt({40, 30}), root.get());
    label->setVisible(true);
    f.pump();
    EXPECT_EQ(pixel(40, 30), 0xFFC0C0C0u);
}

TEST_F(PaintFixture, TheHighestZIndexIsPaintedOnTopAndHitFirst) {
    build("Label { background-color: #C0C0C0; } Label.top { x: 30; y: 20; width: 60; "
          "height: 40; background-color: #0000C0; }");
    auto top = std::make_shared<Label>();
    root->addChild(top, u"top");
    top->setText(u"", "top");
    f.pump();
    // Added last, equal z-index: painted last, on top.
    EXPECT_EQ(pixel(60, 40), 0xFF0000C0u);
    EXPECT_EQ(f.window.widgetAt({60, 40}), top.get());
    // Raising the z-index puts the first label above "top" both in painting and in hit testing.
    // Its area ends at 80 by 50, so (85, 55) still hits "top".
    label->setZIndex(1);
    f.pump();
    EXPECT_EQ(pixel(60, 40), 0xFFC0C0C0u);
    EXPECT_EQ(f.window.widgetAt({60, 40}), label.get());
    EXPECT_EQ(f.window.widgetAt({85, 55}), top.get()); // outside the label
}

TEST_F(PaintFixture, AChildWindowPaintsItsOwnTree) {
    build("");
    // The tree is built before the window exists, and painted once it does.
    ChildWidgetWindow child;
    child.setStyleSet(TestSupport::compileStyles("Label { background-color: #00FF00; }"));
    auto content = std::make_shared<Label>();
    child.setRootWidget(content);
    content->setText(u"", "c");
    f.pump();
    UIA::tWindowCreateParams params;
    // The client area is 30 by 20 (35 - 5 by 25 - 5) at 5, 5 inside the fixture window. The
    // content takes that size, and (29, 19) is its last pixel.
    params.flags =
        UIA::kSizeGiven | UIA::kSizeIsClientSize | UIA::kPositionGiven | UIA::kParentGiven;
    params.left = 5;
    params.top = 5;
    params.right = 35;
    params.bottom = 25;
    params.parent = f.handle();
    ASSERT_TRUE(child.create(params, UIA::kChildWindow, 0));
    f.pump();
    UIA::HeadlessWindow& native = *f.display.window(child.handle());
    EXPECT_EQ(content->size(), (UIA::tSize{30, 20}));
    EXPECT_EQ(native.screenPixel(29, 19), 0xFF00FF00u);
    f.tick(); // its tick reaches its own pane
    child.destroy();
}

TEST_F(PaintFixture, ThePainterPassesTheStyleToTheCanvas) {
    build("Label { margin: 3; font-resid: 1; font-size: 10; foreground-color: #112233; "
          "horizontal-alignment: right; vertical-alignment: bottom; "
          "foreground-relative-left: 4; foreground-relative-top: 2; "
          "image: url(\"button_forward_FU.png\"); animations: 7; fixed: 6; animation-index: 2; "
          "relative-left: 1; dye-mask: url(\"button_forward_FU.png\"); dye-mask-animations: 7; "
          "dye-color: rgba(0, 255, 0, 200); }");
    // The text is far wider than the label, so the painter has to shorten it.
    label->setText(u"A text far too long for sixty pixels");
    f.pump();
    TestSupport::RecordingCanvas canvas;
    Region all;
    all.add({0, 0, 200, 100});
    f.window.paint(canvas, all);
    using Call = TestSupport::tCanvasCall;
    const auto stretched = canvas.callsOf(Call::DrawPictureResized);
    ASSERT_EQ(stretched.size(), 1u) << canvas.describe();
    // The content rectangle, moved by the picture displacement.
    EXPECT_EQ(stretched[0].rect, (UIA::tRect{20 + 3 + 1, 10 + 3, 80 - 3 + 1, 50 - 3}));
    EXPECT_EQ(stretched[0].frame, 2);
    const auto masks = canvas.callsOf(Call::DrawDyeMask);
    ASSERT_EQ(masks.size(), 1u);
    // The dye colour's alpha of 200 is 0xC8, giving 0xC800FF00.
    EXPECT_EQ(masks[0].colour, 0xC800FF00u);
    EXPECT_EQ(masks[0].rect, stretched[0].rect);
    const auto texts = canvas.callsOf(Call::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    // The style values right and bottom reach the canvas as the codes 1 and 16.
    EXPECT_EQ(texts[0].horizontalAlignment, 1);
    EXPECT_EQ(texts[0].verticalAlignment, 16);
    EXPECT_EQ(texts[0].colour, 0xFF112233u);
    // The content rectangle, moved by the foreground displacement of 4 and 2, gives {27, 15, 81,
    // 49}.
    EXPECT_EQ(texts[0].rect, (UIA::tRect{20 + 3 + 4, 10 + 3 + 2, 80 - 3 + 4, 50 - 3 + 2}));
    // Shortened by the default shortener to the width left of the displacement.
    EXPECT_EQ(texts[0].text.back(), u'\u2026');
    // 60 wide, less 3 + 3 of margin and 4 of horizontal displacement, leaves 50 pixels for the
    // text.
    EXPECT_LE(canvas.textWidth(texts[0].text, *texts[0].font), 60 - 6 - 4);
}

} // namespace
} // namespace VWL
