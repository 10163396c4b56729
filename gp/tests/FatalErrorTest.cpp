/*
 * Tests fatalReport in two modes: with throwing on it raises AssertionException carrying a
 * one-line description; otherwise it runs the before hook, shows an alert, runs the after hook and
 * exits with code 1. Death tests run each report in a child process and match its standard error,
 * which echoAlerts fills from the alert hook.
 */
#include "gp/src/common/FatalError.h"

#include "gp/src/common/Alert.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace GP;

// Turns throwing on only for this call and returns the exception text, so tests compare
// descriptions directly.
std::string describe(const char* file, int line, const char* text) {
    setFatalReportThrows(true);
    try {
        fatalReport(file, line, text);
    } catch (const AssertionException& e) {
        setFatalReportThrows(false);
        return e.what();
    }
    return "(not thrown)";
}

TEST(FatalErrorTest, ExceptionModeDescription) {
    const std::string longText(1024, 'x');
    EXPECT_EQ(describe("Wizard.cpp", 12, "no device"), "Assertion in Wizard.cpp:12 no device");
    EXPECT_EQ(describe("Wizard.cpp", 12, ""), "Assertion in Wizard.cpp:12");
    EXPECT_EQ(describe("Wizard.cpp", 12, nullptr), "Assertion in Wizard.cpp:12");
    // A text of 1024 characters is dropped whole rather than cut, and a file name of that length
    // likewise leaves the file part empty.
    EXPECT_EQ(describe("Wizard.cpp", 12, longText.c_str()), "Assertion in Wizard.cpp:12");
    EXPECT_EQ(describe(longText.c_str(), 7, "t"), "Assertion in :7 t");
    // 1023 characters of text are kept, up to the 1024-character buffer.
    const std::string longest(1023, 'y');
    EXPECT_EQ(describe("f", 1, longest.c_str()).size(), 1023u);
}

// The report's alert text is echoed with its line breaks made visible.
void echoAlerts() {
    // Newlines become a literal backslash-n so the whole alert lands on one line for the regular
    // expression; the hook answers OK.
    setAlertHook([](const tAlertRequest& request) {
        std::string text = toUtf8(request.text);
        for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
            text.replace(at, 1, "\\n");
        std::fprintf(stderr, "ALERT[%s|layout %d|icon %d]\n", text.c_str(), request.layout,
                     request.icon);
        return kAnswerOK;
    });
}

TEST(FatalErrorDeathTest, ReportShowsTextThroughAlertAndExitsWithOne) {
    // The alert text is "Error", file and line, a blank line, then the text, shown with layout 0
    // and icon 0 between the two hooks.
    EXPECT_EXIT(
        {
            echoAlerts();
            setFatalReportHooks([] { std::fputs("before\n", stderr); },
                                [] { std::fputs("after\n", stderr); });
            fatalReport("Logic.cpp", 42, "worker lost");
        },
        testing::ExitedWithCode(1),
        "before\nALERT\\[Error Logic.cpp:42\\\\n\\\\nworker lost\\|layout 0\\|icon 0\\]\nafter");
}

TEST(FatalErrorDeathTest, EmptyTextShowsOnlyFileAndLine) {
    EXPECT_EXIT(
        {
            echoAlerts();
            fatalReport("Logic.cpp", 42, "");
        },
        testing::ExitedWithCode(1), "ALERT\\[Error Logic.cpp:42\\|");
}

TEST(FatalErrorDeathTest, ThirdNestedReportHaltsWithoutDialog) {
    EXPECT_EXIT(
        {
            echoAlerts();
            // Each report's "before" hook raises the next one, so none reaches its alert.
            setFatalReportHooks(
                [] {
                    // The outer report prints a line and starts a second report, whose hook prints
                    // again and starts a third; the third exits with 1 at once, so exactly two
                    // lines appear and no alert.
                    std::fputs("nested\n", stderr);
                    fatalReport("Nested.cpp", 1, "again");
                },
                nullptr);
            fatalReport("Outer.cpp", 1, "first");
        },
        testing::ExitedWithCode(1), "^nested\nnested\n$");
}

} // namespace
