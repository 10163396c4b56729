/*
 * Feeds StyleParser2 strings, byte buffers and temporary files, then checks what it kept: values
 * as valueText prints them, error messages with their line numbers and order, which rules survive
 * recovery, and how line ends and comments are counted. Selector text and relations, byte order
 * marks and @import handling are covered too. Import tests run in a per-test temporary directory
 * from the StyleParserImport fixture, covering relative paths, repeats reached by different names,
 * links, and the per-load limits on files and bytes. The last test parses the shipped updater
 * stylesheet and spot-checks its constants and a few declarations.
 */
#include "ParserFixture.h"
#include "vwl/src/style/StyleDump.h"
#include "vwl/src/style/StyleParser2.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace VWL {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::errorMessages;
using TestSupport::LogCapture;

// Parses "A { TEXT }" and returns the first declaration's value as the tool prints it.
std::string valueOf(const std::string& declaration, std::vector<std::string>* errors = nullptr) {
    // A fresh parser per call, so no constant or error leaks between cases; the @define prefix
    // gives every case a $k to refer to.
    StyleParser2 parser;
    parser.processString("@define $k rgb(1, 2, 3);\nA { " + declaration);
    if (errors)
        *errors = errorMessages(parser);
    // Guards the index when parsing kept no rule or no declaration, and returns a marker text the
    // cases can compare against.
    if (parser.styles().empty() || parser.styles()[0].declarations.empty())
        return "(no declaration)";
    return valueText(parser.styles()[0].declarations[0].value);
}

struct tValueCase {
    const char* text;
    const char* value;
};

// Worked readings: rgb keeps only the low byte of a component, so 300 (0x12C) shows as 2C.
// 99999999999 does not fit an int, so it comes back through a float as 9.9999998e+10. A bare word
// that is not true or false, such as no, stays a string.
TEST(StyleParserValues, ReadsEveryKindOfValue) {
    const tValueCase cases[] = {
        {"width: 628px; }", "628 px"},
        {"spacing: 7}", "7 none"},
        {"spacing: 7\n}", "7 none"},
        {"height: 1.5px; }", "1.5 px"},
        {"margin-left: -1px; }", "-1 px"},
        {"outer-margin-top: -2 }", "-2 none"},
        {"w: 50 %; }", "50 %"},
        {"w: 1e2; }", "100 none"},
        {"w: 99999999999px; }", "9.9999998e+10 px"}, // too large for an integer: read as a float
        {"c: #FFF; }", "#FF000FFF color"},
        {"c: #12345678; }", "#FF345678 color"},
        {"c: rgb(300, 0, 0); }", "#FF2C0000 color"},
        {"c: RGB( 1, 2, 3 ); }", "#FF010203 color"},
        {"c: rgba (0,0,0,128); }", "#80000000 color"},
        {"c: rgba( 16, 35, 49, 230 ); }", "#E6102331 color"},
        {"c: $k; }", "#FF010203 color"},
        {"i: url ( \"Bg_Overlay_FU.png\" ); }", "\"Bg_Overlay_FU.png\" url"},
        {"i: URL('it''s'); }", "- none"}, // no escapes: the text ends at the second quote
        {"i: url(\"caf\xC3\xA9.png\"); }", "\"caf\xC3\xA9.png\" url"},
        {"b: true; }", "true bool"},
        {"b: false }", "false bool"},
        {"c: no; }", "\"no\" string"},
        {"a: center; }", "\"center\" string"},
    };
    // valueOf builds a new parser each time; the streamed text names the failing input.
    for (const tValueCase& c : cases)
        EXPECT_EQ(valueOf(c.text), c.value) << c.text;
}

struct tErrorCase {
    const char* text;
    std::vector<std::string> messages;
};

