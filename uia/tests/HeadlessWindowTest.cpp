/*
 * Exercises headless windows through the public window classes. Each test is also a
 * HeadlessSession with a work area set in SetUp, and native() looks up the HeadlessWindow behind a
 * window by handle so the test can read what was asked of the display. The cases cover sizing and
 * clamping from the create record, child windows and their parent, the title, kind, background and
 * system menu entries, damage reaching the screen, the close box going through the application's
 * quit question, and events queued for a window that is destroyed.
 */
#include "uia/testing/HeadlessWindow.h"

#include "tests/support/Watchdog.h"
#include "uia/src/Application.h"
#include "uia/src/ChildWindow.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/testing/HeadlessSession.h"
#include "uia/testing/TestApplication.h"

#include <gtest/gtest.h>

using namespace UIA;

namespace {

struct HeadlessWindowTest : ::testing::Test, HeadlessSession {
    void SetUp() override { display.setWorkArea({30, 40, 1000, 700}); }

    HeadlessWindow* native(WindowBase& window) { return display.window(window.handle()); }
};

// Includes a caption, so these windows get the frame the display reports.
constexpr std::uint32_t kDialogStyle =
    kStyleCaption | kStyleSystemMenu | kStyleMinimizeBox | kStyleClipChildren;

TEST_F(HeadlessWindowTest, SizeAndPositionFollowTheRecord) {
    struct Case {
        const char* what;
        unsigned flags;
        int left, top, right, bottom;
        tPoint frameAt;
        tSize client;
    };
    // The display's caption frame is 1, 24, 1, 1; the work area 30, 40 - 1000, 700.
    const Case cases[] = {
        {"client size",
         kSizeGiven | kSizeIsClientSize | kPositionGiven,
         100,
         100,
         727,
         435,
         {100, 100},
         {627, 335}},
        {"outer size loses the frame",
         kSizeGiven | kPositionGiven,
         100,
         100,
         727,
         435,
         {100, 100},
         {625, 310}},
        {"clamped to the top-left corner",
         kSizeGiven | kSizeIsClientSize | kPositionGiven,
         -500,
         -500,
         -400,
         -400,
         {30, 40},
         {100, 100}},
        {"clamped to the bottom-right",
         kSizeGiven | kSizeIsClientSize | kPositionGiven,
         5000,
         5000,
         5100,
         5100,
         {1000, 700},
         {100, 100}},
        {"client position moves out by the frame",
         kSizeGiven | kSizeIsClientSize | kPositionGiven | kPositionIsClientPosition,
         200,
         200,
         300,
         300,
         {199, 176},
         {100, 100}},
    };
    // Worked from the cases: an outer 627x335 loses 1+1 across and 24+1 down, leaving 625x310. A
    // client position of 200,200 puts the frame at 199,176. Positions outside the work area are
    // clamped, while the client size is kept.
    for (const Case& c : cases) {
        StandaloneWindow window;
        tWindowCreateParams params;
        params.flags = c.flags;
        params.left = c.left;
        params.top = c.top;
        params.right = c.right;
        params.bottom = c.bottom;
        ASSERT_TRUE(window.create(params, kNormalWindow, kDialogStyle)) << c.what;
        // spec.position is where the frame was placed, not the client.
        const tNativeWindowSpec& spec = native(window)->spec();
        EXPECT_EQ(spec.position.x, c.frameAt.x) << c.what;
        EXPECT_EQ(spec.position.y, c.frameAt.y) << c.what;
        EXPECT_EQ(window.clientSize().width, c.client.width) << c.what;
        EXPECT_EQ(window.clientSize().height, c.client.height) << c.what;
    }
}

TEST_F(HeadlessWindowTest, ChildKeepsItsPositionAndNeedsALiveParent) {
    StandaloneWindow parent;
    ASSERT_TRUE(parent.create({}, kNormalWindow, kDialogStyle));
    tWindowCreateParams params;
    params.flags = kSizeGiven | kSizeIsClientSize | kPositionGiven | kParentGiven;
    params.left = params.top = -500;
    params.right = params.bottom = -450;
    params.parent = parent.handle();
    ChildWindow child;
    // A child position is not clamped to the work area: -500 stays -500.
    ASSERT_TRUE(child.create(params, kChildWindow, 0));
    EXPECT_EQ(native(child)->clientPosition().x, -500);
    EXPECT_EQ(native(child)->clientPosition().y, -500);
    EXPECT_EQ(native(child)->spec().parent, parent.handle());

    parent.destroy();
    ChildWindow orphan;
    // The same record now names a destroyed parent, so creation fails.
    EXPECT_FALSE(orphan.create(params, kChildWindow, 0));
}

TEST_F(HeadlessWindowTest, TitleBackgroundKindAndSystemMenuEntries) {
    tWindowCreateParams params;
    params.flags = kTitleGiven;
    params.title = u"TRN Firmware Updater";
    params.showToolbarEntry = true;
    params.showZoomEntry = true;
    StandaloneWindow window;
    ASSERT_TRUE(window.create(params, 9, kDialogStyle));
    EXPECT_EQ(window.kind(), kNormalWindow); // unknown kinds are normal windows
    EXPECT_EQ(native(window)->spec().title, u"TRN Firmware Updater");
    EXPECT_EQ(window.backgroundColor(), display.systemWindowColor());
    EXPECT_EQ(window.systemMenuCommands(),
              (std::vector<int>{kShowToolbarCommand, kZoomWindowCommand}));

    params.flags = kBackgroundGiven;
    params.backgroundColor = 0x202020;
    // flags is reset to kBackgroundGiven, dropping kTitleGiven. The title is therefore empty even
    // though params.title still holds the earlier text.
    params.flags |= kPositionGiven;
    params.left = 100;
    params.top = 100;
    StandaloneWindow untitled;
    ASSERT_TRUE(untitled.create(params, kFramelessWindow, kDialogStyle));
    EXPECT_EQ(native(untitled)->spec().title, u"");
    // The whole frameless window is client area, whatever its style.
    EXPECT_EQ(native(untitled)->clientPosition().x, 100);
    EXPECT_EQ(native(untitled)->clientPosition().y, 100);
    EXPECT_EQ(untitled.backgroundColor(), 0x202020u);
}

TEST_F(HeadlessWindowTest, OnlyDamagedRectanglesReachTheScreen) {
    tWindowCreateParams params;
    params.flags = kSizeGiven | kSizeIsClientSize;
    params.right = 20;
    params.bottom = 10;
    StandaloneWindow window;
    ASSERT_TRUE(window.create(params, kNormalWindow, kDialogStyle));
    BackBuffer* buffer = window.backBuffer();
    buffer->fill({0, 0, 20, 10}, 0xFF112233);
    window.invalidate({2, 2, 6, 6});
    // 2,2-6,6 and 4,4-8,8 become their bounding rectangle, 2,2-8,8.
    window.invalidate({4, 4, 8, 8});   // overlaps: merged
    // Cut at the buffer's 20-pixel width, giving 15,0-20,3.
    window.invalidate({15, 0, 40, 3}); // clipped to the buffer
    window.present();
    const auto& presented = native(window)->presentedRects();
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0], (tRect{2, 2, 8, 8}));
    EXPECT_EQ(presented[1], (tRect{15, 0, 20, 3}));
    EXPECT_EQ(native(window)->screenPixel(3, 3), 0xFF112233u);
    // 10,8 lies outside both presented rectangles, so it keeps the screen's initial 0.
    EXPECT_EQ(native(window)->screenPixel(10, 8), 0u);
    window.present();
    // presented is a reference to the window's log, so it sees any new entry.
    EXPECT_EQ(presented.size(), 2u); // nothing damaged, nothing copied
}

