#include "app/gui/FirmwareUpdaterApp.h"

#include "app/gui/BusyWindowServer.h"
#include "app/gui/UpdaterCommandLine.h"
#include "app/gui/UpdaterMainWindow.h"
#include "gp/src/common/Alert.h"
#include "gp/src/common/Log.h"
#include "uia/src/AppModule.h"
#include "uia/src/Display.h"
#include "uia/src/DisplayScale.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Session.h"
#include "uia/src/SingleInstanceGuard.h"
#include "uia/src/WebAddress.h"
#include "updater/TARNUpdaterTexts.h"
#include "updater/UpdateOutcome.h"
#include "updater/UpdaterDescription.h"
#include "vwl/src/accessibility/Accessibility.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/AlertDialog.h"
#include "wizard/SpinningProgressWheel.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <boost/bind/bind.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char16_t kQuitQuestion[] =
    u"An update is currently in progress.\nDo you really want to quit ?";

void sayOnStandardError(const GP::String& text) {
    std::fprintf(stderr, "tarn-updater: %s\n", GP::toUtf8(text).c_str());
    std::fflush(stderr);
}

} // namespace

const char16_t* const FirmwareUpdaterApp::kKnowledgeBaseAddress =
    u"https://www.vexmar.example/support/knowledge-base";
const char16_t* const FirmwareUpdaterApp::kHomePageAddress = u"https://www.vexmar.example/";

FirmwareUpdaterApp::FirmwareUpdaterApp(UpdaterDescription* description,
                                       std::function<std::string()> lockKey)
    : description(description), lockKey_(std::move(lockKey)) {}

FirmwareUpdaterApp::~FirmwareUpdaterApp() {
    FirmwareUpdaterApp::finish();
}

bool FirmwareUpdaterApp::start() {
    setApplicationName(description->applicationName);
    if (!VWL::App::start())
        return false;
    GP::setAlertProvider(VWL::AlertDialog::provider(managerContainer()));

    // One instance per user and session: another desktop of the same user gets a window of its own.
    const GP::String session = UIA::sessionName();
    guard_ = std::make_unique<UIA::SingleInstanceGuard>(
        session.empty() ? description->instanceName()
                        : description->instanceName() + u"@" + session);
    const std::vector<std::string> noArguments;
    if (!guard_->acquire(module() ? module()->arguments() : noArguments))
        return false;
    guard_->listen(messageLoop(), *this);

    // The window manager frames and maps a new window in milliseconds of its
    // own; it does so while the stylesheet is read and the wizard is made,
    // and the window's first expose finds the wizard in it.
    window_ = UpdaterMainWindow::openEmpty(description->windowTitle());
    if (!window_)
        return false;
    if (module())
        module()->setMainWindow(window_.get());
    else
        setMainWindow(window_.get());

    // The windows take the display's scale; the pictures that match it come
    // with the stylesheet.
    if (UIA::Display* display = UIA::currentDisplay())
        managerContainer().setDeviceScale(UIA::windowScale(*display));
    managerContainer().loadStylesheet("FirmwareUpdaterStyles.txt");

    wizard_ = std::make_shared<UpdateWizardMainWidget>(
        description->deviceName(), description->productTag(), description->productTag2(),
        description->shortName(), description->caption(), description->rightsLine(),
        description->version(), description->contributors1(), description->contributors2(),
        description->contributors3(), description->contributors4(), description->contributors5());
    aboutCommand = boost::bind(&UpdateWizardMainWidget::onAbout, wizard_);
    // The keyboard is locked before it is switched into update mode, and the
    // system kept awake while the worker writes it, as tarn-firmware does.
    const auto enterUpdateMode = description->enterUpdateMode();
    const auto findDeviceInUpdateMode = description->findDeviceInUpdateMode();
    const auto startUpdate = description->startUpdate();
    wizard_->attachLogic(
        description->scanForDevice(),
        [this, enterUpdateMode] { return lockKeyboard() && enterUpdateMode(); },
        [this, findDeviceInUpdateMode] { return lockKeyboard() && findDeviceInUpdateMode(); },
        [this, startUpdate](UpdateStatus& status) {
            holdForUpdate();
            return startUpdate(status);
        },
        description->getDeviceInfo());

    window_->setContent(wizard_, managerContainer().sharedStyles());
    // Looking for the accessibility bus takes milliseconds, more where a
    // session bus has none: the window is shown first. The screen reader then
    // hears of the windows that exist as if they had just been made.
    window_->whenFirstShown([this] {
        messageLoop().postCall(
            [this] { VWL::startAccessibility(description->applicationName, messageLoop()); });
    });
    UpdateWizardMainWidget* wizard = wizard_.get();
    UpdaterMainWindow* window = window_.get();
    busyServer_ = std::make_unique<BusyWindowServer>(
        messageLoop(), *window, [window] { window->update(); },
        [wizard] {
            // The wheel turns as the wizard's own tick would turn it; the wizard itself is busy.
            SpinningProgressWheel& wheel = wizard->wheel();
            if (wheel.isVisible() && wheel.running())
                wheel.onTimer();
        });
    return true;
}

void FirmwareUpdaterApp::finish() {
    if (watch_) {
        timerManager().removeTimer(watch_);
        watch_ = nullptr;
    }
    GP::setAlertProvider(nullptr);
    busyServer_.reset();
    VWL::App::finish();
    window_.reset();
    VWL::stopAccessibility();
    aboutCommand.clear();
    wizard_.reset();
    guard_.reset();
}

bool FirmwareUpdaterApp::updating() const {
    return wizard_ && wizard_->state() == kStateUpdating;
}