// Each case lists every message expected, in order; comparing the whole vector also fails on an
// extra message, so the cases pin down where recovery resumes.
TEST(StyleParserErrors, ReportsEachMistakeWithItsLineAndGoesOn) {
    const tErrorCase cases[] = {
        {"A { c: rgb(1, 2); }", {"PARSER ERROR at line 1: invalid color declaration"}},
        {"A { c: rgba(1, 2, 3); }", {"PARSER ERROR at line 1: invalid color declaration"}},
        {"A { w: Info; }", {"PARSER ERROR at line 1: Expecting } or ;"}},
        {"A { w: nano; }", {"PARSER ERROR at line 1: Expecting } or ;"}},
        {"A { m: rgbMode; }", {"PARSER ERROR at line 1: Expecting ("}},
        {"A { m: urlish; }", {"PARSER ERROR at line 1: Expecting ("}},
        {"A { i: url(x); }", {"PARSER ERROR at line 1: Expecting string"}},
        {"A { i: url(\"x\nB { }", {"PARSER ERROR at line 1: Expecting \""}},
        {"A { w 1; }", {"PARSER ERROR at line 1: Expecting :"}},
        {"A { w: ; }", {"PARSER ERROR at line 1: Expecting sequence"}},
        {"A { c: #; }", {"PARSER ERROR at line 1: Expecting unsigned-integer"}},
        {"A { w: 1;", {"PARSER ERROR at line 1: Expecting } or ;"}},
        {"A\nB }", {"PARSER ERROR at line 2: Expecting selector relation operator or {"}},
        {".Foo { }\nA { w: 1; }",
         {"PARSER ERROR at line 1: Expecting statement, whitespace or eoi"}},
        {"A[x=] { w: 1; }", {"PARSER ERROR at line 1: Expecting Identifier"}},
        {"A[x] { w: 1; }", {"PARSER ERROR at line 1: Expecting keyword"}},
        {"A[=x] { w: 1; }", {"PARSER ERROR at line 1: Expecting attribute declaration"}},
        // A broken selector counts as read up to its line end; the "{" is then missing.
        {"A:! { w: 1; }",
         {"PARSER ERROR at line 1: Expecting Identifier",
          "PARSER ERROR at line 1: Expecting selector relation operator or {"}},
        {"A<> { w: 1; }",
         {"PARSER ERROR at line 1: Expecting Identifier",
          "PARSER ERROR at line 1: Expecting selector relation operator or {"}},
        {"A { w: $; }", {"PARSER ERROR at line 1: Expecting Identifier"}},
        {"A { w: $nope; }", {"PARSER ERROR at line 1: use of undefined constant nope"}},
        {"@define $a 1;\n@define $a 2;\n", {"PARSER ERROR at line 2: constant already defined"}},
        {"@define a 1;\n", {"PARSER ERROR at line 1: Expecting unnamed-rule"}},
        {"@define $a 1\nA { w: 1; }", {"PARSER ERROR at line 2: Expecting ;"}},
        {"@import 'x.css'\n",
         {"PARSER ERROR at line 1: Failed to import stylesheet x.css",
          "PARSER ERROR at line 2: Expecting ;"}},
        // The colour's components read past the line end before ")" failed; the
        // recovery steps over that "\r\n" again without counting it twice.
        {"A { c: rgb(1,\r\n); }\r\n.Foo { }",
         {"PARSER ERROR at line 2: Expecting )",
          "PARSER ERROR at line 3: Expecting statement, whitespace or eoi"}},
        // The comment's line ends were counted while it was tried.
        {"/* never closed\nA { w: 1; }",
         {"PARSER ERROR at line 2: Expecting statement, whitespace or eoi"}},
    };
    // A fresh parser per case, so its error list holds only that case's messages.
    for (const tErrorCase& c : cases) {
        StyleParser2 parser;
        parser.processString(c.text);
        EXPECT_EQ(errorMessages(parser), c.messages) << c.text;
    }
}

TEST(StyleParserErrors, GoesToTheLogListenersWithPathAndLine) {
    LogCapture log;
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString("\n\nA { c: rgb(1); }"));
    EXPECT_THAT(log.messages,
                ElementsAre("Stylesheet error: (StyleParser2::processString):3 - PARSER ERROR at "
                            "line 3: invalid color declaration"));
    // Path and line are also kept as separate fields beside the message, which holds the PARSER
    // ERROR text.
    ASSERT_EQ(parser.errors().size(), 1u);
    EXPECT_EQ(parser.errors()[0].path, "(StyleParser2::processString)");
    EXPECT_EQ(parser.errors()[0].line, 3);
}

