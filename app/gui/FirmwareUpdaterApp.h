#pragma once

#include "updater/KeyboardLock.h"
#include "updater/SleepInhibitor.h"
#include "vwl/src/widgets/App.h"

#include <boost/function.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace UIA {
class SingleInstanceGuard;
struct TimerNode;
} // namespace UIA

class BusyWindowServer;
class UpdaterDescription;
class UpdaterMainWindow;
class UpdateWizardMainWidget;

// The updater's application: one instance per user, the wizard in its main
// window, the About and web-page commands, and no quitting by accident while
// the keyboard is being written.
class FirmwareUpdaterApp : public VWL::App {
public:
    // `lockKey` names the keyboard about to be updated for its KeyboardLock.
    explicit FirmwareUpdaterApp(UpdaterDescription* description,
                                std::function<std::string()> lockKey = {});
    ~FirmwareUpdaterApp() override;

    bool handleEvent(int eventId, void* data) override;
    bool start() override;
    void finish() override;
    const char* applicationKind() const override { return "Standalone"; }
    std::uint64_t hostContext() const override { return 0; }

    UpdateWizardMainWidget* wizard() const { return wizard_.get(); }
    UpdaterMainWindow* window() const { return window_.get(); }

    // The maker's pages that the two web commands open.
    static const char16_t* const kKnowledgeBaseAddress;
    static const char16_t* const kHomePageAddress;

private:
    bool updating() const;
    // Ends the program in order once the running update has ended.
    void endAfterUpdate();
    void onTerminateRequest(int signal);
    // What the update takes while it runs, as tarn-firmware takes it.
    bool lockKeyboard();
    void holdForUpdate();
    void releaseAfterUpdate();
    // Each tick looks whether the wizard has left the update step.
    void watchForTheUpdateToEnd();

    boost::function<void()> aboutCommand;
    UpdaterDescription* description;
    std::unique_ptr<UIA::SingleInstanceGuard> guard_;
    std::shared_ptr<UpdateWizardMainWidget> wizard_;
    std::unique_ptr<UpdaterMainWindow> window_;
    // Serves the window during the logic's blocking waits.
    std::unique_ptr<BusyWindowServer> busyServer_;
    std::function<std::string()> lockKey_;
    KeyboardLock lock_;
    std::optional<SleepInhibitor> inhibitor_;
    bool endAfterUpdate_ = false;
    int heldSignals_ = 0;
    UIA::TimerNode* watch_ = nullptr;
};
