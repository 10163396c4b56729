/*
 * Tests the alert functions: the table of default-button positions for each layout, the hook that
 * sees the final request and answers it, and the fallbacks when no provider is set or a provider
 * answers outside the known answers. AlertFixture clears the hook and provider and calls shutdown
 * after each test, so no state leaks into the next.
 */
#include "gp/src/common/Alert.h"

#include "gp/src/common/Foundation.h"

#include <gtest/gtest.h>

namespace {

using namespace GP;

struct tDefaultCase {
    int layout;
    int defaultButton;
    std::size_t index;
};

TEST(AlertTest, DefaultButtonRules) {
    // An unknown default answer and an unknown layout both select the first button, at index 0.
    const tDefaultCase cases[] = {
        {kLayoutOK, kAnswerCancel, 0},
        {kLayoutOKCancel, kAnswerCancel, 1},
        {kLayoutOKCancel, kAnswerOK, 0},
        {kLayoutYesNo, kAnswerNo, 1},
        {kLayoutYesNo, kAnswerCancel, 0},
        {kLayoutYesNoCancel, kAnswerNo, 1},
        {kLayoutYesNoCancel, kAnswerCancel, 2},
        {kLayoutRetryCancel, kAnswerCancel, 1},
        {kLayoutRetryCancel, kAnswerRetry, 0},
        {kLayoutAbortRetryIgnore, kAnswerRetry, 1},
        {kLayoutAbortRetryIgnore, kAnswerIgnore, 2},
        {kLayoutAbortRetryIgnore, 99, 0},
        {42, kAnswerCancel, 0},
    };
    for (const tDefaultCase& c : cases)
        EXPECT_EQ(defaultButtonIndex(c.layout, c.defaultButton), c.index)
            << "layout " << c.layout << " default " << c.defaultButton;
    EXPECT_EQ(alertButtons(kLayoutAbortRetryIgnore),
              (std::vector<eAlertAnswer>{kAnswerAbort, kAnswerRetry, kAnswerIgnore}));
    // An unknown layout shows a single OK button.
    EXPECT_EQ(alertButtons(-1), std::vector<eAlertAnswer>{kAnswerOK});
}

class AlertFixture : public ::testing::Test {
protected:
    void TearDown() override {
        setAlertHook(nullptr);
        setAlertProvider(nullptr);
        shutdown();
    }
};

TEST_F(AlertFixture, HookSeesTheResolvedRequestAndAnswers) {
    tFoundationSetup setup;
    setup.applicationName = u"TARN SERIES FIRMWARE UPDATER";
    initialize(setup);
    tAlertRequest seen;
    setAlertHook([&](const tAlertRequest& r) {
        seen = r;
        return kAnswerNo;
    });
    EXPECT_EQ(alert(u"Quit?", kLayoutYesNo, kAnswerNo, kIconQuestion), kAnswerNo);
    EXPECT_EQ(seen.text, u"Quit?");
    EXPECT_EQ(seen.caption, u"TARN SERIES FIRMWARE UPDATER");
    EXPECT_EQ(seen.icon, kIconQuestion);

    // The out-of-range layout 17 and icon 9 fall back to the OK layout and no icon, and an
    // explicit caption replaces the application name.
    alert(u"x", 17, kAnswerOK, 9, String(u"Own caption"));
    EXPECT_EQ(seen.layout, kLayoutOK);
    EXPECT_EQ(seen.icon, kIconNone);
    EXPECT_EQ(seen.caption, u"Own caption");
}

TEST_F(AlertFixture, WithoutProviderTheDefaultButtonAnswers) {
    // Without a provider, the text goes to stderr and the default button is the answer.
    testing::internal::CaptureStderr();
    const int answer = alert(u"Retry?", kLayoutRetryCancel, kAnswerCancel, kIconWarning);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, kAnswerCancel);
    EXPECT_NE(err.find("Vexmar: Retry?"), std::string::npos) << err;
}

TEST_F(AlertFixture, AProviderAnswerOutsideTheTableIsOK) {
    setAlertProvider([](const tAlertRequest&) { return 42; });
    // An answer outside the known answers becomes OK, while a known answer is passed through.
    EXPECT_EQ(alert(u"?", kLayoutYesNo, kAnswerNo), kAnswerOK);
    setAlertProvider([](const tAlertRequest&) { return kAnswerRetry; });
    EXPECT_EQ(alert(u"?", kLayoutRetryCancel), kAnswerRetry);
}

} // namespace
