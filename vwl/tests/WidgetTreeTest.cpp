/*
 * Tests for how VWL widgets size themselves, read styles, count down timers, change their tree,
 * follow their parent's enabled state and describe the visible tree. Most tests build a
 * PaneFixture, give it a stylesheet and a root, add children and call f.update() to run a pass
 * before checking. Timers are driven by f.pane.tick(), one tick per call. CountingLabel lets a
 * test see how many times a widget re-read its style or got a timer call.
 */
#include "gp/src/common/Log.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/testing/PaneFixture.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::PaneFixture;

// A label that counts its style re-reads and timer calls.
struct CountingLabel : Label {
    // Counts applyStyle calls, so a test can tell whether a pass re-read this widget's style.
    int styleReads = 0;
    int timerCalls = 0;
    // Forwards to Label::applyStyle so the style still takes effect; the override only adds the
    // count.
    void applyStyle() override {
        ++styleReads;
        Label::applyStyle();
    }
    // Replaces Label's onTimer entirely and only counts the calls.
    void onTimer() override { ++timerCalls; }
};

// Traced for the first case: the minimum 120 raises the requested 100 to 120, then the maximum 80
// lowers it to 80. In the last case the minimum 18 raises 10 to 18, and a maximum of 0 means no
// limit.
TEST(WidgetSize, TheMaximumIsAppliedAfterTheMinimum) {
    struct Case {
        int requested, minWidth, maxWidth, expected;
    };
    const Case cases[] = {
        {100, 120, 80, 80}, // the maximum wins
        {100, 120, 0, 120}, // 0 is no maximum
        {100, 0, 80, 80},   {50, 0, 80, 50}, {10, 18, 0, 18},
    };
    for (const Case& c : cases) {
        Label label;
        // Height limits are 0, so the requested height 30 passes through unchanged while only the
        // width is tested.
        label.setMinSize(c.minWidth, 0);
        label.setMaxSize(c.maxWidth, 0);
        label.setSize(c.requested, 30);
        EXPECT_EQ(label.width(), c.expected)
            << c.requested << " " << c.minWidth << " " << c.maxWidth;
        EXPECT_EQ(label.height(), 30);
    }
}

TEST(WidgetStyle, SettingAStyleClassResetsTheMinimumTo18By18) {
    PaneFixture f;
    f.setStyles("Label.plain { foreground-color: rgb(1,2,3); }");
    auto bar = f.setRoot(std::make_shared<Bar>());
    bar->setLayout(Bar::LeftToRight, "row");
    auto label = std::make_shared<Label>();
    bar->addChild(label, u"l");
    label->setMinSize(40, 40);
    // Giving the label a style class is what drops the earlier setMinSize(40, 40); after the pass
    // the minimum is 18x18.
    label->setText(u"text", "plain");
    f.update();
    EXPECT_EQ(label->minSize(), (UIA::tSize{18, 18}));
    EXPECT_EQ(label->width(), 40); // shrinking is the layout's or setSize's business
    // Asking for 0x0 is clamped up to the new 18x18 minimum.
    label->setSize(0, 0);
    EXPECT_EQ(label->size(), (UIA::tSize{18, 18}));
}

// setAttribute returns 1 when the value changed and 0 when it was already equal, and only a change
// leads to a style re-read on the next pass.
TEST(WidgetStyle, AnEqualAttributeTriggersNoStyleReRead) {
    PaneFixture f;
    f.setStyles("Label[mode=busy] { width: 30; } Label { width: 10; }");
    auto label = f.setRoot(std::make_shared<CountingLabel>());
    label->setText(u"x", "c");
    f.update();
    // Baseline taken after the first pass, so the checks below count only re-reads caused by the
    // attribute.
    const int reads = label->styleReads;
    EXPECT_EQ(label->setAttribute("mode", "busy"), 1);
    f.update();
    EXPECT_EQ(label->styleReads, reads + 1);
    // The [mode=busy] rule wins over the plain Label { width: 10 } rule once the attribute is set.
    EXPECT_EQ(label->width(), 30);
    EXPECT_EQ(label->setAttribute("mode", "busy"), 0);
    // update() returns false when the pass found nothing to do.
    EXPECT_FALSE(f.update());
    EXPECT_EQ(label->styleReads, reads + 1);
}

// Expected sizes start from the 18x18 default. A max-height of 12 lowers the height below that
// default, a fixed width or height wins over its min and max, and margin-left replaces only the
// left side (7) while the other three keep the plain 3.
TEST(WidgetStyle, PropertiesTheWidgetReads) {
    struct Case {
        const char* what;
        const char* style;
        UIA::tSize size;
        tMargins margins;
    };
    const Case cases[] = {
        {"width overrides min and max",
         "Label { min-width: 10; max-width: 20; width: 50; }",
         {50, 18},
         {}},
        {"limits clamp the layout's size",
         "Label { min-width: 30; max-height: 12; }",
         {30, 12},
         {}},
        {"one side overrides the plain margin",
         "Label { margin: 3; margin-left: 7; }",
         {18, 18},
         {7, 3, 3, 3}},
        {"height fixes both limits", "Label { height: 40; min-height: 5; }", {18, 40}, {}},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so no style or widget carries over between cases.
        PaneFixture f;
        f.setStyles(c.style);
        auto bar = f.setRoot(std::make_shared<Bar>());
        bar->setLayout(Bar::LeftToRight);
        // A floating bar with a fixed 400x18 size, so the label's size comes from the style and
        // not from the bar stretching it.
        bar->setFloating(true);
        bar->setSize(400, 18);
        auto label = std::make_shared<Label>();
        bar->addChild(label, u"l");
        label->setText(u"x", "c");
        f.update();
        EXPECT_EQ(label->size(), c.size) << c.what;
        EXPECT_EQ(label->margins(), c.margins) << c.what;
    }
}