TEST(StyleParserErrors, RecoveryKeepsWhatCanBeKept) {
    StyleParser2 parser;
    // A broken declaration enters its rule without a value; a broken selector
    // line is skipped; a broken rule is dropped and the next one is read.
    parser.processString("A { w: 1; h 2 }\n"
                         ".Foo { x: 1; }\n"
                         "B { w: Info; }\n"
                         "C[ x= ] { w: 3; }\n"
                         "D { w: 4; }\n");
    std::vector<std::string> rules;
    for (const tStyle& s : parser.styles()) {
        std::string text =
            selectorText(s.selectors[0]) + " @" + std::to_string(s.selectors[0].line) + " {";
        for (const tDeclaration& d : s.declarations)
            text += " " + d.name.str() + "=" + valueText(d.value);
        rules.push_back(text + " }");
    }
    // A keeps w=1 and gains h with no value (printed as -); .Foo and B are gone; C[x=] survives
    // with its declaration although its selector reported a missing Identifier. The selector lines
    // come out as 1, 4 and 5.
    EXPECT_THAT(rules, ElementsAre("A @1 { w=1 none h=- none }", "C[x=] @4 { w=3 none }",
                                   "D @5 { w=4 none }"));
    EXPECT_THAT(errorMessages(parser),
                ElementsAre("PARSER ERROR at line 1: Expecting :",
                            "PARSER ERROR at line 2: Expecting statement, whitespace or eoi",
                            "PARSER ERROR at line 3: Expecting } or ;",
                            "PARSER ERROR at line 4: Expecting Identifier"));
}

TEST(StyleParserLines, CountsEveryLineEndOnceAndStartsRulesAtTheirSelector) {
    StyleParser2 parser;
    parser.processString("/* two\r\nlines */\r\n"
                         "// comment\r"
                         "A // after a selector\n"
                         "{\r\n"
                         "  w: 1; /* one\n more */\n"
                         "}\n"
                         "\n"
                         "B,\nC { w: Info; }\n");
    // Only A survives; the B,C rule is dropped because its one declaration fails.
    ASSERT_EQ(parser.styles().size(), 1u);
    EXPECT_EQ(parser.styles()[0].selectors[0].line, 4);
    EXPECT_THAT(errorMessages(parser), ElementsAre("PARSER ERROR at line 11: Expecting } or ;"));
}

// selectorText prints a normalised form: spaces around < > [ ] and :: go away, and a newline
// between simple selectors becomes one space. "* .x" yields no rule at all.
TEST(StyleParserSelectors, BuildsSimpleSelectorsStatesAndRelations) {
    const std::pair<const char*, const char*> cases[] = {
        {"Button#A:selected:down", "Button#A:selected:down"},
        {"Button#A:!enabled", "Button#A:!enabled"},
        {"A::B", "A::B"},
        {"A :: B", "A::B"},
        {"A B", "A B"},
        {"A\n  B", "A B"},
        {"* .x", "(no rule)"},
        {"tree< Bar >.Design::Bar#widgets Button#collapser[ state=empty ]:over",
         "tree<Bar>.Design::Bar#widgets Button#collapser[state=empty]:over"},
        {"Bar#x[a^=S1][b$=x1][c*=x][d!=y]", "Bar#x[a^=S1][b$=x1][c*=x][d!=y]"},
    };
    for (const auto& [text, expected] : cases) {
        StyleParser2 parser;
        parser.processString(std::string(text) + " { w: 1; }");
        std::string got =
            parser.styles().empty() ? "(no rule)" : selectorText(parser.styles()[0].selectors[0]);
        EXPECT_EQ(got, expected) << text;
    }
    // With "::", C, the simple selector to its right, gets directParent; B, which has no relation
    // before it, does not.
    StyleParser2 parser;
    parser.processString("A , B::C { w: 1; }");
    ASSERT_EQ(parser.styles().size(), 1u);
    const auto& selectors = parser.styles()[0].selectors;
    ASSERT_EQ(selectors.size(), 2u);
    EXPECT_FALSE(selectors[1].simple[0].directParent);
    EXPECT_TRUE(selectors[1].simple[1].directParent);
    ASSERT_EQ(parser.styles()[0].declarations.size(), 1u);
    // A was written without states, so its state list stays empty.
    EXPECT_FALSE(parser.styles()[0].selectors[0].simple[0].states.size());
}

