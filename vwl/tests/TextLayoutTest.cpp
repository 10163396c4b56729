/*
 * Tests TextLayout with the built-in 12-point font. It measures text, places one line in an area
 * by alignment codes, and draws into a bitmap whose changed pixels give the ink bounds and
 * colours. Other checks cover shortening with a trailing ellipsis, UTF-16 decoding and surrogate
 * pairs, zero-width control characters, kerning, and the bold and underline style bits. Every test
 * depends on the fixture's font, which SetUp asserts was loaded.
 */
#include "vwl/src/gfx/TextLayout.h"

#include "PaintFixture.h"
#include "vwl/src/gfx/Canvas.h"
#include "vwl/src/gfx/GlyphCache.h"

#include <gtest/gtest.h>

namespace VWL {
namespace {

using TestSupport::tBitmap;

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font) << "the built-in font"; }
    std::shared_ptr<Font> font = TestSupport::builtInFont("raldo.ttf", 12);
};

TEST_F(TextLayoutTest, AlignmentCodesPlaceTheLineAndItsInkInTheArea) {
    // The area is 180 wide and 40 high. A centred line starts at 10 + (180 - w) / 2; for example,
    // w = 60 gives 70.
    const GP::String text = u"Hg Wave";
    const UIA::tRect area{10, 5, 190, 45};
    const int w = TextLayout::width(text, *font);
    const int h = TextLayout::lineHeight(*font);
    ASSERT_GT(w, 30);
    ASSERT_GE(h, 12);
    struct {
        int horizontal, vertical;
        int left, top;
    } cases[] = {
        {Canvas::kLeft, Canvas::kTop, 10, 5},
        {Canvas::kHorizontalCenter, Canvas::kTop, 10 + (180 - w) / 2, 5},
        {Canvas::kRight, Canvas::kTop, 190 - w, 5},
        {Canvas::kLeft, Canvas::kVerticalCenter, 10, 5 + (40 - h) / 2},
        {Canvas::kRight, Canvas::kBottom, 190 - w, 45 - h},
        {Canvas::kHorizontalCenter, Canvas::kBottom, 10 + (180 - w) / 2, 45 - h},
        {12345, 4096, 10, 5}, // unknown codes place like left and top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical);
        const UIA::tRect box = TextLayout::placement(text, *font, area, c.horizontal, c.vertical);
        EXPECT_EQ(box, (UIA::tRect{c.left, c.top, c.left + w, c.top + h}));

        // Draws onto a blank bitmap, so changedBounds against 0 is exactly the ink.
        tBitmap b(200, 50);
        TextLayout::draw(b.view(), b.constView().bounds(), text, *font, 0xff000000, area,
                         c.horizontal, c.vertical);
        const UIA::tRect ink = TestSupport::changedBounds(b.constView(), 0);
        // The ink starts and ends within a pixel or two of the line box and stays inside it.
        EXPECT_GE(ink.left, box.left);
        EXPECT_LE(ink.left, box.left + 2);
        EXPECT_LE(ink.right, box.right);
        EXPECT_GE(ink.right, box.right - 2);
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.bottom, box.bottom);
        // "H" reaches cap height and "g" descends, so together they span more than half the line.
        EXPECT_GT(ink.height(), h / 2) << "capitals and a descender";
    }
}

