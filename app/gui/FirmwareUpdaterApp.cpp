#include "app/gui/FirmwareUpdaterApp.h"

#include "app/gui/BusyWindowServer.h"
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
#include "updater/UpdaterDescription.h"
#include "vwl/src/accessibility/Accessibility.h"
#include "vwl/src/style/ManagerContainer.h"
#include "vwl/src/widgets/AlertDialog.h"
#include "wizard/SpinningProgressWheel.h"
#include "wizard/UpdateWizardMainWidget.h"

#include <boost/bind/bind.hpp>

namespace {

constexpr char16_t kQuitQuestion[] =
    u"An update is currently in progress.\nDo you really want to quit ?";

} // namespace

const char16_t* const FirmwareUpdaterApp::kKnowledgeBaseAddress =
    u"https://www.vexmar.example/support/knowledge-base";
const char16_t* const FirmwareUpdaterApp::kHomePageAddress = u"https://www.vexmar.example/";

FirmwareUpdaterApp::FirmwareUpdaterApp(UpdaterDescription* description)
    : description(description) {}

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

    // The windows take the display's scale; the pictures that match it come
    // with the stylesheet.
    if (UIA::Display* display = UIA::currentDisplay())
        managerContainer().setDeviceScale(UIA::windowScale(*display));
    managerContainer().loadStylesheet("FirmwareUpdaterStyles.txt");
    // Before the windows exist, so that a screen reader finds each from its start.
    VWL::startAccessibility(description->applicationName, messageLoop());

    wizard_ = std::make_shared<UpdateWizardMainWidget>(
        description->deviceName(), description->productTag(), description->productTag2(),
        description->shortName(), description->caption(), description->rightsLine(),
        description->version(), description->contributors1(), description->contributors2(),
        description->contributors3(), description->contributors4(), description->contributors5());
    aboutCommand = boost::bind(&UpdateWizardMainWidget::onAbout, wizard_);
    wizard_->attachLogic(description->scanForDevice(), description->enterUpdateMode(),
                         description->findDeviceInUpdateMode(), description->startUpdate(),
                         description->getDeviceInfo());

    window_ = UpdaterMainWindow::open(wizard_, managerContainer().sharedStyles(),
                                      description->windowTitle());
    if (!window_)
        return false;
    if (module())
        module()->setMainWindow(window_.get());
    else
        setMainWindow(window_.get());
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
    GP::setAlertProvider(nullptr);
    busyServer_.reset();
    VWL::App::finish();
    window_.reset();
    VWL::stopAccessibility();
    aboutCommand.clear();
    wizard_.reset();
    guard_.reset();
}

bool FirmwareUpdaterApp::handleEvent(int eventId, void* data) {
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
        const int answer = GP::alert(kQuitQuestion, GP::kLayoutYesNo, GP::kAnswerNo,
                                     GP::kIconQuestion, GP::String(kTARNUpdaterCaption));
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