// Neither an empty body nor a lone ; adds a style or an error, and processString still succeeds.
TEST(StyleParserSelectors, ARuleWithoutDeclarationsAddsNothing) {
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString("A { }\nB { ; }\n"));
    EXPECT_THAT(parser.styles(), IsEmpty());
    EXPECT_THAT(parser.errors(), IsEmpty());
}

TEST(StyleParserEncoding, DetectsByteOrderMarks) {
    // A mark is only looked for in buffers of at least 4 bytes, so a bare 3-byte UTF-8 mark gives
    // NoMark. FF FE followed by two zero bytes reads as UTF-32 LE, while FF FE followed by A and a
    // zero reads as UTF-16 LE.
    const std::pair<std::string, StyleParser2::eEncoding> cases[] = {
        {std::string("\xEF\xBB\xBF A", 5), StyleParser2::Utf8},
        {std::string("\xFE\xFF\0A", 4), StyleParser2::Utf16BE},
        {std::string("\xFF\xFE"
                     "A\0",
                     4),
         StyleParser2::Utf16LE},
        {std::string("\0\0\xFE\xFF", 4), StyleParser2::Utf32BE},
        {std::string("\xFF\xFE\0\0", 4), StyleParser2::Utf32LE},
        {std::string("\xEF\xBB\xBF", 3), StyleParser2::NoMark}, // shorter than 4 bytes
        {"A { }", StyleParser2::NoMark},
    };
    for (const auto& [bytes, encoding] : cases)
        EXPECT_EQ(StyleParser2::detectEncoding(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               bytes.size()),
                  encoding);
}

TEST(StyleParserEncoding, ParsesUtf8AfterItsMarkAndRejectsTheOthers) {
    StyleParser2 utf8;
    std::string text = "\xEF\xBB\xBF"
                       "A { w: 1; }";
    // parseBuffer steps over the UTF-8 mark and parses the rest as ordinary text.
    EXPECT_TRUE(utf8.parseBuffer(text.data(), text.size(), "u.txt"));
    EXPECT_EQ(utf8.styles().size(), 1u);
    EXPECT_THAT(utf8.errors(), IsEmpty());

    LogCapture log;
    StyleParser2 utf16;
    std::string wide("\xFE\xFF\0A\0 ", 6);
    EXPECT_FALSE(utf16.parseBuffer(wide.data(), wide.size(), "w.txt"));
    EXPECT_THAT(errorMessages(utf16), ElementsAre("Unsupported buffer encoding"));
    EXPECT_THAT(log.messages,
                ElementsAre("Stylesheet error: w.txt:0 - Unsupported buffer encoding"));
}

class StyleParserImport : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the directory by random seed and test name keeps each test's files apart; sub
        // exists for the tests that import from it.
        dir_ = std::filesystem::temp_directory_path() /
               ("vwl-import-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode writes the text byte for byte with no newline translation. The full path is
        // returned for use in parseFile or for comparing against reported paths.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
};

