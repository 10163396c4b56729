/*
 * Checks that a multi-line label wraps its text to the window width in a monospaced test font,
 * wraps again when the width changes, can size its height to its lines up to a style maximum, and
 * that an auto-sized single-line label fits its text up to a maximum. Wrapped compiles a style,
 * measures one character, makes a pane that many characters wide and puts the label in it as root.
 * Its wrap() then sets the text, runs an update and returns the lines as UTF-8, so each case is
 * just a width, a text and the expected lines.
 */
#include "vwl/src/gfx/TextLayout.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineLabel.h"
#include "vwl/testing/PaneFixture.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::PaneFixture;

// A multi-line label as wide as the window, in the monospaced test font.
struct Wrapped {
    // Declared before the fixture, so it is destroyed after it; the compiled styles and fonts the
    // pane uses come from here.
    ManagerContainer resources;
    std::unique_ptr<PaneFixture> f;
    std::shared_ptr<MultilineLabel> label = std::make_shared<MultilineLabel>();
    // Pixel width of one character; in a monospaced font every character is this wide.
    int advance = 0;

    // `width` in characters, plus `extra` pixels.
    Wrapped(int width, int extra = 0, const char* more = "") {
        auto styles = TestSupport::compileStyles(
            std::string("MultilineLabel { font-resid: 1; font-size: 10; line-spacing: 3; ") + more +
                " }",
            &resources);
        tFontDescription mono;
        mono.resourceId = 1;
        mono.size = 10;
        // The description matches the style's font-resid and font-size, so this is the width the
        // label itself measures.
        advance = TextLayout::width(u"x", *resources.font(mono));
        // A width of 4 with 2 extra pixels gives 4 * advance + 2.
        f = std::make_unique<PaneFixture>(UIA::tSize{width * advance + extra, 100});
        f->pane.setStyleSet(styles);
        f->setRoot(label);
        f->update();
    }
    // Lines are read only after an update, which lays the label out again with the new text.
    std::vector<std::string> wrap(const GP::String& text) {
        label->setText(text);
        f->update();
        std::vector<std::string> out;
        for (const GP::String& line : label->lines())
            out.push_back(GP::toUtf8(line));
        return out;
    }
};

using Lines = std::vector<std::string>;

TEST(MultilineText, Wraps) {
    struct Case {
        const char* what;
        int width;
        int extra;
        const char16_t* text;
        Lines lines;
    };
    // With 6 characters of room, "aaaa bbbb" breaks after the blank: "aaaa " is 5 characters and
    // fits, so "bbbb" starts the next line. In the first surrogate case, "abc" fills 3 characters
    // and the 2 spare pixels cannot hold the emoji, so both of its UTF-16 units move to the next
    // line together.
    const Case cases[] = {
        {"after a blank, which stays on the line", 6, 0, u"aaaa bbbb", {"aaaa ", "bbbb"}},
        {"a word wider than the line is cut", 4, 0, u"abcdefghij", {"abcd", "efgh", "ij"}},
        {"after a hyphen", 4, 0, u"ab-cdef", {"ab-", "cdef"}},
        {"after a tab", 4, 0, u"ab\tcdef", {"ab\t", "cdef"}},
        {"a line feed ends a line", 10, 0, u"ab\ncd\n\nef", {"ab", "cd", "", "ef"}},
        {"the text fits", 10, 0, u"short", {"short"}},
        // One character and a little room: the pair must not be split.
        {"a surrogate pair at the edge", 3, 2, u"abc\U0001F600d", {"abc", "\U0001F600d"}},
        {"a surrogate pair that fits", 4, 0, u"abc\U0001F600d", {"abc\U0001F600", "d"}},
        // A break character that starts a line is no break point.
        {"a blank at the start of a line", 4, 0, u"x\n bcdefg", {"x", " bcd", "efg"}},
        {"a hyphen at the start of a line", 4, 0, u"x\n-bcdefg", {"x", "-bcd", "efg"}},
    };
    for (const Case& c : cases) {
        Wrapped w(c.width, c.extra);
        EXPECT_EQ(w.wrap(c.text), c.lines) << c.what;
        // The last line start equals the text's UTF-16 length, so the line starts cover the whole
        // text, line feeds included.
        EXPECT_EQ(w.label->lineStarts().back(), std::u16string(c.text).size()) << c.what;
    }
}

TEST(MultilineText, RewrapsWhenTheWidthChanges) {
    Wrapped w(10);
    EXPECT_EQ(w.wrap(u"aaaa bbbb"), (Lines{"aaaa bbbb"}));
    // The text is not set again here: narrowing to 5 characters and updating alone must split the
    // 9 characters into two lines.
    w.f->pane.setClientSize({5 * w.advance, 100});
    w.f->update();
    EXPECT_EQ(w.label->lines().size(), 2u);
}

TEST(MultilineText, HeightFollowsTheTextWhenSwitchedOn) {
    Wrapped w(4);
    tFontDescription mono;
    mono.resourceId = 1;
    mono.size = 10;
    const int lineHeight = TextLayout::lineHeight(*w.resources.font(mono));
    w.wrap(u"abcdefghij");
    EXPECT_EQ(w.label->height(), 100); // off: the height stays the window's
    w.label->setFloating(true);        // so that the window no longer sizes it
    w.label->setHeightFollowsText(true);
    w.f->update();
    // "abcdefghij" at 4 characters per line gives 3 lines, each one line height plus the style's
    // line-spacing of 3.
    EXPECT_EQ(w.label->height(), 3 * (lineHeight + 3));

    Wrapped capped(4, 0, "max-height: 20;");
    capped.label->setFloating(true);
    capped.label->setHeightFollowsText(true);
    capped.wrap(u"abcdefghij");
    // The same three lines would need more height, but the style's max-height of 20 caps it.
    EXPECT_EQ(capped.label->height(), 20);
}

TEST(TextPanel, AutoSizeFitsTheTextCappedByTheMaximum) {
    ManagerContainer resources;
    tFontDescription mono;
    mono.resourceId = 1;
    mono.size = 10;
    const auto font = resources.font(mono);
    const int advance = TextLayout::width(u"x", *font);
    struct Case {
        const char* style;
        const char16_t* text;
        UIA::tSize size;
    };
    const Case cases[] = {
        {"", u"abcd", {4 * advance, TextLayout::lineHeight(*font)}},
        {"max-width: 25; max-height: 5;", u"abcdefghij", {25, 5}},
    };
    for (const Case& c : cases) {
        PaneFixture f;
        // min-width and min-height of 0 leave only the text and any maximum to decide the size.
        f.pane.setStyleSet(TestSupport::compileStyles(
            std::string("Label { font-resid: 1; font-size: 10; min-width: 0; min-height: 0; ") +
                c.style + " }",
            &resources));
        auto bar = f.setRoot(std::make_shared<Bar>());
        auto label = std::make_shared<Label>();
        bar->addChild(label, u"l");
        label->setFloating(true);
        label->setAutoSize(true);
        label->setText(u"x", "c");
        f.update();
        label->setText(c.text);
        f.update();
        // First case: 4 characters on one line give 4 * advance by one line height. Second case:
        // 10 characters would be wider and taller than 25 by 5, so both maxima apply.
        EXPECT_EQ(label->size(), c.size) << c.style;
    }
}

} // namespace
} // namespace VWL
