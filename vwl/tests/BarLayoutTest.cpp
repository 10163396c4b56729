#include "ParserFixture.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/testing/PaneFixture.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::PaneFixture;

// A bar of 200 x 100 at the window's corner with children A (30 x 25) and B
// (40 x 20), each with outer margins 1, 2, 3, 4 (left, top, right, bottom).
struct Row {
    PaneFixture f{{300, 200}};
    std::shared_ptr<Bar> root = f.setRoot(std::make_shared<Bar>());
    std::shared_ptr<Bar> bar = std::make_shared<Bar>();
    std::shared_ptr<Label> a = std::make_shared<Label>();
    std::shared_ptr<Label> b = std::make_shared<Label>();

    Row(int direction, const char* barStyle) {
        f.setStyles(std::string("Bar.test { width: 200; height: 100; spacing: 5; ") + barStyle +
                    " } Label { outer-margin-left: 1; outer-margin-top: 2; outer-margin-right: 3; "
                    "outer-margin-bottom: 4; } Label.a { min-width: 30; min-height: 25; } "
                    "Label.b { min-width: 40; min-height: 20; }");
        root->setLayout(Bar::TopToBottom);
        root->addChild(bar, u"bar");
        bar->setLayout(direction, "test");
        bar->addChild(a, u"A");
        bar->addChild(b, u"B");
        a->setText(u"a", "a");
        b->setText(u"b", "b");
        f.update();
    }
};

