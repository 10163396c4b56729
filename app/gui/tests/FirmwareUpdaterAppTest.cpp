/*
 * Drives a real FirmwareUpdaterApp on the headless display with a scripted description. Each
 * callback records its name in calls or reads flags the test sets, and an alert hook records every
 * question and returns answer. The tests cover the fixed window, the quit guard and its answers,
 * the commands, the refused second instance, key and click routing, input during a blocking wait,
 * and the wheel turning while the keyboard is awaited. SetUp's application finds no keyboard;
 * restartWithTheKeyboard replaces it with one that does.
 */
#include "app/gui/FirmwareUpdaterApp.h"

#include "app/gui/UpdaterMainWindow.h"
#include "gp/src/common/Alert.h"
#include "gp/src/common/Clock.h"
#include "uia/src/Display.h"
#include "uia/src/Events.h"
#include "uia/testing/HeadlessSession.h"
#include "updater/TARNUpdaterTexts.h"
#include "updater/UpdaterDescription.h"
#include "vwl/src/widgets/Button.h"
#include "wizard/AboutOverlay.h"
#include "wizard/SpinningProgressWheel.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The application on the headless backend, with a logic that the test scripts
// and an alert hook in place of the dialog.
class FirmwareUpdaterAppTest : public ::testing::Test, public UIA::HeadlessSession {
protected:
    void SetUp() override {
        UpdaterDescription::tTexts texts = tarnUpdaterTexts();
        // A name of its own, so that a running updater of the same user does not interfere.
        texts.instanceName = u"TARNUpdater-test-" + GP::fromUtf8(std::to_string(getpid()));
        UpdaterDescription::tCallbacks callbacks;
        // When onScan is set, it decides the scan result instead of keyboardPresent.
        callbacks.scanForDevice = [this] {
            calls += "scan,";
            return onScan ? onScan() : keyboardPresent;
        };
        callbacks.enterUpdateMode = [this] {
            calls += "enter,";
            // Entering update mode fails unless a test sets onEnter.
            return onEnter ? onEnter() : false;
        };
        callbacks.findDeviceInUpdateMode = [this] {
            calls += "find,";
            return false;
        };
        callbacks.startUpdate = [this](UpdateStatus& status) {
            // With startUpdates off, the update fails to start. With it on, the status is marked
            // running and kept as worker, so a test can end it later.
            if (!startUpdates)
                return false;
            status.set(UpdateStatus::kRunning);
            worker = status;
            return true;
        };
        callbacks.getDeviceInfo = [this](VHL2::USBDeviceInfo& info, GP::String& installed,
                                         GP::String& newest, bool& available) {
            // The newest firmware is always 69. Only a present keyboard reports 68 installed and
            // an update available, which is what puts the wizard in UpdateAvailable.
            newest = u"69";
            if (keyboardPresent) {
                info.productId = 0x1350;
                installed = u"68";
                available = true;
            }
        };
        callbacks.isUpdateRunning = [this] {
            return updateRunning;
        };
        callbacks.onWindowCreated = [](VWL::Window<UIA::StandaloneWindow>*) {
        };
        callbacks.stopUpdate = [this] {
            ++stops;
        };
        description.emplace(texts, callbacks);
        // This replaces the dialog: every request is stored in alerts and answered with answer,
        // which is No unless a test changes it.
        GP::setAlertHook([this](const GP::tAlertRequest& request) {
            alerts.push_back(request);
            return answer;
        });
        // No lock key is given, so lockKeyboard returns true at once and enterUpdateMode is called
        // without a lock.
        application = std::make_unique<FirmwareUpdaterApp>(&*description);
        ASSERT_TRUE(application->start());
    }
    void TearDown() override {
        // finish runs before the application is destroyed, and the alert hook is cleared only
        // after both.
        if (application)
            application->finish();
        application.reset();
        GP::setAlertHook(nullptr);
    }

