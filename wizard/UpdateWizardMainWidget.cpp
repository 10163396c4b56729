/*
 * Main widget of the firmware update wizard. The constructor builds the title panel, the body
 * panel with revision rows, info panel and buttons, and the About overlay. attachLogic stores the
 * device callbacks and runs the first action. onAction moves the wizard through state_ (waiting
 * for a device, update available, boot failed, updating) by calling those callbacks, and showState
 * restyles the info panel and buttons from wizardStateLook. During an update onTimer polls status_
 * once per tick. The callbacks are called without checks, so attachLogic must come before any
 * action, key or revision read.
 */
#include "wizard/UpdateWizardMainWidget.h"

#include "gp/src/common/Clock.h"
#include "gp/src/common/Log.h"
#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "updater/FirmwareCatalogue.h"
#include "updater/TARNUpdaterTexts.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Label.h"
#include "vwl/src/widgets/MultilineLabel.h"
#include "wizard/AboutOverlay.h"
#include "wizard/SpinningProgressWheel.h"
#include "wizard/WizardStateTable.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace {

// How long onTimer waits before a second scan when the update reported done but the device was not
// found.
constexpr std::chrono::milliseconds kMissingKeyboardWait(5000);

struct tRevisionRow {
    const char16_t* caption;
    const char* captionClass;
    const char* valueClass;
};

// Same order as the value pointers in buildBodyPanel: newest, installed, serial number.
constexpr tRevisionRow kRevisionRows[3] = {
    {u"Newest Firmware", "FirmwareUpdaterNewestFirmwareRevisionLabel",
     "FirmwareUpdaterNewestFirmwareRevisionValue"},
    {u"Installed Firmware", "FirmwareUpdaterInstalledFirmwareRevisionLabel",
     "FirmwareUpdaterInstalledFirmwareRevisionValue"},
    {u"Serial Number", "FirmwareUpdaterSerialNumberLabel", "FirmwareUpdaterSerialNumberValue"},
};

} // namespace

