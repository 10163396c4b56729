/*
 * Tests conversion between UTF-8 and the 16-bit String, the numbered-placeholder formatter, and
 * printableText, which escapes control characters. Each table row pairs an input with its exact
 * expected output.
 */
#include "gp/src/common/String.h"

#include "gp/src/common/PrintableText.h"

#include <gtest/gtest.h>

namespace {

using GP::String;

struct tUtf8Case {
    const char* name;
    std::string utf8;
    String expected;
};

TEST(StringTest, Utf8DecodesAndReplacesInvalidSequences) {
    // A sequence cut short yields one U+FFFD for all of it, while overlong forms, encoded
    // surrogates and values above U+10FFFF yield one U+FFFD per byte; bytes after any bad sequence
    // decode normally.
    const tUtf8Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9",
         u"\u00E9\u20AC\U0001F3B9"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated sequence keeps what follows", "\xE2\x82z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
        {"embedded zero", std::string("a\0b", 3), String(u"a\0b", 3)},
    };
    for (const tUtf8Case& c : cases)
        EXPECT_EQ(GP::fromUtf8(c.utf8), c.expected) << c.name;
}

TEST(StringTest, Utf16EncodesAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(GP::toUtf8(u"\u00E9\U0001F3B9"), "\xC3\xA9\xF0\x9F\x8E\xB9");
    // An unpaired high or low surrogate becomes the three-byte UTF-8 form of U+FFFD.
    EXPECT_EQ(GP::toUtf8(String(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(GP::toUtf8(String(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(StringTest, RoundTripsEveryScalarValueClass) {
    // The values sit at the UTF-8 length boundaries: U+07FF is the last two-byte value, U+0800 the
    // first three-byte, U+10000 the first four-byte and U+10FFFF the last.
    const String text = u"A\u07FF\u0800\uFFFD\U00010000\U0010FFFF";
    EXPECT_EQ(GP::fromUtf8(GP::toUtf8(text)), text);
}

struct tFormatCase {
    const char16_t* pattern;
    std::vector<String> arguments;
    const char16_t* expected;
};

TEST(StringTest, FormatFillsNumberedPlaceholders) {
    // Placeholders count from 1 and may repeat; one without an argument stays as written, extra
    // arguments are ignored, "%%" becomes "%", and %0%, non-numbers, unclosed percents and numbers
    // too large to hold are left alone.
    const tFormatCase cases[] = {
        {u"%1% / %2%", {u"69", u"13"}, u"69 / 13"},
        {u"%2%-%1%-%2%", {u"a", u"b"}, u"b-a-b"},
        {u"Stylesheet error: %1%:%2% - %3%",
         {u"x.txt", u"4", u"bad"},
         u"Stylesheet error: x.txt:4 - bad"},
        {u"100%% done", {}, u"100% done"},
        {u"%1% of %3%", {u"one"}, u"one of %3%"},
        {u"only %1%", {u"a", u"b", u"c"}, u"only a"},
        {u"%0% %x% % %1", {u"a"}, u"%0% %x% % %1"},
        {u"%1%%2%", {u"a", u"b"}, u"ab"},
        {u"%99999999999999999999%", {u"a"}, u"%99999999999999999999%"},
    };
    for (const tFormatCase& c : cases)
        EXPECT_EQ(GP::formatText(c.pattern, c.arguments), c.expected) << GP::toUtf8(c.pattern);
}

TEST(PrintableTextTest, ControlsAreEscapedAndTheRestKept) {
    const struct {
        std::string text, printed;
    } cases[] = {
        {"a\x1b[31mred", "a\\x1b[31mred"},
        {std::string("cut\0here", 8), "cut\\x00here"},
        {"tab\tbell\x07"
         "del\x7f",
         "tab\\x09bell\\x07"
         "del\\x7f"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\u009b2J"},
        {"\xc3\x9c"
         "1 \xe2\x82\xac \xc2\xa0ok",
         "\xc3\x9c"
         "1 \xe2\x82\xac \xc2\xa0ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GP::printableText(c.text), c.printed) << c.printed;
}

} // namespace