    UIA::tPoint centreOf(const char16_t* id) {
        // The window is updated first so the layout is current; for example, a rect from 10 to 30
        // across gives 20.
        application->window()->update();
        const UIA::tRect r = application->window()->findById(id)->visibleRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void key(int key) {
        // Sends a full press and release, then pumps so the window handles both.
        display.keyDown(handle(), key);
        display.keyUp(handle(), key);
        pump();
    }
    std::uintptr_t handle() { return application->window()->handle(); }

    // The close box, as the window manager sends it; true when the program leaves.
    void restartWithTheKeyboard() {
        // finish drops the single-instance guard, so the new application can take the same
        // instance name. With the keyboard present, its start ends in UpdateAvailable, and calls
        // is cleared so each test sees only its own calls.
        keyboardPresent = true;
        application->finish();
        application.reset();
        application = std::make_unique<FirmwareUpdaterApp>(&*description);
        ASSERT_TRUE(application->start());
        application->window()->show(); // as the program's module does
        pump();
        calls.clear();
        ASSERT_STREQ(updaterStateName(application->wizard()->state()), "UpdateAvailable");
    }

    bool askQuit() {
        // Sends the close box as the window manager would; the result is whether the application
        // set its quit flag.
        display.injectClose(application->window()->handle());
        pump();
        return application->quitFlag();
    }

    std::optional<UpdaterDescription> description;
    std::unique_ptr<FirmwareUpdaterApp> application;
    bool updateRunning = false;
    bool keyboardPresent = false;
    std::function<bool()> onEnter;
    std::function<bool()> onScan;
    bool startUpdates = false;
    UpdateStatus worker; // the status the wizard polls

    std::string calls;
    int stops = 0;
    int answer = GP::kAnswerNo;
    std::vector<GP::tAlertRequest> alerts;
};

TEST_F(FirmwareUpdaterAppTest, OpensItsFixedSizeWindowWithTheWizard) {
    UpdaterMainWindow* window = application->window();
    ASSERT_TRUE(window && window->isCreated());
    EXPECT_EQ(window->UIA::WindowBase::clientSize().width, 627);
    EXPECT_EQ(window->UIA::WindowBase::clientSize().height, 335);
    EXPECT_EQ(window->style() & (UIA::kStyleSizingBorder | UIA::kStyleMaximizeBox), 0u);
    EXPECT_NE(window->style() & UIA::kStyleMinimizeBox, 0u);
    EXPECT_EQ(application->mainWindow(), window);
    EXPECT_EQ(window->rootWidget().get(), application->wizard());
    EXPECT_EQ(GP::toUtf8(application->wizard()->name()), "FirmwareUpdaterMainWidget");
    window->update();
    EXPECT_EQ(application->wizard()->width(), 628); // the stylesheet was loaded
    EXPECT_EQ(GP::toUtf8(application->applicationName()), "TARN SERIES FIRMWARE UPDATER");
    EXPECT_STREQ(application->applicationKind(), "Standalone");
    EXPECT_EQ(application->hostContext(), 0u);
}

TEST_F(FirmwareUpdaterAppTest, IdleQuitIsNotQuestioned) {
    // With updateRunning false there is nothing to ask, so the quit goes through with no alert and
    // no stop.
    EXPECT_TRUE(askQuit());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(stops, 0);
}

struct tAnswerCase {
    int answer;
    bool allowQuit;
    int stops;
};

class QuitDuringUpdate : public FirmwareUpdaterAppTest,
                         public ::testing::WithParamInterface<tAnswerCase> {};

TEST_P(QuitDuringUpdate, AsksAndStopsTheWorkerOnlyWhenLeaving) {
    // The quit guard asks exactly once; only an answer other than No stops the worker, and then
    // the quit goes on.
    updateRunning = true;
    answer = GetParam().answer;
    EXPECT_EQ(askQuit(), GetParam().allowQuit);
    EXPECT_EQ(stops, GetParam().stops);
    ASSERT_EQ(alerts.size(), 1u);
    const GP::tAlertRequest& question = alerts[0];
    EXPECT_EQ(GP::toUtf8(question.text),
              "An update is currently in progress.\nDo you really want to quit ?");
    EXPECT_EQ(question.layout, GP::kLayoutYesNo);
    EXPECT_EQ(question.defaultButton, GP::kAnswerNo);
    EXPECT_EQ(question.icon, GP::kIconQuestion);
    EXPECT_EQ(GP::toUtf8(question.caption), "TARN SERIES FIRMWARE UPDATER");
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitDuringUpdate,
                         ::testing::Values(tAnswerCase{GP::kAnswerNo, false, 0},
                                           tAnswerCase{GP::kAnswerYes, true, 1},
                                           // Anything but No leaves, as a closed box would.
                                           tAnswerCase{GP::kAnswerOK, true, 1}));

TEST_F(FirmwareUpdaterAppTest, AboutCommandShowsTheOverlay) {
    std::uint32_t command = UIA::kShowAboutCommand;
    // The command reaches aboutCommand, which start bound to the wizard's onAbout.
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_TRUE(application->wizard()->overlay().isVisible());
}

TEST_F(FirmwareUpdaterAppTest, QuitCommandClosesTheWindowAndSetsTheFlag) {
    std::uint32_t command = UIA::kQuitCommand;
    // kQuitCommand is not one of the three commands this application takes itself, so it goes to
    // VWL::App, which closes the main window.
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_TRUE(application->quitFlag());
    EXPECT_EQ(application->mainWindow(), nullptr);
}

TEST_F(FirmwareUpdaterAppTest, QuitCommandDuringUpdateAnsweredNoKeepsTheWindow) {
    updateRunning = true;
    std::uint32_t command = UIA::kQuitCommand;
    // With an update running and the default answer No, the quit is refused and the window stays.
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_FALSE(application->quitFlag());
    EXPECT_NE(application->mainWindow(), nullptr);
}

TEST_F(FirmwareUpdaterAppTest, ASecondInstanceIsRefused) {
    // The same description gives the same instance name as SetUp's application, so acquire fails
    // and start returns before any window is made.
    FirmwareUpdaterApp second(&*description);
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.window(), nullptr);
}

