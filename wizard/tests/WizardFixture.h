#pragma once

#include "gp/src/common/Clock.h"
#include "uia/src/Application.h"
#include "uia/src/Display.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/headless/HeadlessDisplay.h"
#include "uia/src/headless/HeadlessTimerBridge.h"
#include "updater/UpdaterDescription.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Window.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The logic's five callbacks, answering from a script and writing down every call.
struct ScriptedLogic {
    struct tDevice {
        int productId = 0x1350;
        GP::String serial = u"TN49B1001";
        GP::String installed = u"68";
        GP::String newest = u"69";
        bool updateAvailable = true;
    };

    std::deque<bool> scans{true};  // answers in turn; the last one repeats
    std::deque<bool> enters{true}; // answers in turn; the last one repeats
    bool findResult = false;
    bool startResult = true;
    tDevice device;
    tDevice afterUpdate{0x1350, u"TN49B1001", u"69", u"69", false};
    bool updated = false; // the worker reported: the keyboard now answers as `afterUpdate`
    std::string calls;    // "scan,info,..." in order
    UpdateStatus status;  // the handle the wizard gave startUpdate

    void note(const char* call) { calls += calls.empty() ? call : std::string(",") + call; }
    static bool next(std::deque<bool>& answers) {
        const bool answer = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        return answer;
    }

    ScanForDeviceCallback scan() {
        return [this] {
            note("scan");
            return next(scans);
        };
    }
    EnterUpdateModeCallback enter() {
        return [this] {
            note("enter");
            return next(enters);
        };
    }
    FindDeviceInUpdateModeCallback find() {
        return [this] {
            note("find");
            return findResult;
        };
    }
    StartUpdateCallback start() {
        return [this](UpdateStatus& s) {
            note("start");
            if (!startResult) {
                s.set(UpdateStatus::kNotStarted);
                return false;
            }
            s.set(UpdateStatus::kRunning);
            status = s;
            return true;
        };
    }
    GetDeviceInfoCallback info() {
        return [this](VHL2::USBDeviceInfo& info, GP::String& installed, GP::String& newest,
                      bool& available) {
            note("info");
            const tDevice& d = updated ? afterUpdate : device;
            newest = d.newest;
            info.productId = std::uint16_t(d.productId);
            info.serialNumber = d.serial;
            installed = d.installed;
            available = d.updateAvailable;
        };
    }
    // The worker ends with this status.
    void finishUpdate(int result) {
        updated = result > 0;
        status.set(result);
    }
};

// The wizard in a window of the headless backend, with the real stylesheet,
// a virtual clock and ticks given by the test.
class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        UIA::setCurrentDisplay(&display);
        application =
            std::make_unique<UIA::Application>(loop, UIA::HeadlessTimerBridge::factory(&bridge));
        ASSERT_TRUE(resources.loadStylesheet("FirmwareUpdaterStyles.txt"));
    }
    void TearDown() override {
        window.reset();
        wizard.reset();
        application.reset();
        UIA::setCurrentDisplay(nullptr);
    }

    std::shared_ptr<UpdateWizardMainWidget>
    makeWizard(GP::String title = u"TARN SERIES FIRMWARE UPDATER") {
        auto w = std::make_shared<UpdateWizardMainWidget>(
            u"TARN SERIES Keyboard", u"TARN", u"TARN", u"TRN Firmware Updater", std::move(title),
            u"\u00a9 Vexmar", u"1.1.2 (R110)", u"One", u"Two", u"Three", u"Four", u"");
        w->setQuitRequest([this] { ++quitRequests; });
        return w;
    }

    // Builds the wizard, attaches the logic (its first scan runs here) and opens the window.
    void start() {
        wizard = makeWizard();
        wizard->attachLogic(logic.scan(), logic.enter(), logic.find(), logic.start(), logic.info());
        openWindow();
    }

    void openWindow() {
        window = std::make_unique<VWL::Window<UIA::StandaloneWindow>>();
        window->setStyleSet(resources.sharedStyles());
        wizard->setName(u"FirmwareUpdaterMainWidget");
        window->setRootWidget(wizard);
        UIA::tWindowCreateParams params;
        params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize | UIA::kTitleGiven;
        params.title = u"TRN Firmware Updater";
        params.right = 627;
        params.bottom = 335;
        ASSERT_TRUE(window->create(params, UIA::kNormalWindow, UIA::kStyleCaption));
        application->setMainWindow(window.get());
        window->show();
        pump();
    }

    void pump() {
        UIA::tMessage message;
        while (loop.peekMessage(message))
            loop.dispatch(message);
    }
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            bridge->fire();
            pump();
        }
    }
    std::string stateName() const { return updaterStateName(wizard->state()); }
    // A click of the pointer at the button's centre, through the window: a
    // hidden, empty or covered button fails here.
    void click(VWL::Button& button) {
        pump();
        ASSERT_TRUE(button.isVisible() && button.isEffectivelyVisible()) << describe(button);
        const UIA::tRect r = button.visibleRect();
        ASSERT_FALSE(r.isEmpty()) << describe(button);
        const UIA::tPoint at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        bool reaches = false;
        for (const VWL::Widget* w = window->widgetAt(at); w && !reaches; w = w->parentWidget())
            reaches = w == &button;
        ASSERT_TRUE(reaches) << describe(button);
        // A user's clicks are seconds apart, not one double click.
        display.advanceTime(1000);
        display.click(window->handle(), at);
        pump();
    }
    std::string describe(const VWL::Widget& widget) const {
        return GP::toUtf8(widget.name()) + " in\n" + window->describeTree();
    }

    UIA::MessageLoop loop;
    UIA::HeadlessDisplay display{loop};
    UIA::HeadlessTimerBridge* bridge = nullptr;
    std::unique_ptr<UIA::Application> application;
    VWL::ManagerContainer resources;
    GP::VirtualClock clock;
    GP::ScopedClock useVirtualClock{clock};
    ScriptedLogic logic;
    std::shared_ptr<UpdateWizardMainWidget> wizard;
    std::unique_ptr<VWL::Window<UIA::StandaloneWindow>> window;
    int quitRequests = 0;
};
