#pragma once

#include "app/gui/UpdaterMainWindow.h"
#include "gp/src/common/Clock.h"
#include "uia/src/Application.h"
#include "uia/testing/HeadlessSession.h"
#include "updater/UpdaterDescription.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/Window.h"
#include "vwl/testing/WidgetDriver.h"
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
// a virtual clock and ticks given by the test. Clicks go through the pointer,
// so a button the user could not reach fails the test.
class WizardFixture : public ::testing::Test, public UIA::HeadlessSession {
protected:
    void SetUp() override {
        application = std::make_unique<UIA::Application>(loop, timerFactory());
        ASSERT_TRUE(resources.loadStylesheet("FirmwareUpdaterStyles.txt"));
    }
    void TearDown() override {
        window.reset();
        wizard.reset();
        application.reset();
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
        window = UpdaterMainWindow::open(wizard, resources.sharedStyles(), u"TRN Firmware Updater");
        ASSERT_TRUE(window);
        application->setMainWindow(window.get());
        window->show();
        pump();
    }

    std::string stateName() const { return updaterStateName(wizard->state()); }
    VWL::TestSupport::WidgetDriver driver() { return {*this, *window}; }
    void click(const VWL::Widget& widget) { driver().click(widget.name()); }
    void key(int key) { driver().key(key); }

    std::unique_ptr<UIA::Application> application;
    VWL::ManagerContainer resources;
    GP::VirtualClock clock;
    GP::ScopedClock useVirtualClock{clock};
    ScriptedLogic logic;
    std::shared_ptr<UpdateWizardMainWidget> wizard;
    std::unique_ptr<UpdaterMainWindow> window;
    int quitRequests = 0;
};