// The wizard's keys reach it through the window, and a click leaves no
// keyboard focus behind that the stylesheet would draw as disabled.
TEST_F(FirmwareUpdaterAppTest, KeysThroughTheWindowAndClicksLeaveNoFocus) {
    pump();
    UpdateWizardMainWidget& wizard = *application->wizard();
    // The click on RESCAN adds one scan to the one made before it.
    display.click(handle(), centreOf(u"FirmwareUpdaterButtonAction")); // RESCAN
    pump();
    EXPECT_EQ(calls, "scan,scan,");
    EXPECT_EQ(application->window()->focusWidget(), nullptr);
    EXPECT_FALSE(wizard.actionButton().state(VWL::StateFocus));
    // The window's handleKey turns F1 into kShowAboutCommand, and the application opens the
    // overlay.
    key(UIA::kKeyF1);
    EXPECT_TRUE(wizard.overlay().isVisible());
    key(UIA::kKeyEscape);
    EXPECT_FALSE(wizard.overlay().isVisible());
    key(UIA::kKeyReturn); // RESCAN, marked
    EXPECT_EQ(calls, "scan,scan,scan,");
    key(UIA::kKeyTab);
    EXPECT_EQ(GP::toUtf8(wizard.quitButton().attributes().at("hasFocus")), "true");
    EXPECT_FALSE(application->quitFlag());
    key(UIA::kKeyReturn); // QUIT
    EXPECT_TRUE(application->quitFlag());
}

// During the restart wait the window is repainted but takes no input: a click
// on the taken button and a key do nothing, and the close box is answered
// once the wait is over, through the quit guard.
TEST_F(FirmwareUpdaterAppTest, DuringAWaitInputIsDroppedAndTheCloseBoxWaits) {
    keyboardPresent = true;
    restartWithTheKeyboard();
    bool closedDuringTheWait = true;
    bool drawnDisabled = false;
    const UIA::tPoint action = centreOf(u"FirmwareUpdaterButtonAction");
    // This runs inside the handler of the UPDATE click. It checks that the window is repainted
    // with the action button disabled and is not closed while the handler blocks. It returns
    // false, so entering update mode fails.
    onEnter = [&] {
        display.advanceTime(1000);
        // Queued as a user would give them; only the wait's own server may take them.
        display.click(handle(), action);
        display.keyDown(handle(), UIA::kKeyReturn);
        display.keyUp(handle(), UIA::kKeyReturn);
        display.injectClose(handle());
        const long paintsBefore = application->window()->painter().paints();
        GP::sleepInterruptible(std::chrono::milliseconds(300));
        drawnDisabled = application->window()->painter().paints() > paintsBefore &&
                        !application->wizard()->actionButton().state(VWL::StateEnabled);
        closedDuringTheWait = application->quitFlag() || application->mainWindow() == nullptr;
        return false;
    };
    display.advanceTime(1000);
    display.click(handle(), action); // UPDATE
    pump();
    EXPECT_FALSE(closedDuringTheWait);
    EXPECT_TRUE(drawnDisabled);
    EXPECT_EQ(calls, "enter,"); // neither the click nor Return ran the handler again
    // onEnter returned false, so the wizard ends in BootFailed; the queued close box is handled
    // afterwards with no update running, so it quits.
    EXPECT_STREQ(updaterStateName(application->wizard()->state()), "BootFailed");
    EXPECT_TRUE(application->quitFlag()); // the close box, after the wait
}

// While the wizard waits for the keyboard after the update, the wheel it shows keeps turning.
TEST_F(FirmwareUpdaterAppTest, TheWheelTurnsWhileTheKeyboardIsAwaited) {
    // The virtual clock lets the test measure the time the wizard waits for the keyboard.
    GP::VirtualClock clock;
    GP::ScopedClock useVirtualClock(clock);
    restartWithTheKeyboard();
    startUpdates = true;
    onEnter = [] {
        return true;
    };
    display.advanceTime(1000);
    display.click(handle(), centreOf(u"FirmwareUpdaterButtonAction"));
    pump();
    SpinningProgressWheel& wheel = application->wizard()->wheel();
    ASSERT_STREQ(updaterStateName(application->wizard()->state()), "Updating");
    int countBeforeTheWait = -1, countAfterTheWait = -1;
    // The first scan stores the count before the wait and reports no keyboard; the next stores the
    // count after the wait and finds the keyboard.
    onScan = [&] {
        (countBeforeTheWait < 0 ? countBeforeTheWait : countAfterTheWait) = wheel.count();
        return countAfterTheWait >= 0; // found only after the wait
    };
    // The worker's status is set to done, and one tick of the timer manager lets the wizard act on
    // it.
    worker.set(UpdateStatus::kDone);
    const auto before = clock.now();
    application->timerManager().tick();
    pump();
    EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(5000));
    // One turn per window tick of the wait: 5000 / 40.
    EXPECT_GE(countAfterTheWait - countBeforeTheWait, 120);
}

} // namespace
