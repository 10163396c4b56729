#pragma once

#include "gp/src/common/String.h"
#include "updater/UpdaterDescription.h"
#include "vwl/src/widgets/Bar.h"

#include <functional>
#include <memory>

namespace VWL {
class Button;
class Label;
class MultilineLabel;
} // namespace VWL

class AboutOverlay;
class SpinningProgressWheel;

// The whole content of the updater's window: finds the keyboard through the
// logic's callbacks, offers and runs the update, and shows each step.
class UpdateWizardMainWidget : public VWL::Bar {
public:
    UpdateWizardMainWidget(GP::String deviceName, GP::String productTag, GP::String productTag2,
                           GP::String applicationName, GP::String title, GP::String rightsLine,
                           GP::String version, GP::String contributors1, GP::String contributors2,
                           GP::String contributors3, GP::String contributors4,
                           GP::String contributors5);
    ~UpdateWizardMainWidget() override;

    // Stores the callbacks, shows the waiting state and scans once, so that a
    // keyboard already plugged in is found without a click.
    void attachLogic(ScanForDeviceCallback scanForDevice, EnterUpdateModeCallback enterUpdateMode,
                     FindDeviceInUpdateModeCallback findDeviceInUpdateMode,
                     StartUpdateCallback startUpdate, GetDeviceInfoCallback getDeviceInfo);

    void onAction();
    void onQuit();
    void onAbout();
    void onOverlayClicked();

    void onTimer() override;
    void onLayoutFinished() override;

    // Keys of a small dialog: Enter presses the highlighted button, Tab moves
    // the highlight, Escape quits (or closes About), F1 shows About. True when used.
    bool handleKey(int key, unsigned modifiers);

    int state() const { return state_; }
    int updateStatus() const { return status_.get(); }

    // Who is asked to quit; the application by default.
    void setQuitRequest(std::function<void()> request) { quitRequest_ = std::move(request); }

    // For tests and pictures.
    VWL::Button& actionButton() const { return *actionButton_; }
    VWL::Button& quitButton() const { return *quitButton_; }
    VWL::Button& aboutButton() const { return *aboutButton_; }
    VWL::MultilineLabel& infoLabel() const { return *infoLabel_; }
    VWL::Label& infoIcon() const { return *infoIcon_; }
    VWL::Bar& infoPanel() const { return *infoPanel_; }
    VWL::Bar& deviceImage() const { return *deviceImage_; }
    VWL::Label& deviceImageOverlay() const { return *deviceImageOverlay_; }
    VWL::Label& newestValue() const { return *newestValue_; }
    VWL::Label& installedValue() const { return *installedValue_; }
    VWL::Label& serialValue() const { return *serialValue_; }
    SpinningProgressWheel& wheel() const { return *wheel_; }
    AboutOverlay& overlay() const { return *overlay_; }

private:
    void buildTitlePanel();
    void buildBodyPanel();
    void buildOverlay();

    void showState(int state);
    void resetRevisionLabels();
    // Fills the three value labels from a fresh device record; returns the record's product id.
    int readDeviceInfo(bool& updateAvailable);
    void enterUpdating();
    // Runs a step of the logic that blocks for seconds, with the action button shown as taken.
    bool takenWhile(const std::function<bool()>& step);
    void setFocusMarker(bool onAction);
    void pressFocusedButton();

    GP::String deviceName_, productTag_, productTag2_, applicationName_, title_, rightsLine_,
        version_;
    GP::String contributors_[5];

    std::shared_ptr<VWL::Bar> titlePanel_;
    std::shared_ptr<VWL::Label> headline_;
    std::shared_ptr<VWL::Button> aboutButton_;
    std::shared_ptr<VWL::Bar> bodyPanel_;
    std::shared_ptr<VWL::Bar> firmwarePanel_;
    std::shared_ptr<VWL::Bar> deviceImage_;
    std::shared_ptr<VWL::Label> deviceImageOverlay_;
    std::shared_ptr<VWL::Label> newestValue_;
    std::shared_ptr<VWL::Label> installedValue_;
    std::shared_ptr<VWL::Label> serialValue_;
    std::shared_ptr<VWL::Bar> infoPanel_;
    std::shared_ptr<VWL::Label> infoIcon_;
    std::shared_ptr<SpinningProgressWheel> wheel_;
    std::shared_ptr<VWL::Bar> infoLabelBar_;
    std::shared_ptr<VWL::MultilineLabel> infoLabel_;
    std::shared_ptr<VWL::Bar> buttonPanel_;
    std::shared_ptr<VWL::Button> actionButton_;
    std::shared_ptr<VWL::Button> quitButton_;
    std::shared_ptr<AboutOverlay> overlay_;

    ScanForDeviceCallback scanForDevice_;
    EnterUpdateModeCallback enterUpdateMode_;
    FindDeviceInUpdateModeCallback findDeviceInUpdateMode_;
    StartUpdateCallback startUpdate_;
    GetDeviceInfoCallback getDeviceInfo_;

    int state_ = 0;
    UpdateStatus status_;
    bool focusOnAction_ = true;
    bool relayoutInfoPanel_ = false;
    std::function<void()> quitRequest_;
};