bool FirmwareUpdaterApp::lockKeyboard() {
    if (lock_.held() || !lockKey_)
        return true;
    switch (lock_.acquire(lockKey_())) {
    case KeyboardLock::kLocked:
        break;
    case KeyboardLock::kUnavailable:
        // The lock guards against a mistake; the update does not need it.
        GP::log("UI.App", GP::fromUtf8("the keyboard cannot be locked: " + lock_.error()));
        return true;
    case KeyboardLock::kBusy:
        GP::log("UI.App", u"the keyboard is being updated by another program");
        GP::alert(GP::formatText(kKeyboardBusyText, {description->deviceName()}), GP::kLayoutOK,
                  GP::kAnswerOK, GP::kIconWarning, GP::String(kTARNUpdaterCaption));
        return false;
    }
    holdForUpdate();
    return true;
}

void FirmwareUpdaterApp::holdForUpdate() {
    if (!inhibitor_)
        inhibitor_.emplace("tarn-updater", "Updating the firmware of a TARN SERIES keyboard");
    watchForTheUpdateToEnd();
}

void FirmwareUpdaterApp::watchForTheUpdateToEnd() {
    if (!watch_)
        watch_ = timerManager().addTimer(this, 0, -30);
}

void FirmwareUpdaterApp::releaseAfterUpdate() {
    inhibitor_.reset();
    lock_.release();
}

void FirmwareUpdaterApp::endAfterUpdate() {
    endAfterUpdate_ = true;
    watchForTheUpdateToEnd();
}

void FirmwareUpdaterApp::onTerminateRequest(int signal) {
    if (!updating()) {
        requestQuit();
        return;
    }
    // As tarn-firmware: the first is held, a second ends at once; a hang-up
    // is never taken for a second one.
    if (heldSignals_ > 0 && signal != SIGHUP) {
        sayOnStandardError(kStoppedText);
        description->stopUpdate()();
        std::fflush(nullptr);
        // The stopped worker may still be sending: no teardown under it.
        std::_Exit(kExitInterrupted);
    }
    if (heldSignals_++ == 0)
        sayOnStandardError(kSignalHeldText);
    endAfterUpdate();
}

bool FirmwareUpdaterApp::handleEvent(int eventId, void* data) {
    if (eventId == UIA::kTimerEvent) {
        // The wizard left the update step: its result is shown (or would be).
        if (!watch_ || updating())
            return true;
        timerManager().removeTimer(watch_);
        watch_ = nullptr;
        releaseAfterUpdate();
        if (endAfterUpdate_) {
            const int state = wizard_->state();
            sayOnStandardError(
                GP::formatText(updaterStateText(state),
                               {description->deviceName(), GP::toString(wizard_->updateStatus()),
                                description->shortName()}));
            setExitCode(exitCodeForState(state));
            requestQuit();
        }
        return true;
    }
    if (eventId == UIA::kDisplayLostEvent || eventId == UIA::kMainWindowDestroyedEvent) {
        if (updating()) {
            sayOnStandardError(eventId == UIA::kDisplayLostEvent
                                   ? kDisplayLostDuringUpdateText
                                   : kWindowDestroyedDuringUpdateText);
            // A start from now on must open a window of its own, not hand
            // over to this process, which has none to raise.
            guard_.reset();
            endAfterUpdate();
            return true;
        }
        if (eventId == UIA::kDisplayLostEvent) {
            sayOnStandardError(u"the connection to the X display was lost");
            setExitCode(kUpdaterExitNoDisplay);
        }
        return VWL::App::handleEvent(eventId, data);
    }
    if (eventId == UIA::kTerminateRequestEvent && data) {
        onTerminateRequest(*static_cast<int*>(data));
        return true;
    }
    if (eventId == UIA::kCommandEvent && data) {
        switch (*static_cast<std::uint32_t*>(data)) {
        case UIA::kShowAboutCommand:
            if (aboutCommand)
                aboutCommand();
            return true;
        case UIA::kOpenKnowledgeBaseCommand:
            UIA::openWebAddress(kKnowledgeBaseAddress);
            return true;
        case UIA::kOpenHomePageCommand:
            UIA::openWebAddress(kHomePageAddress);
            return true;
        default:
            break;
        }
    }
    if (eventId == UIA::kQuitRequestEvent && data && description->isUpdateRunning()()) {
        // The worker may end while the question is open: then it was never
        // needed, and the quit goes on as if it had not been asked.
        bool withdrawn = false;
        const auto workerEnded = [this, &withdrawn] {
            withdrawn = wizard_ && wizard_->updateStatus() != UpdateStatus::kRunning;
            return withdrawn;
        };
        const int answer =
            GP::alertUnless(workerEnded, kQuitQuestion, GP::kLayoutYesNo, GP::kAnswerNo,
                            GP::kIconQuestion, GP::String(kTARNUpdaterCaption));
        if (withdrawn)
            return VWL::App::handleEvent(eventId, data);
        if (answer == GP::kAnswerNo)
            *static_cast<bool*>(data) = false;
        else {
            GP::log("UI.App", u"quitting during the update: the worker is asked to stop");
            description->stopUpdate()();
        }
        return true;
    }
    if (eventId == UIA::kCopyDataEvent && data) {
        const auto& copy = *static_cast<UIA::tCopyDataEvent*>(data);
        if (copy.identifier == UIA::kOpenFileCopyDataId) {
            // UTF-16 with its terminating zero; nothing in this program opens files.
            GP::String path;
            for (std::size_t i = 0; i + 1 < copy.bytes.size(); i += 2) {
                const char16_t c = char16_t(copy.bytes[i] | (copy.bytes[i + 1] << 8));
                if (c == 0)
                    break;
                path += c;
            }
            GP::log("UI.App", u"handed over by a second start: " + path);
            return true;
        }
    }
    return VWL::App::handleEvent(eventId, data);
}