TEST_F(StyleParserImport, ImportsRelativeToTheImportingFileOnce) {
    write("sub/colors.txt", "@define $c rgb(1, 2, 3);\nInner { w: 2; }\n");
    write("sub/more.txt", "@import \"colors.txt\";\n");
    std::string main =
        write("main.txt", "A { w: 1; }\n@import \"sub/colors.txt\";\n@import 'sub/more.txt';\n"
                          "B { c: $c; }\n");
    StyleParser2 parser;
    EXPECT_TRUE(parser.parseFile(main));
    std::vector<std::string> order;
    for (const tStyle& s : parser.styles())
        order.push_back(selectorText(s.selectors[0]) + "@" +
                        s.selectors[0].source.substr(dir_.string().size()));
    // more.txt's "colors.txt" resolves against more.txt's own folder, sub, and reaches the file
    // already read, so Inner appears once. Rules keep their file order: A, then the imported rule,
    // then B.
    EXPECT_THAT(order, ElementsAre("A@/main.txt", "Inner@/sub/colors.txt", "B@/main.txt"));
    // $c, defined inside the imported file, is still defined in main.txt after the import returns.
    EXPECT_EQ(valueText(parser.styles()[2].declarations[0].value), "#FF010203 color");
    // Filed under the imported path, which is the current one while it is imported.
    ASSERT_EQ(parser.errors().size(), 1u);
    EXPECT_EQ(parser.errors()[0].path, (dir_ / "sub/colors.txt").string());
    EXPECT_EQ(parser.errors()[0].message,
              "PARSER ERROR at line 1: recursive import of stylesheet " +
                  (dir_ / "sub/colors.txt").string());
}

TEST_F(StyleParserImport, AMissingImportIsReportedAndCanBeTriedAgain) {
    std::string main =
        write("main.txt", "@import \"gone.txt\";\n@import \"gone.txt\";\nA { w: 1; }\n");
    LogCapture log;
    StyleParser2 parser;
    // parseFile returns true although both imports failed, and parsing goes on to keep A.
    EXPECT_TRUE(parser.parseFile(main));
    std::string gone = (dir_ / "gone.txt").string();
    EXPECT_THAT(errorMessages(parser),
                ElementsAre("PARSER ERROR at line 1: Failed to import stylesheet " + gone,
                            "PARSER ERROR at line 2: Failed to import stylesheet " + gone));
    // The log entry carries the missing file's path together with the importing line, 2.
    EXPECT_EQ(log.messages.at(1), "Stylesheet error: " + gone +
                                      ":2 - PARSER ERROR at line 2: Failed to import stylesheet " +
                                      gone);
    EXPECT_EQ(parser.styles().size(), 1u);
}

TEST_F(StyleParserImport, AFileThatCannotBeOpenedFailsWithoutAMessage) {
    LogCapture log;
    StyleParser2 parser;
    // Only a top-level file that can't be opened fails silently: false is returned and nothing is
    // logged, unlike a failed @import.
    EXPECT_FALSE(parser.parseFile((dir_ / "missing.txt").string()));
    EXPECT_THAT(log.messages, IsEmpty());
}

// One folder reached through a link as well as by its name, its stylesheet
// importing itself both ways: it is still read once. Without that the reads
// double with every level of import (3 ways would make 3^16).
TEST_F(StyleParserImport, AStylesheetIsReadOnceWhateverNameReachesIt) {
    std::filesystem::create_symlink(dir_ / "sub", dir_ / "link");
    write("sub/x.txt", "X { w: 1; }\n@import \"../sub/x.txt\";\n@import \"../link/x.txt\";\n");
    // main reads sub/x.txt once. x.txt's two imports and main's link/x.txt all reach that same
    // file again: three repeats, one X rule.
    const std::string main = write("main.txt", "@import \"sub/x.txt\";\n@import \"link/x.txt\";\n");
    StyleParser2 parser;
    EXPECT_TRUE(parser.parseFile(main));
    EXPECT_EQ(parser.styles().size(), 1u);
    EXPECT_EQ(parser.errors().size(), 3u); // each repeat is named
}