TEST_F(HeadlessWindowTest, CloseBoxAsksTheApplicationAndIsRefusedWhenTheAnswerIsNo) {
    AnsweringApplication application(loop);
    StandaloneWindow window;
    ASSERT_TRUE(window.create({}, kNormalWindow, kDialogStyle));
    application.setMainWindow(&window);
    Watchdog watchdog(std::chrono::seconds(10));

    // Refused: the loop runs only until the question is asked. The window survives and no quit is
    // set.
    application.allowQuit = false;
    display.injectClose(window.handle());
    EXPECT_TRUE(loop.runUntil([&] { return application.questions == 1; }, std::chrono::seconds(2)));
    EXPECT_TRUE(window.isCreated());
    EXPECT_FALSE(application.quitFlag());

    application.allowQuit = true;
    display.injectClose(window.handle());
    // Allowed: run returns once the application quits, having destroyed the window and cleared the
    // main window.
    loop.run(application);
    EXPECT_EQ(application.questions, 2);
    EXPECT_FALSE(window.isCreated());
    EXPECT_EQ(application.mainWindow(), nullptr);
    EXPECT_TRUE(application.quitFlag());
}

TEST_F(HeadlessWindowTest, EventsOfADestroyedWindowAreDropped) {
    struct Counting : StandaloneWindow {
        int events = 0;
        bool handleEvent(int code, void* data) override {
            ++events;
            return StandaloneWindow::handleEvent(code, data);
        }
    };
    // Its native window is destroyed while an event for it waits in the queue;
    // the object lives on, so an event wrongly delivered would be counted.
    Counting window;
    ASSERT_TRUE(window.create({}, kNormalWindow, kDialogStyle));
    display.inject(window.handle(), kFocusInEvent);
    window.destroy();
    const int before = window.events;
    bool done = false;
    // Posted after the injected event, so once it has run the loop has passed that event. The test
    // relies on the queue keeping order.
    loop.postCall([&] { done = true; });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, std::chrono::seconds(1)));
    EXPECT_EQ(window.events, before);

    // And an object gone with its window is not reached at all (the sanitizer build checks it).
    auto gone = std::make_unique<Counting>();
    ASSERT_TRUE(gone->create({}, kNormalWindow, kDialogStyle));
    display.inject(gone->handle(), kFocusInEvent);
    // Destroys the object together with its native window while the event still waits.
    gone.reset();
    done = false;
    loop.postCall([&] { done = true; });
    EXPECT_TRUE(loop.runUntil([&] { return done; }, std::chrono::seconds(1)));
}

} // namespace
