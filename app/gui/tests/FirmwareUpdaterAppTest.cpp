#include "app/gui/FirmwareUpdaterApp.h"

#include "app/gui/UpdaterMainWindow.h"
#include "gp/src/common/Alert.h"
#include "uia/src/Display.h"
#include "uia/src/Events.h"
#include "uia/testing/HeadlessSession.h"
#include "updater/TARNUpdaterTexts.h"
#include "updater/UpdaterDescription.h"
#include "wizard/AboutOverlay.h"
#include "wizard/UpdateWizardMainWidget.h"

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
        callbacks.scanForDevice = [] {
            return false;
        };
        callbacks.enterUpdateMode = [] {
            return false;
        };
        callbacks.findDeviceInUpdateMode = [] {
            return false;
        };
        callbacks.startUpdate = [](UpdateStatus&) {
            return false;
        };
        callbacks.getDeviceInfo = [](VHL2::USBDeviceInfo&, GP::String&, GP::String& newest, bool&) {
            newest = u"69";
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
        GP::setAlertHook([this](const GP::tAlertRequest& request) {
            alerts.push_back(request);
            return answer;
        });
        application = std::make_unique<FirmwareUpdaterApp>(&*description);
        ASSERT_TRUE(application->start());
    }
    void TearDown() override {
        if (application)
            application->finish();
        application.reset();
        GP::setAlertHook(nullptr);
    }

    // The close box, as the window manager sends it; true when the program leaves.
    bool askQuit() {
        display.injectClose(application->window()->handle());
        pump();
        return application->quitFlag();
    }

    std::optional<UpdaterDescription> description;
    std::unique_ptr<FirmwareUpdaterApp> application;
    bool updateRunning = false;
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
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_TRUE(application->wizard()->overlay().isVisible());
}

TEST_F(FirmwareUpdaterAppTest, QuitCommandClosesTheWindowAndSetsTheFlag) {
    std::uint32_t command = UIA::kQuitCommand;
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_TRUE(application->quitFlag());
    EXPECT_EQ(application->mainWindow(), nullptr);
}

TEST_F(FirmwareUpdaterAppTest, QuitCommandDuringUpdateAnsweredNoKeepsTheWindow) {
    updateRunning = true;
    std::uint32_t command = UIA::kQuitCommand;
    EXPECT_TRUE(application->handleEvent(UIA::kCommandEvent, &command));
    EXPECT_FALSE(application->quitFlag());
    EXPECT_NE(application->mainWindow(), nullptr);
}

TEST_F(FirmwareUpdaterAppTest, ASecondInstanceIsRefused) {
    FirmwareUpdaterApp second(&*description);
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.window(), nullptr);
}

} // namespace
