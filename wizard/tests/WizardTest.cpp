/*
 * Drives the wizard through the fixture's headless window and scripted logic, checking the state
 * it ends in, the order of the logic calls and what its widgets show. A table of transitions sets
 * how the logic answers and replays clicks, ticks and the worker's end status. It then compares
 * the state name, the tail of the call log and the information text. The remaining tests each pin
 * one behaviour: the five-second wait for a missing keyboard, the Finished buttons, the wheel's
 * frame rhythm, the labels and pictures by product id, keyboard handling, and the About overlay's
 * size and margins.
 */
#include "updater/TARNUpdaterTexts.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineLabel.h"
#include "wizard/AboutOverlay.h"
#include "wizard/SpinningProgressWheel.h"
#include "wizard/tests/WizardFixture.h"

#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Converts widget texts to UTF-8 so they compare with plain string literals and print readably in
// failure messages.
std::string utf8(const GP::String& text) {
    return GP::toUtf8(text);
}

// One action after start(); value is the tick count for kTicks and the status given to
// finishUpdate for kWorkerEnds, and is unused for clicks.
struct tStep {
    enum eKind { kClickAction, kTicks, kWorkerEnds } kind;
    int value = 0;
};

// One row: how the logic answers, what the user and the worker do after the
// start, and where the wizard ends.
struct tTransition {
    const char* name;
    // Runs before start(), so it can change the first scan's answer and the record that the first
    // info call returns.
    std::function<void(ScriptedLogic&)> script;
    std::vector<tStep> steps;
    const char* finalState;
    const char* callsEndWith; // the end of the call log, "|" marking each step
    // Matched as a substring of the information label, so a row names only a telling fragment of
    // the text.
    const char* textContains; // in the information text
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const tTransition& t, std::ostream* os) {
    *os << t.name;
}

class WizardTransitions : public WizardFixture,
                          public ::testing::WithParamInterface<tTransition> {};

// A click and a single tick as named steps, with workerEnds below, so each row reads like its
// scenario.
const tStep kClick{tStep::kClickAction};
const tStep kTick{tStep::kTicks, 1};
tStep workerEnds(int status) {
    return {tStep::kWorkerEnds, status};
}

TEST_P(WizardTransitions, EndsInItsState) {
    const tTransition& t = GetParam();
    // The script must run first: start() attaches the logic and scans at once, so any later change
    // would miss the first scan and info call.
    t.script(logic);
    start();
    for (const tStep& step : t.steps) {
        // Marks each step in the log, so the expected tail shows which calls a step caused; a step
        // that causes no calls leaves two markers in a row, as in DownloadFailed's "start,|,|".
        logic.note("|");
        switch (step.kind) {
        case tStep::kClickAction:
            click(wizard->actionButton());
            break;
        case tStep::kTicks:
            tick(step.value);
            break;
        case tStep::kWorkerEnds:
            // finishUpdate also sets updated for a positive status, so later info calls answer
            // with afterUpdate; the tick lets the wizard see the new status.
            logic.finishUpdate(step.value);
            tick();
            break;
        }
    }
    EXPECT_EQ(stateName(), t.finalState) << logic.calls;
    const std::string calls = logic.calls;
    const std::string end = t.callsEndWith;
    // Only the tail is compared, so a row names just the calls that set its path apart; the size
    // check keeps the subtraction from starting before the log.
    EXPECT_TRUE(calls.size() >= end.size() &&
                calls.compare(calls.size() - end.size(), end.size(), end) == 0)
        << "calls: " << calls << "\nexpected to end with: " << end;
    EXPECT_NE(utf8(wizard->infoLabel().text()).find(t.textContains), std::string::npos)
        << utf8(wizard->infoLabel().text());
}