TEST_F(StyleParserImport, ALoadReadsABoundedNumberOfFilesAndBytes) {
    std::string imports;
    // kMaxFiles + 5 imports. main.txt counts as one of the load's files, so only kMaxFiles - 1
    // imported rules are kept.
    for (int i = 0; i < StyleParser2::kMaxFiles + 5; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        write(name, "F" + std::to_string(i) + " { w: 1; }\n");
        imports += "@import \"" + name + "\";\n";
    }
    StyleParser2 many;
    EXPECT_TRUE(many.parseFile(write("main.txt", imports)));
    EXPECT_EQ(many.styles().size(), static_cast<std::size_t>(StyleParser2::kMaxFiles - 1));
    // Only the first error is checked for the limit text; later imports may add more messages.
    EXPECT_NE(errorMessages(many)[0].find("at most 64"), std::string::npos)
        << errorMessages(many)[0];

    // Refused before it is read: it is never held in memory whole.
    const std::string big = write("big.txt", std::string(StyleParser2::kMaxBytes + 1, ' '));
    LogCapture log;
    StyleParser2 large;
    // The oversized file is refused before parsing: parseFile returns false, and the only error
    // states the byte limit.
    EXPECT_FALSE(large.parseFile(big));
    EXPECT_THAT(errorMessages(large),
                ElementsAre("stylesheet too large: a load reads at most 1048576 bytes"));
    // Imports share the budget of their load.
    write("half1.txt", std::string(StyleParser2::kMaxBytes / 2, ' '));
    write("half2.txt", std::string(StyleParser2::kMaxBytes / 2, ' '));
    StyleParser2 halves;
    EXPECT_TRUE(
        halves.parseFile(write("two.txt", "@import \"half1.txt\";\n@import \"half2.txt\";\n")));
    // two.txt's own bytes plus two halves of kMaxBytes exceed kMaxBytes, so the second half is
    // refused. That one refusal is reported twice: once as too large and once as a failed import.
    EXPECT_EQ(halves.errors().size(), 2u); // too large, and failed to import
}

TEST(UpdaterStylesheet, ParsesWithoutASingleError) {
    const std::string file =
        TestSupport::sourceFile("resources/stylesheets/FirmwareUpdaterStyles.txt");
    // The built-in resource is this file byte for byte, at its documented size.
    EXPECT_EQ(std::filesystem::file_size(file), 22498u);
    LogCapture log;
    StyleParser2 parser;
    EXPECT_TRUE(parser.parseFile(file));
    EXPECT_THAT(log.messages, IsEmpty());
    // The shipped sheet defines 17 constants; at() throws if a named one is missing.
    EXPECT_EQ(parser.constants().size(), 17u);
    EXPECT_EQ(valueText(parser.constants().at("colorButtonFont")), "#E6102331 color");
    EXPECT_EQ(valueText(parser.constants().at("fontRaldoId")), "\"raldo.ttf\" url");

    // A few values the edge cases name: spaces before parentheses, "no", negatives.
    auto find = [&](const std::string& selector, const std::string& property) -> std::string {
        for (const tStyle& s : parser.styles())
            for (const tSelector& sel : s.selectors)
                if (selectorText(sel) == selector)
                    for (const tDeclaration& d : s.declarations)
                        if (d.name.str() == property)
                            return valueText(d.value);
        return "(none)";
    };
    EXPECT_EQ(find("Button#FirmwareUpdaterOverlay", "background-color"), "#80000000 color");
    EXPECT_EQ(find("Bar#FirmwareUpdaterOverlayPanel", "image"), "\"Bg_Overlay_FU.png\" url");
    EXPECT_EQ(find("Bar#FirmwareUpdaterInfoPanelLabelBar", "background-color"), "\"no\" string");
    EXPECT_EQ(find("Button#FirmwareUpdaterButtonQuit", "margin-left"), "-1 px");
    EXPECT_EQ(find("Label#FirmwareUpdaterAboutFirmwareRevision", "outer-margin-top"), "-2 none");
    EXPECT_EQ(find("Bar#FirmwareUpdaterSpinningProgressWheel[step=S11]", "animation-index"),
              "11 none");
    EXPECT_EQ(find("Bar#DesignWidget Scrollbar[isHorizontal=false]::Slider::Grip", "fixed-top"),
              "10 none");
}

} // namespace
} // namespace VWL
