/*
 * Starts the libraries, then the upgrade logic and its description, then the application; shutDown
 * takes them down in reverse and may run twice, once from its caller and once from the destructor.
 * TickWork lends the application's timer to optional per-tick work. It pauses the timer while the
 * work reports nothing pending and resumes it on any device change.
 */
#include "app/gui/TARNUpdaterAppModule.h"

#include "app/gui/FirmwareUpdaterApp.h"
#include "gp/src/common/DeviceNotificationHelper.h"
#include "gp/src/common/Foundation.h"
#include "uia/src/Application.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Events.h"
#include "uia/src/Library.h"
#include "updater/KeyboardLock.h"
#include "updater/TARNUpdaterTexts.h"
#include "updater/TARNUpdaterUpgradeLogic.h"
#include "updater/UpdaterDescription.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DevicePath.h"
#include "vwl/src/style/Library.h"

// Runs the module's tick work on the application's 40 ms timer, and only
// while the work asks for it: a device change is what gives it more to do.
class TickWork : public UIA::EventTarget, public GP::DeviceNotificationListener {
public:
    // The timer exists before the listener is registered, so the first device notification already
    // has a timer to resume.
    TickWork(UIA::Application& application, std::function<bool()> work)
        : application_(application), work_(std::move(work)),
          timer_(application.timerManager().addTimer(this, 0, -20)) {
        GP::DeviceNotificationHelper::instance().registerListener(this);
    }
    // The listener goes first, so no device change can resume a timer that is being removed.
    ~TickWork() override {
        GP::DeviceNotificationHelper::instance().unregisterListener(this);
        application_.timerManager().removeTimer(timer_);
    }
    bool handleEvent(int eventCode, void*) override {
        if (eventCode != UIA::kTimerEvent)
            return false;
        // When the work returns false, ticks stop until onDeviceChange resumes them.
        if (!work_())
            application_.timerManager().pauseTimer(timer_);
        return true;
    }
    void onDeviceChange(bool) override { application_.timerManager().resumeTimer(timer_); }

private:
    UIA::Application& application_;
    std::function<bool()> work_;
    UIA::TimerNode* timer_;
};

TARNUpdaterAppModule::TARNUpdaterAppModule() = default;

TARNUpdaterAppModule::~TARNUpdaterAppModule() {
    shutDown();
}

void TARNUpdaterAppModule::setTickWork(std::function<bool()> work) {
    tickWork_ = std::move(work);
}

bool TARNUpdaterAppModule::startUp() {
    GP::tFoundationSetup foundation;
    foundation.applicationCode = GP::fourCharCode("QRVL");
    foundation.applicationName = kTARNUpdaterCaption;
    foundation.builtForVersion = 0x02030000;
    foundation.buildWord = 0x000F0001;
    GP::initialize(foundation);
    UIA::initialize(0x04010000, 0x000F0001);
    VWL::initialize(0x00010000, 0x000F0001);
    VWL::setOption(VWL::kSkinFolderOption, 1);

    logic_ = new TARNUpdaterUpgradeLogic();
    description_ = new UpdaterDescription(tarnUpdaterTexts(), logic_->callbacks());

    // The key of the keyboard the logic has open, as tarn-firmware makes it.
    auto lockKey = [logic = logic_, simulated = simulated_] {
        // The device is read each time a key is asked for. simulated_ was copied when startUp ran,
        // so setKeyboardsSimulated has to come before startUp.
        const VHL2::DFUDevice& device = logic->device();
        return KeyboardLock::keyFor(GP::toUtf8(device.info().serialNumber),
                                    VHL2::deviceLocation(device.path().path), simulated);
    };
    if (!setApplication(std::make_unique<FirmwareUpdaterApp>(description_, lockKey)))
        return false;
    // Without tick work, no TickWork is made, so no timer or device listener is registered.
    if (tickWork_)
        ticker_ = std::make_unique<TickWork>(*application(), tickWork_);
    return true;
}

void TARNUpdaterAppModule::shutDown() {
    // All three are empty when nothing was started or shutDown already ran, so the destructor's
    // call then does nothing.
    if (!logic_ && !description_ && !application())
        return;
    // The ticker goes before the application, because it removes its timer from the application's
    // timer manager; the description and logic outlive the application that points at them.
    ticker_.reset();
    releaseApplication();
    delete description_;
    description_ = nullptr;
    delete logic_;
    logic_ = nullptr;
    VWL::shutdown();
    UIA::shutdown();
    GP::shutdown();
}