TEST(BarLayout, EachDirectionStacksTheChildren) {
    struct Case {
        const char* what;
        int direction;
        const char* barStyle;
        UIA::tRect a, b; // x, y, width, height relative to the content origin
    };
    // Horizontal children are as high as the bar minus margins and outer margins;
    // vertical ones as wide.
    const Case cases[] = {
        {"left to right", Bar::LeftToRight, "", {1, 2, 30, 94}, {1 + 30 + 3 + 5 + 1, 2, 40, 94}},
        {"top to bottom", Bar::TopToBottom, "", {1, 2, 196, 25}, {1, 2 + 25 + 4 + 5 + 2, 196, 20}},
        // From the far edge minus the right margin: A at the right end, B left of it.
        {"right to left",
         Bar::RightToLeft,
         "",
         {200 - 3 - 30, 2, 30, 94},
         {200 - 3 - 30 - 1 - 5 - 3 - 40, 2, 40, 94}},
        {"bottom to top",
         Bar::BottomToTop,
         "",
         {1, 100 - 4 - 25, 196, 25},
         {1, 100 - 4 - 25 - 2 - 5 - 4 - 20, 196, 20}},
        // margin-left is not subtracted from the far edge, so the row moves right by it.
        {"right to left with margin-left",
         Bar::RightToLeft,
         "margin-left: 6;",
         {200 - 3 - 30, 2, 30, 94},
         {200 - 3 - 30 - 1 - 5 - 3 - 40, 2, 40, 94}},
        {"unknown direction places nothing", 2, "", {0, 0, 30, 25}, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        Row row(c.direction, c.barStyle);
        auto rect = [](const Widget& w) {
            return UIA::tRect{w.position().x, w.position().y, w.width(), w.height()};
        };
        EXPECT_EQ(rect(*row.a), c.a) << c.what;
        EXPECT_EQ(rect(*row.b), c.b) << c.what;
    }
}

TEST(BarLayout, RightToLeftShowsTheSecondChildLeftOfTheFirst) {
    Row row(Bar::RightToLeft, "margin-left: 6;");
    EXPECT_LT(row.b->windowRect().right, row.a->windowRect().left);
    // The content origin lies margin-left inside the bar: the whole row is shifted by it.
    EXPECT_EQ(row.a->windowRect().right + 3, row.bar->windowRect().right + 6);
}

TEST(BarLayout, HiddenFloatingAndExcludedChildrenAreSkipped) {
    for (int which = 0; which < 3; ++which) {
        Row row(Bar::LeftToRight, "");
        if (which == 0)
            row.a->setVisible(false);
        else if (which == 1)
            row.a->setFloating(true);
        else
            row.a->setExcluded(true);
        row.a->setPosition(50, 60);
        row.f.update();
        EXPECT_EQ(row.b->position(), (UIA::tPoint{1, 2})) << which;
        EXPECT_EQ(row.a->position(), (UIA::tPoint{50, 60})) << which;
        EXPECT_EQ(row.a->height(), 94) << which; // kept from before, not resized again
    }
}

// A child shown again takes its place in the same pass, and one shown for the
// first time with the outer margins its style gives.
TEST(BarLayout, AShownChildIsCountedInThePassThatShowsIt) {
    for (int direction : {Bar::LeftToRight, Bar::RightToLeft, Bar::TopToBottom}) {
        Row row(direction, "");
        const UIA::tPoint a = row.a->position(), b = row.b->position();
        row.a->setVisible(false);
        row.f.update();
        ASSERT_NE(row.b->position(), b) << direction;
        row.a->setVisible(true);
        row.f.update();
        EXPECT_EQ(row.a->position(), a) << direction;
        EXPECT_EQ(row.b->position(), b) << direction;
    }
    Row row(Bar::LeftToRight, "");
    auto c = std::make_shared<Label>();
    c->setVisible(false);
    row.bar->addChild(c, u"C");
    c->setText(u"c", "a");
    row.f.update();
    c->setVisible(true);
    row.f.update();
    // After A (1 + 30 + 3 + spacing 5) and B (1 + 40 + 3 + 5), at its own outer margins.
    EXPECT_EQ(c->position(), (UIA::tPoint{39 + 49 + 1, 2}));
}

TEST(BarLayout, TheFlexibleChildTakesTheRest) {
    struct Case {
        int barWidth, expected;
    };
    // Used: spacing 5 + outer margins 1 + 3 + B's 40 = 49; A's own outer margins 4.
    const Case cases[] = {{200, 200 - 49 - 4}, {60, 30}}; // negative rest: A's minimum
    for (const Case& c : cases) {
        Row row(Bar::LeftToRight, "");
        row.f.setStyles(std::string("Bar.test { width: ") + std::to_string(c.barWidth) +
                        "; height: 100; spacing: 5; } Label { outer-margin-left: 1; "
                        "outer-margin-top: 2; outer-margin-right: 3; outer-margin-bottom: 4; } "
                        "Label.a { min-width: 30; } Label.b { min-width: 40; }");
        row.bar->setFlexibleIndex(0);
        row.f.update();
        EXPECT_EQ(row.a->width(), c.expected) << c.barWidth;
    }
}

TEST(BarLayout, AutoBreadthFollowsTheChildren) {
    PaneFixture f({300, 200});
    f.setStyles("Label.a { height: 12; width: 10; outer-margin-top: 2; outer-margin-bottom: 1; } "
                "Label.b { height: 30; width: 10; } Bar.row { margin: 4; }");
    auto root = f.setRoot(std::make_shared<Bar>());
    root->setLayout(Bar::TopToBottom);
    auto row = std::make_shared<Bar>();
    root->addChild(row, u"row");
    row->setLayout(Bar::LeftToRight, "row");
    row->setAutoBreadth();
    auto a = std::make_shared<Label>();
    row->addChild(a, u"a");
    a->setText(u"a", "a");
    f.update();
    EXPECT_EQ(row->height(), 4 + 4 + 12 + 2 + 1);
    auto b = std::make_shared<Label>();
    row->addChild(b, u"b");
    b->setText(u"b", "b");
    f.update();
    EXPECT_EQ(row->height(), 4 + 4 + 30);
    EXPECT_EQ(row->width(), 300); // the length stays the parent's
}

TEST(BarLayout, AutomaticLengthIgnoresTheLength) {
    Bar bar;
    bar.setLayout(Bar::LeftToRight);
    bar.setAutomaticLength(true);
    bar.setWidth(100);
    bar.setHeight(50);
    EXPECT_EQ(bar.size(), (UIA::tSize{18, 50})); // 18: the minimum a style class gives
}

TEST(BarLayout, ContradictionsAreReportedWithTheirExactTexts) {
    TestSupport::LogCapture log;
    PaneFixture f;
    f.setStyles("Bar#row {\n height: 30;\n width: 40; }");
    auto root = f.setRoot(std::make_shared<Bar>());
    auto row = std::make_shared<Bar>();
    root->addChild(row, u"row");
    row->setLayout(Bar::LeftToRight);
    row->setAutoBreadth();
    row->setAutomaticLength(true);
    row->setFlexibleIndex(0);
    f.update();
    const std::vector<std::string> expected = {
        "Layout contradiction - height of Bar row is given at line (StyleParser2::processString):1 "
        "of the stylesheet but also "
        "computed automatically by styleBreadthXXX!!!",
        " Layout contradiction - Bar row has a flexible element, but is also computed "
        "automatically by styleLengthXXX!!!",
        "Layout contradiction - width of Bar row is given at line (StyleParser2::processString):1 "
        "of the stylesheet but also "
        "computed automatically by styleLengthXXX!!!",
    };
    EXPECT_EQ(log.messages, expected);
    // Reported on every style application; the layout still runs the breadth computer.
    log.messages.clear();
    row->setAttribute("again", "yes");
    f.update();
    EXPECT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(row->height(), 30);
}

} // namespace
} // namespace VWL