TEST_F(TextLayoutTest, GlyphsAreAntiAliasedInTheTextColour) {
    tBitmap b(60, 20);
    TextLayout::draw(b.view(), b.constView().bounds(), u"Sow", *font, 0xff336699, {0, 0, 60, 20},
                     Canvas::kLeft, Canvas::kTop);
    // Pixels with an alpha of at least 192 count as strong and the rest as faint.
    int strong = 0, faint = 0;
    for (std::uint32_t p : b.pixels) {
        if (p == 0)
            continue;
        EXPECT_EQ(p & 0xffffff, 0x336699u) << "over nothing the colour itself, only less opaque";
        (p >> 24 >= 192 ? strong : faint)++;
    }
    EXPECT_GT(strong, 5);
    EXPECT_GT(faint, 5) << "anti-aliased edges";

    // A translucent colour scales the coverage.
    tBitmap half(60, 20);
    TextLayout::draw(half.view(), half.constView().bounds(), u"Sow", *font, 0x80336699,
                     {0, 0, 60, 20}, Canvas::kLeft, Canvas::kTop);
    // Half opacity (0x80) scales each pixel's coverage by 128/255. For example, a full alpha of
    // 255 expects 128, and 100 expects 50, each within 1.
    for (std::size_t i = 0; i < b.pixels.size(); ++i)
        EXPECT_NEAR(int(half.pixels[i] >> 24), int(b.pixels[i] >> 24) * 128 / 255, 1);
}

TEST_F(TextLayoutTest, DrawingIsCutByTheAreaAndTheClip) {
    const GP::String text = u"A line far too long for the little area it is given";
    tBitmap b(100, 30);
    // The line is centred in a 30-wide area and runs far past it. The ink must stay between 20 and
    // 50 yet fill most of that width.
    TextLayout::draw(b.view(), b.constView().bounds(), text, *font, 0xff000000, {20, 0, 50, 30},
                     Canvas::kHorizontalCenter, Canvas::kVerticalCenter);
    const UIA::tRect ink = TestSupport::changedBounds(b.constView(), 0);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 50);
    EXPECT_GT(ink.width(), 25) << "the middle of the line fills the area";

    tBitmap c(100, 30);
    // Here the clip is only 14 high while the area is 30. Ink is cut at 14 but is not lost
    // entirely.
    TextLayout::draw(c.view(), {0, 0, 100, 14}, text, *font, 0xff000000, {0, 0, 100, 30},
                     Canvas::kLeft, Canvas::kVerticalCenter);
    EXPECT_LE(TestSupport::changedBounds(c.constView(), 0).bottom, 14);
    EXPECT_FALSE(TestSupport::changedBounds(c.constView(), 0).isEmpty());
}

TEST_F(TextLayoutTest, TheShortenerEndsWithTheEllipsisAndFits) {
    const GP::String text = u"An error occurred while updating your TARN SERIES Keyboard";
    const int full = TextLayout::width(text, *font);
    ASSERT_TRUE(font->glyphs().hasCharacter(0x2026));
    // The widths cover fitting text, the exact width, one pixel less, and progressively tighter
    // fits.
    for (int width : {full + 10, full, full - 1, 200, 61, 30, 12}) {
        SCOPED_TRACE(width);
        const GP::String shortened = TextLayout::shorten(text, *font, width);
        EXPECT_LE(TextLayout::width(shortened, *font), width);
        if (width >= full) {
            EXPECT_EQ(shortened, text);
            continue;
        }
        ASSERT_FALSE(shortened.empty());
        EXPECT_EQ(shortened.back(), u'\u2026');
        if (shortened.size() >= 2) {
            EXPECT_NE(shortened[shortened.size() - 2], u' ') << "no blank before the ellipsis";
        }
        const std::size_t kept = shortened.size() - 1;
        EXPECT_EQ(text.compare(0, kept, shortened, 0, kept), 0) << "the start of the text";
        // One more character of the text would not have fitted.
        GP::String longer = text.substr(0, kept + 1);
        // A blank before the ellipsis is never kept, so the next longer candidate extends past any
        // blanks.
        while (longer.back() == u' ')
            longer = text.substr(0, longer.size() + 1);
        EXPECT_GT(TextLayout::width(longer + u'\u2026', *font), width);
    }
    // When the width equals the ellipsis alone, only the ellipsis is returned. One pixel less
    // returns nothing at all.
    const int ellipsis = TextLayout::width(u"\u2026", *font);
    EXPECT_EQ(TextLayout::shorten(text, *font, ellipsis), u"\u2026");
    EXPECT_EQ(TextLayout::shorten(text, *font, ellipsis - 1), u"") << "not even the ellipsis fits";
    EXPECT_EQ(TextLayout::shorten(u"", *font, 0), u"");
}