// x and y in a style make the widget floating: it keeps its styled position and size and takes no
// place in the bar's stack, so the other label starts at 0,0 with no spacing before it.
TEST(WidgetStyle, APositionInTheStyleMakesTheWidgetFloating) {
    PaneFixture f;
    f.setStyles("Label.f { x: 5; y: 7; width: 20; height: 9; } Bar { spacing: 4; }");
    auto bar = f.setRoot(std::make_shared<Bar>());
    bar->setLayout(Bar::TopToBottom);
    auto fixed = std::make_shared<Label>();
    auto stacked = std::make_shared<Label>();
    bar->addChild(fixed, u"fixed");
    bar->addChild(stacked, u"stacked");
    fixed->setText(u"f", "f");
    stacked->setText(u"s", "s");
    f.update();
    EXPECT_TRUE(fixed->isFloating());
    EXPECT_EQ(fixed->position(), (UIA::tPoint{5, 7}));
    EXPECT_EQ(fixed->size(), (UIA::tSize{20, 9})); // the bar did not stretch it
    EXPECT_EQ(stacked->position(), (UIA::tPoint{0, 0}));
    EXPECT_EQ(stacked->width(), 400);
}

// startTimer(n) fires once on the n-th following tick and is not repeated: 1 fires on the next
// tick, 3 on the third.
TEST(WidgetTimers, StartTimerWithOneCallsOnTimerOnTheNextTick) {
    PaneFixture f;
    auto label = f.setRoot(std::make_shared<CountingLabel>());
    f.update();
    label->startTimer(1);
    EXPECT_EQ(label->timerCalls, 0);
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 1);
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 1); // one shot
    label->startTimer(3);
    f.pane.tick();
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 1);
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 2);
}

// While the widget is hidden the pane keeps its remaining count (still 2 after five ticks) and
// resumes counting once it is shown again, so two ticks then make one call.
TEST(WidgetTimers, AnInvisibleWidgetsTimerIsNotCountedDown) {
    PaneFixture f;
    auto bar = f.setRoot(std::make_shared<Bar>());
    auto label = std::make_shared<CountingLabel>();
    bar->addChild(label, u"l");
    f.update();
    label->startTimer(2);
    label->setVisible(false);
    f.update();
    for (int i = 0; i < 5; ++i)
        f.pane.tick();
    EXPECT_EQ(label->timerCalls, 0);
    EXPECT_EQ(f.pane.timerCount(*label), 2);
    label->setVisible(true);
    f.update();
    f.pane.tick();
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 1);
}

// Started or stopped while hidden, the new count replaces the one the pane kept.
TEST(WidgetTimers, AHiddenWidgetsNewCountReplacesTheOldOne) {
    // With 0 the timer is stopped and never fires; with 4 it fires on the fourth tick, not the
    // third. Either way the count of 2 kept while hidden is gone.
    for (int ticks : {0, 4}) {
        PaneFixture f;
        auto bar = f.setRoot(std::make_shared<Bar>());
        auto label = std::make_shared<CountingLabel>();
        bar->addChild(label, u"l");
        f.update();
        label->startTimer(2);
        label->setVisible(false);
        f.update();
        label->startTimer(ticks);
        label->setVisible(true);
        f.update();
        for (int i = 0; i < 3; ++i)
            f.pane.tick();
        EXPECT_EQ(label->timerCalls, 0) << ticks;
        f.pane.tick();
        EXPECT_EQ(label->timerCalls, ticks == 4 ? 1 : 0) << ticks;
    }
}

// A timer started before the widget is in a pane is held as a pending count in the widget and
// starts counting down once the widget joins the pane.
TEST(WidgetTimers, ATimerStartedBeforeThePaneWaitsInTheWidget) {
    PaneFixture f;
    auto label = std::make_shared<CountingLabel>();
    label->startTimer(1);
    EXPECT_EQ(label->pendingTimerCount(), 1);
    f.setRoot(label);
    f.update();
    f.pane.tick();
    EXPECT_EQ(label->timerCalls, 1);
}