UpdateWizardMainWidget::UpdateWizardMainWidget(GP::String deviceName, GP::String productTag,
                                               GP::String productTag2, GP::String applicationName,
                                               GP::String title, GP::String rightsLine,
                                               GP::String version, GP::String contributors1,
                                               GP::String contributors2, GP::String contributors3,
                                               GP::String contributors4, GP::String contributors5)
    : deviceName_(std::move(deviceName)), productTag_(std::move(productTag)),
      productTag2_(std::move(productTag2)), applicationName_(std::move(applicationName)),
      title_(std::move(title)), rightsLine_(std::move(rightsLine)),
      version_(std::move(version)), contributors_{
                                        std::move(contributors1), std::move(contributors2),
                                        std::move(contributors3), std::move(contributors4),
                                        std::move(contributors5)} {
    // The overlay is added last, after the title and body panels.
    buildTitlePanel();
    buildBodyPanel();
    buildOverlay();
    setLayout(TopToBottom, "FirmwareUpdaterMainWidget");
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

void UpdateWizardMainWidget::buildTitlePanel() {
    titlePanel_ = std::make_shared<VWL::Bar>();
    addChild(titlePanel_, u"FirmwareUpdaterTitlePanel");
    titlePanel_->setLayout(RightToLeft, "FirmwareUpdaterTitlePanel");

    headline_ = std::make_shared<VWL::Label>();
    titlePanel_->addChild(headline_, u"FirmwareUpdaterTitlePanelHeadline");
    headline_->setText(title_);

    aboutButton_ = std::make_shared<VWL::Button>();
    // The About button is a child of the headline label, not of the title panel.
    headline_->addChild(aboutButton_, u"FirmwareUpdaterTitlePanelAbout");
    aboutButton_->setText(u"About", "FirmwareUpdaterTitlePanelAbout");
    aboutButton_->clicked.connect([this](VWL::tSignalData*) { onAbout(); });
}

void UpdateWizardMainWidget::buildBodyPanel() {
    bodyPanel_ = std::make_shared<VWL::Bar>();
    addChild(bodyPanel_, u"FirmwareUpdaterBodyPanel");
    bodyPanel_->setLayout(TopToBottom, "FirmwareUpdaterBodyPanel");

    firmwarePanel_ = std::make_shared<VWL::Bar>();
    bodyPanel_->addChild(firmwarePanel_, u"FirmwareUpdaterFirmwarePanel");
    firmwarePanel_->setLayout(TopToBottom, "FirmwareUpdaterFirmwarePanel");

    auto firmwareBody = std::make_shared<VWL::Bar>();
    firmwarePanel_->addChild(firmwareBody, u"FirmwareUpdaterFirmwarePanelBody");
    firmwareBody->setLayout(LeftToRight, "FirmwareUpdaterFirmwarePanelBody");

    auto revisions = std::make_shared<VWL::Bar>();
    firmwareBody->addChild(revisions, u"FirmwareUpdaterFirmwarePanelRevisions");
    revisions->setLayout(TopToBottom, "FirmwareUpdaterFirmwarePanelRevisions");

    // Pointers to the members, so the loop can store each row's value label in its field.
    std::shared_ptr<VWL::Label>* values[3] = {&newestValue_, &installedValue_, &serialValue_};
    for (int i = 0; i < 3; ++i) {
        auto row = std::make_shared<VWL::Bar>();
        revisions->addChild(row, u"FirmwareUpdaterFirmwarePanelRevisionsRow");
        row->setAutoBreadth();
        // In each row the value is added before its caption. The rows share the names "Value" and
        // "Label", so only their style classes tell them apart.
        row->setLayout(LeftToRight);
        auto value = std::make_shared<VWL::Label>();
        row->addChild(value, u"Value");
        value->setText(u"", kRevisionRows[i].valueClass);
        auto caption = std::make_shared<VWL::Label>();
        row->addChild(caption, u"Label");
        caption->setText(kRevisionRows[i].caption, kRevisionRows[i].captionClass);
        *values[i] = value;
    }

    deviceImage_ = std::make_shared<VWL::Bar>();
    firmwareBody->addChild(deviceImage_, u"FirmwareUpdaterFirmwarePanelDeviceImage");
    deviceImage_->setLayout(TopToBottom, "FirmwareUpdaterFirmwarePanelDeviceImage");
    // Starts with the product tag given to the constructor; onAction replaces it with the
    // catalogue's model tag once a device is found.
    deviceImage_->setAttribute("product", productTag_);

    deviceImageOverlay_ = std::make_shared<VWL::Label>();
    deviceImage_->addChild(deviceImageOverlay_, u"FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
    deviceImageOverlay_->setText(u"");
    deviceImageOverlay_->setVisible(true);

    infoPanel_ = std::make_shared<VWL::Bar>();
    bodyPanel_->addChild(infoPanel_, u"FirmwareUpdaterInfoPanel");
    infoPanel_->setLayout(LeftToRight, "Panel");

    infoIcon_ = std::make_shared<VWL::Label>();
    infoPanel_->addChild(infoIcon_, u"FirmwareUpdaterInfoPanelIcon");
    infoIcon_->setText(u"");
    infoIcon_->setVisible(true);

    wheel_ = std::make_shared<SpinningProgressWheel>();
    infoPanel_->addChild(wheel_, u"FirmwareUpdaterSpinningProgressWheel");
    wheel_->setLayout(LeftToRight, "Panel");
    wheel_->setVisible(false);

    infoLabelBar_ = std::make_shared<VWL::Bar>();
    infoPanel_->addChild(infoLabelBar_, u"FirmwareUpdaterInfoPanelLabelBar");
    infoLabelBar_->fitBreadthToChildren();
    infoLabelBar_->setVisible(true);

    infoLabel_ = std::make_shared<VWL::MultilineLabel>();
    infoLabelBar_->addChild(infoLabel_, u"FirmwareUpdaterInfoPanelLabel");
    infoLabel_->setText(GP::formatText(updaterStateText(kStateWaitingForDevice), {deviceName_}));
    // The label's height follows its text; onLayoutFinished centres it vertically in the info
    // panel.
    infoLabel_->setHeightFollowsText(true);

    buttonPanel_ = std::make_shared<VWL::Bar>();
    bodyPanel_->addChild(buttonPanel_, u"FirmwareUpdaterButtonPanel");
    buttonPanel_->setLayout(RightToLeft, "Panel");

    actionButton_ = std::make_shared<VWL::Button>();
    buttonPanel_->addChild(actionButton_, u"FirmwareUpdaterButtonAction");
    // Placeholder until showState gives the state's action text.
    actionButton_->setText(u"?ACTION?");
    actionButton_->clicked.connect([this](VWL::tSignalData*) { onAction(); });

    quitButton_ = std::make_shared<VWL::Button>();
    buttonPanel_->addChild(quitButton_, u"FirmwareUpdaterButtonQuit");
    quitButton_->setText(u"QUIT");
    quitButton_->clicked.connect([this](VWL::tSignalData*) { onQuit(); });
}

void UpdateWizardMainWidget::buildOverlay() {
    overlay_ = std::make_shared<AboutOverlay>();
    addChild(overlay_, u"FirmwareUpdaterOverlay");
    AboutOverlay::tTexts texts;
    texts.title = title_;
    texts.applicationName = applicationName_;
    texts.rightsLine = rightsLine_;
    texts.version = version_;
    for (int i = 0; i < 5; ++i)
        texts.contributors[std::size_t(i)] = contributors_[i];
    overlay_->build(texts);
    overlay_->clicked.connect([this](VWL::tSignalData*) { onOverlayClicked(); });
}

void UpdateWizardMainWidget::attachLogic(ScanForDeviceCallback scanForDevice,
                                         EnterUpdateModeCallback enterUpdateMode,
                                         FindDeviceInUpdateModeCallback findDeviceInUpdateMode,
                                         StartUpdateCallback startUpdate,
                                         GetDeviceInfoCallback getDeviceInfo) {
    scanForDevice_ = std::move(scanForDevice);
    enterUpdateMode_ = std::move(enterUpdateMode);
    findDeviceInUpdateMode_ = std::move(findDeviceInUpdateMode);
    startUpdate_ = std::move(startUpdate);
    getDeviceInfo_ = std::move(getDeviceInfo);
    // The stored callbacks are used at once: the revision labels are reset, the waiting state is
    // shown and onAction runs once without a click.
    resetRevisionLabels();
    showState(kStateWaitingForDevice);
    onAction();
}

// Only the newest revision is taken from the callback; installed revision and serial number show
// "-" until a device is read.
void UpdateWizardMainWidget::resetRevisionLabels() {
    VHL2::USBDeviceInfo info;
    GP::String installed, newest;
    bool updateAvailable = false;
    getDeviceInfo_(info, installed, newest, updateAvailable);
    newestValue_->setText(newest);
    installedValue_->setText(u"-");
    serialValue_->setText(u"-");
}

int UpdateWizardMainWidget::readDeviceInfo(bool& updateAvailable) {
    VHL2::USBDeviceInfo info;
    GP::String installed, newest;
    // Reset first, so it reads false if the callback never sets it. All three labels are refreshed
    // and the product id is returned for the catalogue lookup.
    updateAvailable = false;
    getDeviceInfo_(info, installed, newest, updateAvailable);
    installedValue_->setText(installed);
    newestValue_->setText(newest);
    serialValue_->setText(info.serialNumber);
    return info.productId;
}

void UpdateWizardMainWidget::showState(int state) {
    const tWizardStateLook& look = wizardStateLook(state);

    // Both tables are indexed by look.look, which must be 0, 1 or 2; looks 0 and 2 both use the
    // "error" icon.
    static const char* const kBackground[] = {"info", "ok", "error"};
    static const char* const kIcon[] = {"error", "ok", "error"};
    infoPanel_->setAttribute("background", kBackground[look.look]);
    infoIcon_->setAttribute("icon", kIcon[look.look]);
    // The state text is formatted with the device name, the current status value and the
    // application name, in that order.
    infoLabel_->setText(GP::formatText(
        updaterStateText(state),
        {deviceName_, GP::fromUtf8(std::to_string(status_.get())), applicationName_}));

    // With no action text the button is hidden and given a placeholder text.
    if (look.actionText) {
        actionButton_->setText(look.actionText);
        actionButton_->setVisible(true);
    } else {
        actionButton_->setText(u"<disabled>");
        actionButton_->setVisible(false);
    }

    quitButton_->setVisible(look.quitVisible);
    // Without a quit text in the look, the button keeps the text it had.
    if (look.quitText)
        quitButton_->setText(look.quitText);

    // The revision state is only ever set here and the device image overlay only ever hidden,
    // never undone.
    if (look.installedRevisionState)
        installedValue_->setAttribute("state", GP::String(look.installedRevisionState));
    if (look.hideDeviceImageOverlay)
        deviceImageOverlay_->setVisible(false);

    // The icon and the wheel trade places: lay the panel out again once both have changed.
    relayoutInfoPanel_ = relayoutInfoPanel_ || infoIcon_->isVisible() != (state != kStateUpdating);
    // The flag is set when the icon's visibility is about to change (hidden now while leaving the
    // updating state, or visible while entering it) and stays set until onLayoutFinished clears
    // it.
    if (state == kStateUpdating) {
        infoIcon_->setVisible(false);
        wheel_->setVisible(true);
        // Each entry into the updating state restarts the wheel from step 0.
        wheel_->start();
    } else {
        infoIcon_->setVisible(true);
        wheel_->setVisible(false);
        wheel_->stop();
    }

    // The focus marker moves only when the look asks for it.
    if (look.focus != tWizardStateLook::kFocusUnchanged)
        setFocusMarker(look.focus == tWizardStateLook::kFocusAction);

    GP::log("UI.Wizard",
            GP::fromUtf8("state " + std::to_string(state) + " " + updaterStateName(state)));
}

// The attributes only mark the buttons for styles; focusOnAction_ decides which one Return and
// Space press.
void UpdateWizardMainWidget::setFocusMarker(bool onAction) {
    focusOnAction_ = onAction;
    actionButton_->setAttribute("hasFocus", onAction ? "true" : "false");
    quitButton_->setAttribute("hasFocus", onAction ? "false" : "true");
}

// Waiting for a device: no device found, or a model with no catalogue tag, leaves the state as it
// is. A model with no tag still has its revision labels filled by readDeviceInfo.
void UpdateWizardMainWidget::onAction() {
    switch (state_) {
    case kStateWaitingForDevice: {
        if (!scanForDevice_())
            return;
        bool updateAvailable = false;
        // The model's tag names its picture; a model outside the catalogue has none.
        const std::string tag = firmwareModelTag(std::uint16_t(readDeviceInfo(updateAvailable)));
        if (tag.empty())
            return;
        deviceImage_->setAttribute("product", GP::fromUtf8(tag));
        if (updateAvailable) {
            showState(kStateUpdateAvailable);
            state_ = kStateUpdateAvailable;
        } else {
            showState(kStateUpToDate);
            state_ = kStateUpToDate;
        }
        return;
    }
    case kStateUpdateAvailable:
        // Success goes straight into the updating state, whose onAction call starts the update
        // without another click.
        if (enterUpdateMode_()) {
            enterUpdating();
        } else {
            showState(kStateBootFailed);
            state_ = kStateBootFailed;
        }
        return;
    case kStateBootFailed:
        // Retry after a failed boot: the device may already be in update mode, or is found again
        // and switched; otherwise the state and screen stay as they are.
        if (findDeviceInUpdateMode_() || (scanForDevice_() && enterUpdateMode_()))
            enterUpdating();
        return;
    case kStateUpdating:
        // status_ is set to running before it is handed to startUpdate_, and onTimer keeps polling
        // while it still reads running.
        status_.set(UpdateStatus::kRunning);
        if (startUpdate_(status_)) {
            // A one-tick timer; onTimer arms it again on every tick while the update runs.
            startTimer(1);
        } else {
            showState(kStateFailed);
            state_ = kStateFailed;
        }
        return;
    default:
        return;
    }
}

// Shown first, then state_ set, so the onAction call below takes the updating branch and starts
// the update.
void UpdateWizardMainWidget::enterUpdating() {
    showState(kStateUpdating);
    state_ = kStateUpdating;
    onAction();
}

// Outside the updating state timer calls are ignored. A status above zero leads to a rescan and
// revision check; any other status that is not running ends in the failed state.
void UpdateWizardMainWidget::onTimer() {
    if (state_ != kStateUpdating)
        return;
    const int status = status_.get();
    if (status == UpdateStatus::kRunning) {
        // The wheel is turned from here on this widget's own one-tick timer, so it advances on
        // every second poll.
        wheel_->onTimer();
        startTimer(1);
        return;
    }
    if (status > 0) {
        bool found = scanForDevice_();
        if (!found) {
            // Waits kMissingKeyboardWait (5000 ms) on the current clock, then scans once more.
            GP::currentClock().sleepFor(kMissingKeyboardWait);
            found = scanForDevice_();
        }
        if (found) {
            bool updateAvailable = false;
            readDeviceInfo(updateAvailable);
            // A keyboard with no update due is done, even when its auxiliary
            // revision is ahead of ours and the texts therefore differ.
            if (!updateAvailable || installedValue_->text() == newestValue_->text()) {
                showState(kStateFinished);
                state_ = kStateFinished;
                return;
            }
        }
    }
    // Reached for a non-running status of zero or less, a device still missing after the second
    // scan, or an update still due with differing revision texts.
    showState(kStateFailed);
    state_ = kStateFailed;
}

// After the base pass the info panel is laid out once more if showState flagged it. The info label
// is then centred: a 60-pixel panel, a 20-pixel label and a top margin of 4 give (40 >> 1) - 4 =
// 16. A height of 0 means the label has no size yet and is left alone.
void UpdateWizardMainWidget::onLayoutFinished() {
    VWL::Bar::onLayoutFinished();
    if (relayoutInfoPanel_) {
        // The panel was laid out before its children knew they had been shown or hidden.
        relayoutInfoPanel_ = false;
        infoPanel_->requestLayout();
    }
    const int height = infoLabel_->height();
    if (height != 0)
        infoLabel_->setPosition(0,
                                ((infoPanel_->height() - height) >> 1) - infoLabel_->margins().top);
}

// Quitting is ignored during an update. Otherwise quitRequest_ is used when set, else the current
// application, if any, is asked to quit.
void UpdateWizardMainWidget::onQuit() {
    if (state_ == kStateUpdating)
        return;
    if (quitRequest_)
        quitRequest_();
    else if (UIA::Application* application = UIA::Application::current())
        application->requestQuit();
}

void UpdateWizardMainWidget::onAbout() {
    // The overlay covers this widget's own rectangle.
    overlay_->showOver(position().x, position().y, width(), height());
}

void UpdateWizardMainWidget::onOverlayClicked() {
    overlay_->hide();
}

// A focused button that is hidden is not pressed.
void UpdateWizardMainWidget::pressFocusedButton() {
    VWL::Button& button = focusOnAction_ ? *actionButton_ : *quitButton_;
    if (!button.isVisible())
        return;
    if (focusOnAction_)
        onAction();
    else
        onQuit();
}

// Keys with Control or Alt are left unhandled. The four handled keys return true even when they
// change nothing: Return and Space close About or press the focused button, Escape closes About or
// quits when Quit is visible, Tab swaps focus only between two visible buttons, and F1 opens
// About.
bool UpdateWizardMainWidget::handleKey(int key, unsigned modifiers) {
    if (modifiers & (UIA::kControlModifier | UIA::kAltModifier))
        return false;
    const bool aboutShown = overlay_->isVisible();
    switch (key) {
    case UIA::kKeyReturn:
    case UIA::kKeySpace:
        if (aboutShown)
            onOverlayClicked();
        else
            pressFocusedButton();
        return true;
    case UIA::kKeyEscape:
        if (aboutShown)
            onOverlayClicked();
        else if (quitButton_->isVisible())
            onQuit();
        return true;
    case UIA::kKeyTab:
        // Only between buttons that can be seen.
        if (!aboutShown && actionButton_->isVisible() && quitButton_->isVisible())
            setFocusMarker(!focusOnAction_);
        return true;
    case UIA::kKeyF1:
        if (!aboutShown)
            onAbout();
        return true;
    default:
        return false;
    }
}