TEST_F(TextLayoutTest, SurrogatePairsAreOneCharacterAndAreNeverSplit) {
    struct {
        GP::String text;
        std::vector<char32_t> characters;
    } cases[] = {
        {u"A\u00e9", {U'A', 0xe9}},
        {u"\U0001F600x", {0x1F600, U'x'}},
        {GP::String(1, char16_t(0xd83d)) + u"x", {0xfffd, U'x'}}, // lone high half
        {GP::String(1, char16_t(0xde00)) + u"x", {0xfffd, U'x'}}, // lone low half
        {u"x" + GP::String(1, char16_t(0xd83d)), {U'x', 0xfffd}}, // high half at the end
    };
    for (const auto& c : cases) {
        // nextCharacter returns one code point and advances i by one or two code units. A lone
        // surrogate half decodes to U+FFFD.
        std::vector<char32_t> decoded;
        for (std::size_t i = 0; i < c.text.size();)
            decoded.push_back(TextLayout::nextCharacter(c.text, i));
        EXPECT_EQ(decoded, c.characters);
    }

    // Four characters, each stored as a two-unit surrogate pair.
    const GP::String pairs = u"\U0001D11E\U0001D11E\U0001D11E\U0001D11E";
    const int full = TextLayout::width(pairs, *font);
    ASSERT_GT(full, 0) << "the font's missing glyph takes room";
    for (int width = 0; width < full; ++width) {
        // Every fitting length is even, so a pair is never split. The shortened text, less its
        // ellipsis, is also even.
        EXPECT_EQ(TextLayout::fittingLength(pairs, *font, width) % 2, 0u) << width;
        const GP::String shortened = TextLayout::shorten(pairs, *font, width);
        EXPECT_EQ((shortened.size() - (shortened.empty() ? 0 : 1)) % 2, 0u) << width;
    }
    EXPECT_EQ(TextLayout::fittingLength(pairs, *font, full), pairs.size());
    // Four pairs measure exactly four times one pair, so nothing is added or taken away between
    // these characters.
    EXPECT_EQ(TextLayout::width(pairs, *font), 4 * TextLayout::width(pairs.substr(0, 2), *font));
}

TEST_F(TextLayoutTest, ControlCharactersTakeNoRoomAndKerningPullsPairsTogether) {
    // Tab and newline add no width.
    EXPECT_EQ(TextLayout::width(u"ab\tc\n", *font), TextLayout::width(u"abc", *font));
    // Kerning changes the pen, not the glyphs: the pair is narrower than its parts.
    EXPECT_LT(TextLayout::width(u"To", *font),
              TextLayout::width(u"T", *font) + TextLayout::width(u"o", *font));
}

TEST_F(TextLayoutTest, StyleBitsEmboldenAndUnderline) {
    // The same font file and size, loaded with the style bits set.
    auto bold = TestSupport::builtInFont("raldo.ttf", 12, tFontDescription::Bold);
    auto underlined = TestSupport::builtInFont("raldo.ttf", 12, tFontDescription::Underline);
    ASSERT_TRUE(bold && underlined);
    EXPECT_GT(TextLayout::width(u"Bold text", *bold), TextLayout::width(u"Bold text", *font));

    auto inkOf = [](const Font& f) {
        tBitmap b(80, 20);
        TextLayout::draw(b.view(), b.constView().bounds(), u"ace", f, 0xff000000, {0, 0, 80, 20},
                         Canvas::kLeft, Canvas::kTop);
        return TestSupport::changedBounds(b.constView(), 0);
    };
    const UIA::tRect plain = inkOf(*font);
    const UIA::tRect line = inkOf(*underlined);
    // The letters of "ace" have no descenders, so only the underline can reach lower. It still
    // stays within the plain font's line height.
    EXPECT_GT(line.bottom, plain.bottom) << "the underline sits below letters without descenders";
    EXPECT_LE(line.bottom, TextLayout::lineHeight(*font));
}

} // namespace
} // namespace VWL