// Both widgets are due on the same tick and a's call destroys b; the test passes as long as the
// pane never calls b after that, in either order.
TEST(WidgetTimers, AWidgetDestroyedByAnotherTimerCallIsNotCalled) {
    PaneFixture f;
    auto bar = f.setRoot(std::make_shared<Bar>());
    struct Killer : Label {
        std::function<void()> action;
        void onTimer() override { action(); }
    };
    auto a = std::make_shared<Killer>();
    auto b = std::make_shared<CountingLabel>();
    bar->addChild(a, u"a");
    bar->addChild(b, u"b");
    f.update();
    bool bDestroyed = false;
    // removeChild takes b out of the tree and reset drops the test's own reference, so the widget
    // goes away inside the timer call.
    a->action = [&] {
        bar->removeChild(b.get());
        b.reset();
        bDestroyed = true;
    };
    a->startTimer(1);
    b->startTimer(1);
    f.pane.tick(); // whichever order the pane takes them in, nothing calls a dead widget
    EXPECT_TRUE(bDestroyed);
}

// Adding a child that already has a parent moves it and gives it the new name; adding an ancestor
// of the parent, or the parent itself, is ignored.
TEST(WidgetTree, AddingMovesAChildAndRefusesAnAncestor) {
    PaneFixture f;
    auto root = f.setRoot(std::make_shared<Bar>());
    auto a = std::make_shared<Bar>();
    auto b = std::make_shared<Bar>();
    root->addChild(a, u"a");
    root->addChild(b, u"b");
    auto label = std::make_shared<Label>();
    a->addChild(label, u"l");
    b->addChild(label, u"moved");
    EXPECT_TRUE(a->children().empty());
    ASSERT_EQ(b->children().size(), 1u);
    EXPECT_EQ(label->parentWidget(), b.get());
    EXPECT_EQ(label->name(), u"moved");
    // root is b's ancestor and b is itself; both adds are refused, so b keeps its single child and
    // root stays parentless.
    b->addChild(root, u"cycle");
    b->addChild(b, u"self");
    EXPECT_EQ(root->parentWidget(), nullptr);
    EXPECT_EQ(b->children().size(), 1u);
    f.update();
    // After a pass the widget can be found by the name it was given in addChild.
    EXPECT_EQ(f.pane.findById(u"moved"), label.get());
    b->removeChild(label.get());
    // Removing a child detaches it from the pane and drops it from the id lookup at once, without
    // a pass.
    EXPECT_EQ(label->pane(), nullptr);
    EXPECT_EQ(f.pane.findById(u"moved"), nullptr);
}

// state(StateEnabled) is the effective state, which turns off with a disabled parent, while the
// widget's own kEnabled flag stays set.
TEST(WidgetState, EnabledFollowsTheParent) {
    PaneFixture f;
    auto bar = f.setRoot(std::make_shared<Bar>());
    auto label = std::make_shared<Label>();
    bar->addChild(label, u"l");
    f.update();
    EXPECT_TRUE(label->state(StateEnabled));
    bar->setEnabled(false);
    f.update();
    EXPECT_FALSE(label->state(StateEnabled));
    EXPECT_TRUE(label->hasFlag(Widget::kEnabled));
    bar->setEnabled(true);
    f.update();
    EXPECT_TRUE(label->state(StateEnabled));
}

// Each line is type, #name, .class, [attributes], :states, (x,y wxh) and the quoted text, indented
// two spaces per level. Hidden widgets are left out, and the root, given no name, has no #name.
TEST(WidgetTree, DescriptionShowsTheVisibleTree) {
    PaneFixture f({100, 50});
    f.setStyles("Label { width: 30; height: 10; }");
    auto bar = f.setRoot(std::make_shared<Bar>());
    bar->setLayout(Bar::LeftToRight, "Row");
    auto label = std::make_shared<Label>();
    auto hidden = std::make_shared<Label>();
    bar->addChild(label, u"greeting");
    bar->addChild(hidden, u"hidden");
    label->setText(u"Hello", "Big");
    label->setAttribute("step", "S1");
    hidden->setVisible(false);
    f.update();
    EXPECT_EQ(f.pane.describeTree(),
              "Bar .Row :enabled (0,0 100x50)\n"
              "  Label #greeting .Big [step=S1] :enabled (0,0 30x10) \"Hello\"\n");
}

// The global log filter and sink are swapped for the test. Only the first pass, which changed
// something, writes the tree to the VWL.Tree channel.
TEST(WidgetTree, TheTreeChannelWritesTheTreeAfterAPassThatChangedSomething) {
    std::vector<std::string> lines;
    GP::LogFilter saved = GP::logFilter();
    GP::logFilter().setMode(1);
    GP::logFilter().enable("VWL.Tree");
    GP::setLogSink([&](std::string_view channel, const GP::String& message) {
        lines.push_back(std::string(channel) + ":" + GP::toUtf8(message));
    });
    PaneFixture f({100, 50});
    auto bar = f.setRoot(std::make_shared<Bar>());
    f.update();
    f.update(); // nothing changed: nothing written
    // Sink and filter are restored before the check, so a failing expectation does not leave them
    // replaced for later tests.
    GP::setLogSink({});
    GP::logFilter() = saved;
    // The message starts with a newline, so the tree begins on a line of its own after the channel
    // prefix.
    EXPECT_EQ(lines, (std::vector<std::string>{"VWL.Tree:\nBar :enabled (0,0 100x50)\n"}));
}

} // namespace
} // namespace VWL