// The last argument names each instance after its row, so the names must stay unique and made only
// of letters, digits and underscores; StillRunning shows that 30 ticks with a running status add
// no calls.
INSTANTIATE_TEST_SUITE_P(
    Wizard, WizardTransitions,
    ::testing::Values(tTransition{"KeyboardPresentAndOld",
                                  [](ScriptedLogic&) {},
                                  {},
                                  "UpdateAvailable",
                                  "info,scan,info",
                                  "To update the firmware now, click UPDATE."},
                      tTransition{"KeyboardPresentAndCurrent",
                                  [](ScriptedLogic& l) {
                                      // With installed equal to newest and no update flagged, the
                                      // same info,scan,info start ends in UpToDate instead of
                                      // UpdateAvailable.
                                      l.device.installed = u"69";
                                      l.device.updateAvailable = false;
                                  },
                                  {},
                                  "UpToDate",
                                  "info,scan,info",
                                  "there is no newer firmware"},
                      tTransition{"NoKeyboardThenRescanFindsOne",
                                  [](ScriptedLogic& l) {
                                      // The first scan, at start, finds nothing; the RESCAN click
                                      // gets true, reads the record and offers the update.
                                      l.scans = {false, true};
                                  },
                                  {kClick},
                                  "UpdateAvailable",
                                  "info,scan,|,scan,info",
                                  "click UPDATE"},
                      tTransition{"UnknownModelStaysWaiting",
                                  [](ScriptedLogic& l) { l.device.productId = 0x1372; },
                                  {kClick},
                                  "WaitingForDevice",
                                  "info,scan,info,|,scan,info",
                                  "click RESCAN"},
                      tTransition{"ModelOutsideTheFamily",
                                  [](ScriptedLogic& l) { l.device.productId = 0x1400; },
                                  {},
                                  "WaitingForDevice",
                                  "info,scan,info",
                                  "click RESCAN"},
                      tTransition{"NoUpdateModeGivesBootFailed",
                                  [](ScriptedLogic& l) { l.enters = {false}; },
                                  {kClick},
                                  "BootFailed",
                                  "|,enter",
                                  "please power-cycle it and click RETRY"},
                      tTransition{"RetryFindsTheKeyboardInUpdateMode",
                                  [](ScriptedLogic& l) {
                                      // The failed enter gives BootFailed; on RETRY find answers
                                      // true, so the log goes straight from find to start without
                                      // scanning or entering again.
                                      l.enters = {false};
                                      l.findResult = true;
                                  },
                                  {kClick, kClick},
                                  "Updating",
                                  "|,enter,|,find,start",
                                  "Please stand by"},
                      tTransition{"RetryScansAndEntersAgain",
                                  [](ScriptedLogic& l) {
                                      // The first enter fails and the second succeeds: on RETRY
                                      // find gives false, so the wizard scans and enters again
                                      // before starting.
                                      l.enters = {false, true};
                                  },
                                  {kClick, kClick},
                                  "Updating",
                                  "|,enter,|,find,scan,enter,start",
                                  "Please stand by"},
                      tTransition{"RetryThatFindsNothingStays",
                                  [](ScriptedLogic& l) {
                                      l.enters = {false};
                                      // The scan at start gets true; the retry's scan gets false,
                                      // so the wizard stays in BootFailed without trying enter.
                                      l.scans = {true, false};
                                  },
                                  {kClick, kClick},
                                  "BootFailed",
                                  "|,enter,|,find,scan",
                                  "click RETRY"},
                      tTransition{"RefusedStartFails",
                                  [](ScriptedLogic& l) { l.startResult = false; },
                                  {kClick},
                                  "Failed",
                                  "|,enter,start",
                                  "(error -1)"},
                      tTransition{"StillRunning",
                                  [](ScriptedLogic&) {},
                                  {kClick, {tStep::kTicks, 30}},
                                  "Updating",
                                  "|,enter,start,|",
                                  "Please stand by"},
                      tTransition{"SuccessfulUpdate",
                                  [](ScriptedLogic&) {},
                                  {kClick, kTick, workerEnds(1)},
                                  "Finished",
                                  "|,scan,info",
                                  "was successfully updated"},
                      tTransition{"DownloadFailed",
                                  [](ScriptedLogic&) {},
                                  {kClick, kTick, workerEnds(-2)},
                                  "Failed",
                                  "start,|,|",
                                  "(error -2)"},
                      tTransition{"RevisionsStillDiffer",
                                  [](ScriptedLogic& l) {
                                      // After a reported success the record still shows installed
                                      // 68 with an update available, so the row expects Failed
                                      // with the worker's status 1 shown as the error.
                                      l.afterUpdate.installed = u"68";
                                      l.afterUpdate.updateAvailable = true;
                                  },
                                  {kClick, workerEnds(1)},
                                  "Failed",
                                  "|,scan,info",
                                  "(error 1)"},
                      tTransition{"AuxiliaryAheadOfOursIsDone",
                                  [](ScriptedLogic& l) {
                                      // The installed and newest strings differ while afterUpdate
                                      // keeps updateAvailable false, and the row still expects
                                      // Finished.
                                      l.afterUpdate.installed = u"69 / 15";
                                      l.afterUpdate.newest = u"69 / 13";
                                  },
                                  {kClick, workerEnds(1)},
                                  "Finished",
                                  "|,scan,info",
                                  "was successfully updated"},
                      tTransition{"KeyboardMissingAfterUpdate",
                                  [](ScriptedLogic& l) {
                                      // The scan after the worker ends gets false, and as the last
                                      // answer so does every later one; the log shows two scans,
                                      // the second after the wait, then Failed with error 1.
                                      l.scans = {true, false};
                                  },
                                  {kClick, workerEnds(1)},
                                  "Failed",
                                  "|,scan,scan",
                                  "(error 1)"}),
    [](const ::testing::TestParamInfo<tTransition>& info) { return std::string(info.param.name); });

