#include "vwl/src/widgets/Button.h"

#include "vwl/src/widgets/Bar.h"
#include "vwl/testing/WidgetDriver.h"
#include "vwl/testing/WindowFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VWL {
namespace {

using TestSupport::WidgetDriver;
using TestSupport::WindowFixture;

// The button "ok", 60 x 20 units at 10, 10, alone in the window's root bar.
void showOneButton(WindowFixture& f, const std::shared_ptr<Bar>& root,
                   const std::shared_ptr<Button>& ok) {
    f.window.setStyleSet(
        TestSupport::compileStyles("Bar { margin: 10; } Button { width: 60; height: 20; }"));
    f.window.setRootWidget(root);
    root->setLayout(Bar::TopToBottom, "root");
    root->addChild(ok, u"ok");
    ok->setText(u"OK", "action");
}

// A window with one button "ok" (60 x 20 at 10, 10) that records its signals.
struct ButtonFixture : ::testing::Test {
    WindowFixture f{{200, 100}};
    WidgetDriver driver{f};
    std::shared_ptr<Bar> root = std::make_shared<Bar>();
    std::shared_ptr<Button> ok = std::make_shared<Button>();
    std::vector<std::string> signals;

    void SetUp() override {
        showOneButton(f, root, ok);
        auto record = [this](const char* name) {
            return [this, name](tSignalData* data) {
                EXPECT_EQ(data->button, ok.get());
                signals.push_back(name);
            };
        };
        ok->pressed.connect(record("pressed"));
        ok->clicked.connect(record("clicked"));
        ok->doubleClicked.connect(record("double-clicked"));
        ok->entered.connect(record("entered"));
        ok->dragged.connect([this](tSignalData*, UIA::tPoint at) {
            signals.push_back("dragged " + std::to_string(at.x) + "," + std::to_string(at.y));
        });
        ok->repeated.connect(record("repeated"));
        ok->hoverHeld.connect(record("hover-held"));
        ok->left.connect(record("left"));
        ok->cancelled.connect(record("cancelled"));
        f.pump();
    }
    using Signals = std::vector<std::string>;
};

// At a scale the pointer's device pixels land in the unit that holds them:
// the button of units 10..70 x 10..30 spans pixels 15..105 x 15..45 at 1.5.
TEST(ScaledButton, ThePointerHitsTheUnitThatHoldsItsPixel) {
    WindowFixture f{{200, 100}, 1.5};
    auto root = std::make_shared<Bar>();
    auto ok = std::make_shared<Button>();
    showOneButton(f, root, ok);
    int clicks = 0;
    ok->clicked.connect([&clicks](tSignalData*) { ++clicks; });
    f.pump();
    ASSERT_EQ(f.window.backBuffer()->width(), 300);
    struct Case {
        UIA::tPoint at;
        bool hits;
    };
    for (const Case& c : {Case{{14, 14}, false}, Case{{15, 15}, true}, Case{{104, 44}, true},
                          Case{{105, 30}, false}, Case{{60, 45}, false}}) {
        const int before = clicks;
        f.display.advanceTime(1000); // no double click with the previous round
        f.display.click(f.handle(), c.at);
        f.display.pointerMove(f.handle(), {299, 149});
        f.pump();
        EXPECT_EQ(clicks - before, c.hits ? 1 : 0) << c.at.x << "," << c.at.y;
    }
    f.display.advanceTime(1000);
    WidgetDriver driver{f};
    driver.click(u"ok");
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonFixture, AClickEmitsItsSignalsInOrder) {
    driver.click(u"ok");
    f.display.pointerMove(f.handle(), {150, 80});
    f.pump();
    EXPECT_EQ(signals, (Signals{"entered", "pressed", "clicked", "left"}));
}

TEST_F(ButtonFixture, PointerStatesFollowThePointer) {
    driver.hover(u"ok");
    EXPECT_TRUE(ok->state(StateOver));
    EXPECT_FALSE(ok->state(StateDown));
    driver.press(u"ok");
    EXPECT_TRUE(ok->state(StateDown));
    EXPECT_TRUE(ok->state(StateInput));
    // The key flags start clear: a click leaves the keyboard focus where it was.
    EXPECT_FALSE(ok->state(StateFocus));
    driver.release(u"ok");
    EXPECT_FALSE(ok->state(StateDown));
    EXPECT_TRUE(ok->state(StateOver));
}

TEST_F(ButtonFixture, HoldingRepeatsAfterTheFirstDelay) {
    driver.press(u"ok");
    f.tick(4);
    EXPECT_EQ(signals, (Signals{"entered", "pressed"}));
    f.tick(1); // the first repeat delay: 5 ticks
    f.tick(2); // then every tick
    driver.release(u"ok");
    f.tick(3);
    EXPECT_EQ(signals,
              (Signals{"entered", "pressed", "repeated", "repeated", "repeated", "clicked"}));
}

// An idle window is not woken by its 40 ms tick; a held button needs the tick again.
TEST_F(ButtonFixture, TheSystemTimerRunsOnlyWhileAWidgetTimerRuns) {
    f.tick();
    EXPECT_FALSE(f.timer->isRunning());
    driver.press(u"ok");
    EXPECT_TRUE(f.timer->isRunning());
    f.tick(4);
    EXPECT_EQ(signals, (Signals{"entered", "pressed"}));
    f.tick(1); // the first repeat delay, as in a window that never paused
    EXPECT_EQ(signals, (Signals{"entered", "pressed", "repeated"}));
    driver.release(u"ok");
    f.tick();
    EXPECT_FALSE(f.timer->isRunning());
    f.tick(10);
    EXPECT_EQ(signals, (Signals{"entered", "pressed", "repeated", "clicked"}));
}

TEST_F(ButtonFixture, HoverHeldComesAtMostOncePerHover) {
    ok->setHoverDelay(3);
    driver.hover(u"ok");
    f.tick(3);
    f.tick(10);
    EXPECT_EQ(signals, (Signals{"entered", "hover-held"}));

    // Pressed before the delay ran out: hover-held at once, and not again.
    signals.clear();
    f.display.pointerMove(f.handle(), {150, 80});
    driver.hover(u"ok");
    f.tick(1);
    driver.press(u"ok");
    driver.release(u"ok");
    f.tick(5);
    EXPECT_EQ(signals, (Signals{"left", "entered", "hover-held", "pressed", "clicked"}));

    // Left before the delay ran out: none.
    signals.clear();
    f.display.pointerMove(f.handle(), {150, 80});
    f.pump();
    driver.hover(u"ok");
    f.display.pointerMove(f.handle(), {150, 80});
    f.pump();
    f.tick(5);
    EXPECT_EQ(signals, (Signals{"left", "entered", "left"}));
}

TEST_F(ButtonFixture, LosingTheCaptureCancels) {
    struct Case {
        const char* what;
        std::function<void(ButtonFixture&)> loseIt;
        Signals expected;
    };
    const Case cases[] = {
        {"the window loses the focus",
         [](ButtonFixture& t) { t.f.display.inject(t.f.handle(), UIA::kFocusOutEvent); },
         {"entered", "pressed", "cancelled"}},
        {"released away from the button",
         [](ButtonFixture& t) {
             t.f.display.pointerMove(t.f.handle(), {150, 80});
             t.f.display.pointerUp(t.f.handle(), {150, 80});
         },
         {"entered", "pressed", "left", "dragged 140,70", "cancelled"}},
    };
    for (const Case& c : cases) {
        f.display.advanceTime(1000); // no double click with the previous round
        f.display.pointerMove(f.handle(), {190, 90});
        f.pump();
        signals.clear();
        driver.press(u"ok");
        c.loseIt(*this);
        f.pump();
        f.tick(10); // no repeats after the cancel
        EXPECT_EQ(signals, c.expected) << c.what;
        EXPECT_FALSE(ok->state(StateDown)) << c.what;
    }
}

TEST_F(ButtonFixture, ADoubleClickEmitsDoubleClickedWhenSwitchedOn) {
    for (bool on : {false, true}) {
        signals.clear();
        ok->setDoubleClickSwitch(on);
        driver.doubleClick(u"ok");
        const char* second = on ? "double-clicked" : "clicked";
        const Signals expected = {"pressed", "clicked", "pressed", second, "clicked"};
        Signals got(signals.begin() + (signals.front() == "entered" ? 1 : 0), signals.end());
        EXPECT_EQ(got, expected) << on;
    }
}

TEST_F(ButtonFixture, TheActivateKeyClicksTheFocusedButton) {
    struct Case {
        int keyMode;
        Signals expected;
    };
    const Case cases[] = {{1, {"clicked"}}, {2, {"double-clicked"}}};
    ok->setTakesKeys(true);
    f.window.setFocusWidget(ok.get());
    for (const Case& c : cases) {
        signals.clear();
        ok->setKeyMode(c.keyMode);
        f.display.keyDown(f.handle(), UIA::kKeyReturn);
        f.display.keyUp(f.handle(), UIA::kKeyReturn);
        f.pump();
        EXPECT_EQ(signals, c.expected) << c.keyMode;
    }
    // A disabled button takes no keys.
    signals.clear();
    ok->setEnabled(false);
    f.display.keyDown(f.handle(), UIA::kKeySpace);
    f.pump();
    EXPECT_TRUE(signals.empty());
}

// Hidden while held, the button is let go: shown again it does not repeat.
TEST_F(ButtonFixture, AButtonHiddenWhilePressedIsReleased) {
    driver.press(u"ok");
    ok->setVisible(false);
    f.pump();
    ok->setVisible(true);
    f.tick(10);
    EXPECT_EQ(signals, (Signals{"entered", "pressed", "cancelled"}));
    EXPECT_FALSE(ok->state(StateDown));
}

// A press on what lies on a button (a label, a panel) is the button's.
TEST_F(ButtonFixture, APressOnAChildOfTheButtonIsTheButtons) {
    auto label = std::make_shared<Bar>();
    ok->addChild(label, u"inner");
    label->setPosition(5, 5);
    label->setSize(20, 10);
    f.pump();
    ASSERT_EQ(f.window.widgetAt(driver.centre(u"inner")), label.get());
    driver.click(u"inner");
    EXPECT_EQ(signals, (Signals{"entered", "pressed", "clicked"}));
}

} // namespace
} // namespace VWL
