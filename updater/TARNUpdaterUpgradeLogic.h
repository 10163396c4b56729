#pragma once

#include "updater/UpdateStatus.h"
#include "updater/UpdaterDescription.h"
#include "vhl2/src/TransferProgress.h"
#include "vhl2/src/USBDeviceFilter.h"
#include "vhl2/src/USBDeviceInfo.h"
#include "vhl2/src/USBDeviceOSHandle.h"

#include <boost/thread/thread.hpp>
#include <memory>
#include <optional>

namespace VHL2 {
class DFUDevice;
}

// The one object that knows the keyboard: finds it, reports its revisions,
// decides whether an update is due, brings it into DFU mode and runs the update
// on a worker thread. It never calls the user interface; the callers learn of
// progress through the callbacks and the UpdateStatus they hand to startUpdate.
// Every operation runs on the UI thread; while the worker runs it alone uses
// the keyboard.
class TARNUpdaterUpgradeLogic {
public:
    TARNUpdaterUpgradeLogic();
    // Detaches a running worker; the worker keeps the keyboard alive until it ends.
    ~TARNUpdaterUpgradeLogic();
    TARNUpdaterUpgradeLogic(const TARNUpdaterUpgradeLogic&) = delete;
    TARNUpdaterUpgradeLogic& operator=(const TARNUpdaterUpgradeLogic&) = delete;

    // After an update, until the updated keyboard is found again, a scan opens
    // only that keyboard: same model and serial number; with an empty serial
    // number, only when it is the one keyboard of its model on the bus. A
    // keyboard that is not back in application mode is not opened.
    bool scanForDevice();
    bool enterUpdateMode();
    bool findDeviceInUpdateMode();
    bool startUpdate(UpdateStatus& status);
    void getDeviceInfo(VHL2::USBDeviceInfo& info, GP::String& installed, GP::String& newest,
                       bool& updateAvailable);
    // Blocks up to 500 ms waiting for the worker to end.
    bool isUpdateRunning();
    void onWindowCreated(VWL::Window<UIA::StandaloneWindow>* window);
    // Waits up to 500 ms for the worker, then asks it to stop at its final wait.
    void stopUpdate();

    void onDeviceFound(const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& filter);

    // Every keyboard of any size, in either mode, on the driver's interface class.
    static VHL2::USBDeviceFilter keyboardFilter();

    // The eight operations bound to this instance, in the UpdaterDescription's order.
    UpdaterDescription::tCallbacks callbacks();

    // Told about every block of the next update's downloads, on the worker thread.
    void setProgressObserver(VHL2::TransferProgressObserver observer);

    const VHL2::DFUDevice& device() const { return *device_; }
    bool sendAuxImage() const { return sendAuxImage_; }
    // Whether the next scans look only for the keyboard the last update was sent to.
    bool awaitsUpdatedDevice() const { return updated_.has_value(); }
    // Whether the last scan for it found more than one keyboard it could be.
    bool updatedDeviceAmbiguous() const { return updatedAmbiguous_; }

private:
    // Joins the worker within the quit guard's 500 ms; true when it has ended.
    bool joinWorker();
    bool scanForUpdatedDevice();

    std::shared_ptr<VHL2::DFUDevice> device_;
    boost::thread worker_;
    bool sendAuxImage_ = true;
    // The identity of the keyboard the last update was sent to, and how many
    // scans missed it; the wizard scans twice before it gives up.
    std::optional<VHL2::USBDeviceInfo> updated_;
    std::string updatedLocation_; // empty where the bus names no location
    bool updatedAmbiguous_ = false;
    int updatedMisses_ = 0;
};