// The one wait of the wizard: 5000 ms when the keyboard is not back at once, then one more search.
TEST_F(WizardFixture, MissingKeyboardIsAwaitedOnceForFiveSeconds) {
    // The scan at start finds the keyboard, the first scan after the update misses it, and the one
    // after the wait finds it again, reaching Finished.
    logic.scans = {true, false, true};
    start();
    click(wizard->actionButton());
    // Under the virtual clock the wait passes without real time; the difference measured across
    // the single tick must equal the wait exactly.
    const auto before = clock.now();
    logic.finishUpdate(1);
    tick();
    EXPECT_EQ(clock.now() - before, 5000ms);
    EXPECT_EQ(stateName(), "Finished") << logic.calls;
}

TEST_F(WizardFixture, FinishedShowsFinishAndHidesTheActionButton) {
    start();
    click(wizard->actionButton());
    logic.finishUpdate(1);
    tick();
    ASSERT_EQ(stateName(), "Finished");
    EXPECT_FALSE(wizard->actionButton().isVisible());
    // The hidden action button also carries the text <disabled>, while the quit button takes
    // FINISH, the focus and the success state, matching the Finished row of the state table.
    EXPECT_EQ(utf8(wizard->actionButton().text()), "<disabled>");
    EXPECT_TRUE(wizard->quitButton().isVisible());
    EXPECT_EQ(utf8(wizard->quitButton().text()), "FINISH");
    EXPECT_EQ(utf8(wizard->quitButton().attributes().at("hasFocus")), "true");
    EXPECT_EQ(utf8(wizard->installedValue().attributes().at("state")), "success");
    EXPECT_EQ(utf8(wizard->installedValue().text()), "69");
    // The click reaches the hook set in makeWizard, which counts requests instead of ending the
    // application.
    click(wizard->quitButton());
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(WizardFixture, QuitIsIgnoredWhileUpdating) {
    start();
    click(wizard->actionButton());
    ASSERT_EQ(stateName(), "Updating");
    EXPECT_FALSE(wizard->quitButton().isVisible());
    // Called directly because the button is hidden; the request count must still stay zero.
    wizard->onQuit();
    EXPECT_EQ(quitRequests, 0);
}

// The wheel turns one frame on every second tick while the status stays 0.
TEST_F(WizardFixture, WheelTurnsEveryOtherTickWhileRunning) {
    start();
    click(wizard->actionButton());
    ASSERT_TRUE(wizard->wheel().running());
    EXPECT_FALSE(wizard->infoIcon().isVisible());
    EXPECT_TRUE(wizard->wheel().isVisible());
    std::vector<std::string> steps;
    // Expected pattern: nothing on the first tick, then each of S1 to S11 and S0 for two ticks, so
    // the twelve frames wrap after S11 and tick 26 shows S1 again.
    for (int i = 0; i < 26; ++i) {
        tick();
        const auto& attributes = wizard->wheel().attributes();
        const auto step = attributes.find("step");
        steps.push_back(step == attributes.end() ? "" : utf8(step->second));
    }
    const std::vector<std::string> expected{
        "",   "S1", "S1", "S2", "S2", "S3", "S3",  "S4",  "S4",  "S5",  "S5", "S6", "S6",
        "S7", "S7", "S8", "S8", "S9", "S9", "S10", "S10", "S11", "S11", "S0", "S0", "S1"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(stateName(), "Updating");
}

TEST_F(WizardFixture, WheelStandsStillWhenStopped) {
    // A wheel that was never started: timer calls neither count nor set a step attribute.
    SpinningProgressWheel wheel;
    wheel.onTimer();
    wheel.onTimer();
    EXPECT_EQ(wheel.count(), 0);
    EXPECT_TRUE(wheel.attributes().empty());
}

// The labels follow the keyboard even when its model is not one of the four.
TEST_F(WizardFixture, UnknownModelFillsTheLabels) {
    // This id is not one of the known models, so the state stays WaitingForDevice, yet the labels
    // take the record's values and the picture shows TARN, the tag passed by makeWizard.
    logic.device.productId = 0x1370;
    logic.device.serial = u"X123";
    start();
    EXPECT_EQ(stateName(), "WaitingForDevice");
    EXPECT_EQ(utf8(wizard->installedValue().text()), "68");
    EXPECT_EQ(utf8(wizard->newestValue().text()), "69");
    EXPECT_EQ(utf8(wizard->serialValue().text()), "X123");
    EXPECT_EQ(utf8(wizard->deviceImage().attributes().at("product")), "TARN");
    EXPECT_EQ(utf8(wizard->actionButton().text()), "RESCAN");
}

TEST_F(WizardFixture, KnownModelPicksItsPicture) {
    logic.device.productId = 0x1412; // 88 keys, in update mode
    start();
    // A known id picks its own picture, while the overlay, panel background and installed-value
    // state follow the UpdateAvailable row of the state table.
    EXPECT_EQ(utf8(wizard->deviceImage().attributes().at("product")), "TN88");
    EXPECT_FALSE(wizard->deviceImageOverlay().isVisible());
    EXPECT_EQ(utf8(wizard->infoPanel().attributes().at("background")), "info");
    EXPECT_EQ(utf8(wizard->installedValue().attributes().at("state")), "fail");
}

TEST_F(WizardFixture, WaitingStateResetsTheRevisionLabels) {
    // With no keyboard the newest revision still shows, but installed and serial fall back to "-",
    // and the focus goes to RESCAN as in the waiting row.
    logic.scans = {false};
    start();
    EXPECT_EQ(utf8(wizard->newestValue().text()), "69");
    EXPECT_EQ(utf8(wizard->installedValue().text()), "-");
    EXPECT_EQ(utf8(wizard->serialValue().text()), "-");
    EXPECT_EQ(utf8(wizard->actionButton().attributes().at("hasFocus")), "true");
    EXPECT_EQ(utf8(wizard->quitButton().attributes().at("hasFocus")), "false");
}

// Keys of a small dialog.
TEST_F(WizardFixture, KeysMoveAndPressTheFocusMarker) {
    start();
    ASSERT_EQ(stateName(), "UpdateAvailable");
    // Tab swaps the highlight between the two visible buttons and returns true each time; Return
    // then presses UPDATE.
    EXPECT_TRUE(wizard->handleKey(UIA::kKeyTab, 0));
    EXPECT_EQ(utf8(wizard->quitButton().attributes().at("hasFocus")), "true");
    EXPECT_TRUE(wizard->handleKey(UIA::kKeyTab, 0));
    EXPECT_EQ(utf8(wizard->actionButton().attributes().at("hasFocus")), "true");
    EXPECT_TRUE(wizard->handleKey(UIA::kKeyReturn, 0));
    EXPECT_EQ(stateName(), "Updating");
    // Nothing to press or quit while updating.
    wizard->handleKey(UIA::kKeyReturn, 0);
    wizard->handleKey(UIA::kKeyEscape, 0);
    EXPECT_EQ(quitRequests, 0);
    logic.finishUpdate(1);
    tick();
    ASSERT_EQ(stateName(), "Finished");
    // Only FINISH is visible: Tab keeps the marker there, Escape presses it.
    wizard->handleKey(UIA::kKeyTab, 0);
    EXPECT_EQ(utf8(wizard->quitButton().attributes().at("hasFocus")), "true");
    // With only FINISH visible, Escape asks to quit through the same hook, counted once.
    wizard->handleKey(UIA::kKeyEscape, 0);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(WizardFixture, F1ShowsAboutAndEscapeHidesIt) {
    start();
    // F1 opens About, and Escape then only closes it, so no quit is requested.
    wizard->handleKey(UIA::kKeyF1, 0);
    EXPECT_TRUE(wizard->overlay().isVisible());
    wizard->handleKey(UIA::kKeyEscape, 0);
    EXPECT_FALSE(wizard->overlay().isVisible());
    EXPECT_EQ(quitRequests, 0);
}

// About: the panel is centred by the overlay's margins for the wizard's size.
TEST_F(WizardFixture, AboutOverlayCoversTheWizardWithTheAreaCentred) {
    start();
    // The wizard's laid-out size fixes the overlay margins checked below.
    ASSERT_EQ(wizard->width(), 628);
    ASSERT_EQ(wizard->height(), 336);
    click(wizard->aboutButton());
    AboutOverlay& overlay = wizard->overlay();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.width(), 628);
    EXPECT_EQ(overlay.height(), 336);
    const VWL::tMargins& m = overlay.margins();
    // The margins agree with a centred area of 450 by 274: (628 - 450) / 2 = 89 and (336 - 274) /
    // 2 = 31.
    EXPECT_EQ(m.left, 89);
    EXPECT_EQ(m.right, 89);
    EXPECT_EQ(m.top, 31);
    EXPECT_EQ(m.bottom, 31);
    // The application name and version joined by a space; the firmware revision line stays empty
    // here.
    EXPECT_EQ(utf8(overlay.versionLabel()->text()), "TRN Firmware Updater 1.1.2 (R110)");
    EXPECT_EQ(utf8(overlay.firmwareRevisionLabel()->text()), "");
    // Offset 4,4 inside the overlay lies in the 89 by 31 margin, outside the panel, and the click
    // hides the overlay.
    driver().click(overlay.name(), {4, 4}); // the dimmed margin
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(WizardFixture, OddSizesSplitTheRemainderToTheRightAndBottom) {
    start();
    // With the same area, 453 - 450 = 3 splits as 1 left and 2 right, and 279 - 274 = 5 splits as
    // 2 top and 3 bottom, so the odd pixel goes right and down.
    wizard->overlay().showOver(0, 0, 453, 279);
    const VWL::tMargins& m = wizard->overlay().margins();
    EXPECT_EQ(m.left, 1);
    EXPECT_EQ(m.right, 2);
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(m.bottom, 3);
}

TEST_F(WizardFixture, OnlyATitleLongerThan36CharactersIsLarge) {
    // Only makeWizard runs, with no logic or window, so the overlay and its title label exist from
    // construction; 36 characters add no titleLength attribute, while 37 set it to large.
    const GP::String title36(36, u'T');
    const GP::String title37(37, u'T');
    auto normal = makeWizard(title36);
    auto large = makeWizard(title37);
    EXPECT_EQ(normal->overlay().titleLabel()->attributes().count("titleLength"), 0u);
    EXPECT_EQ(utf8(large->overlay().titleLabel()->attributes().at("titleLength")), "large");
}

} // namespace

namespace {

// The icon comes back after the wheel: the text stands right of it again.
TEST_F(WizardFixture, TextStandsRightOfTheIconAfterTheUpdate) {
    start();
    // Measured in UpdateAvailable while the icon shows; the update swaps the icon for the wheel,
    // and after Finished the text must return to the same left edge.
    const int textLeftBefore = wizard->infoLabel().windowRect().left;
    ASSERT_GT(textLeftBefore, wizard->infoIcon().windowRect().right);
    click(wizard->actionButton());
    // A few ticks let the wheel turn before the worker ends.
    tick(3);
    logic.finishUpdate(1);
    tick();
    ASSERT_EQ(stateName(), "Finished");
    EXPECT_GE(wizard->infoLabel().windowRect().left, wizard->infoIcon().windowRect().right);
    EXPECT_EQ(wizard->infoLabel().windowRect().left, textLeftBefore);
}

} // namespace
