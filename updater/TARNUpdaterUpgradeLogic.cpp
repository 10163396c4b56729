/*
 * Takes one keyboard through the update: a scan opens a DFU-capable keyboard into the shared
 * device_, and getDeviceInfo compares its main and auxiliary revisions with the catalogue's newest
 * to decide whether an update and the auxiliary image are due. enterUpdateMode or
 * findDeviceInUpdateMode then brings it into DFU mode, and startUpdate hands device_ to a
 * boost::thread running updateWorker. startUpdate also records the updated keyboard's identity and
 * bus location; until that keyboard is seen again in application mode, or two scans miss it,
 * scanForDevice looks only for it. The UI thread polls isUpdateRunning, which tries to join the
 * worker for up to 500 ms.
 */
#include "updater/TARNUpdaterUpgradeLogic.h"

#include "gp/src/common/ServedWait.h"
#include "updater/FirmwareCatalogue.h"
#include "updater/UpdateWorker.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DeviceIdentity.h"
#include "vhl2/src/DevicePath.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"

#include <boost/bind/bind.hpp>
#include <vector>

namespace {

// The longest time joinWorker keeps trying to join, so isUpdateRunning and stopUpdate each block
// for at most this.
constexpr std::chrono::milliseconds kJoinWait(500);
// How many scans may miss the updated keyboard before the narrowed search ends and normal scanning
// resumes.
constexpr int kUpdatedDeviceScans = 2;

GP::String decimal(int value) {
    return GP::toString(value);
}

GP::String decimalPair(int first, int second) {
    return GP::toString(first) + u" / " + GP::toString(second);
}

} // namespace

TARNUpdaterUpgradeLogic::TARNUpdaterUpgradeLogic() : device_(std::make_shared<VHL2::DFUDevice>()) {}

// The worker holds its own shared_ptr to the device and its own status handle, so detaching lets
// it finish after this object is gone.
TARNUpdaterUpgradeLogic::~TARNUpdaterUpgradeLogic() {
    if (worker_.joinable())
        worker_.detach();
}

// Starts from the known-device entry for the maker's vendor id and clears productId, so the filter
// matches any product id that otherwise fits that entry; the dereference requires the table to
// have that entry.
VHL2::USBDeviceFilter TARNUpdaterUpgradeLogic::keyboardFilter() {
    VHL2::USBDeviceFilter filter =
        *VHL2::findKnownFilter(VHL2::kMakerVendorId, 0x1350, VHL2::VendorDriver);
    filter.productId = 0;
    return filter;
}

// Otherwise every matching device goes to onDeviceFound. The result is whether device_ is open
// afterwards, so it is also true for a keyboard opened by an earlier scan, because nothing here
// closes device_.
bool TARNUpdaterUpgradeLogic::scanForDevice() {
    if (updated_)
        return scanForUpdatedDevice();
    VHL2::USBDeviceFactory factory;
    factory.setCallbacks(boost::bind(&TARNUpdaterUpgradeLogic::onDeviceFound, this,
                                     boost::placeholders::_1, boost::placeholders::_2),
                         nullptr);
    factory.scan(keyboardFilter(), false);
    factory.reset();
    return device_->isOpen();
}

// Verifying another keyboard than the one updated would report a keyboard that
// never came back, or failed its check, as updated.
bool TARNUpdaterUpgradeLogic::scanForUpdatedDevice() {
    const VHL2::USBDeviceInfo wanted = *updated_;
    struct tSeen {
        VHL2::USBDeviceOSHandle handle;
        VHL2::USBDeviceInfo info;
    };
    std::vector<tSeen> sameModel;
    VHL2::USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter& filter) {
            // Only devices whose identity can be read and whose modelId matches the updated one
            // are kept, so a different product id that maps to the same model still counts.
            tSeen seen{handle, {}};
            if (VHL2::readDeviceIdentity(handle.path, filter.type, seen.info, true) &&
                VHL2::modelId(seen.info.productId) == VHL2::modelId(wanted.productId))
                sameModel.push_back(std::move(seen));
        },
        nullptr);
    factory.scan(keyboardFilter(), false);
    factory.reset();

    // Two keyboards may share a serial number: the one updated is also at the
    // same place on the bus. Where that still leaves two, neither is taken.
    std::vector<const tSeen*> candidates;
    for (const tSeen& seen : sameModel) {
        // Serial number and location each narrow the search only when they are known. For example,
        // two keyboards of the same model with empty serials, on a bus that names no locations,
        // both stay candidates.
        if (!wanted.serialNumber.empty() && seen.info.serialNumber != wanted.serialNumber)
            continue;
        if (!updatedLocation_.empty() && VHL2::deviceLocation(seen.handle.path) != updatedLocation_)
            continue;
        candidates.push_back(&seen);
    }
    // Zero candidates counts as a miss, not as ambiguity.
    updatedAmbiguous_ = candidates.size() > 1;
    const tSeen* match = candidates.size() == 1 ? candidates.front() : nullptr;
    // Closed first, so a keyboard left open by an earlier scan is never taken for the updated one.
    device_->close();
    // Only a keyboard back on the DFU runtime interface (protocol 1) ends the wait; one still in
    // DFU mode counts as a miss.
    if (match && device_->openDfuCapable(match->handle) && device_->dfuProtocol() == 1) {
        updated_.reset();
        return true;
    }
    device_->close();
    // With kUpdatedDeviceScans at 2, the first miss (ambiguous or not) sets the count to 1 and
    // keeps waiting; the second reaches 2 and clears updated_, so the next scanForDevice scans
    // normally.
    if (++updatedMisses_ >= kUpdatedDeviceScans)
        updated_.reset();
    return false;
}

// Called by the factory for each device matching keyboardFilter() during scanForDevice.
void TARNUpdaterUpgradeLogic::onDeviceFound(const VHL2::USBDeviceOSHandle& handle,
                                            const VHL2::USBDeviceFilter&) {
    // A fresh device first, so a path that is no DFU-capable keyboard leaves ours untouched.
    bool capable = false;
    {
        VHL2::DFUDevice candidate;
        capable = candidate.openDfuCapable(handle);
    }
    if (capable)
        device_->openDfuCapable(handle);
}

// A keyboard already in DFU mode (protocol 2) counts as success without a detach. A model missing
// from the catalogue still detaches; only a present but damaged image stops it. After the detach
// the keyboard must reopen in DFU mode with a nonzero transfer size.
bool TARNUpdaterUpgradeLogic::enterUpdateMode() {
    if (!device_->isOpen())
        return false;
    if (device_->dfuProtocol() == 2)
        return true;
    // A keyboard in update mode that gets no image is left worse than before.
    const FirmwareCatalogueEntry* firmware = findFirmware(device_->info().productId);
    if (firmware && !firmwareIntact(*firmware))
        return false;
    if (!device_->detach())
        return false;
    if (!device_->reopenInDfuMode())
        return false;
    return device_->transferSize() != 0;
}

// Reopens in DFU mode without a detach, for a keyboard that may already have switched, and also
// requires a nonzero transfer size.
bool TARNUpdaterUpgradeLogic::findDeviceInUpdateMode() {
    if (device_->isOpen() && device_->dfuProtocol() == 2)
        return true;
    return device_->reopenInDfuMode() && device_->transferSize() != 0;
}

bool TARNUpdaterUpgradeLogic::startUpdate(UpdateStatus& status) {
    // Refuses unless device_ is open in DFU mode.
    if (!device_->isOpen() || device_->dfuProtocol() != 2) {
        status.set(UpdateStatus::kNotStarted);
        return false;
    }
    // Set before the thread starts, so a poll right after this call reads kRunning instead of the
    // constructor's kNotStarted.
    status.set(UpdateStatus::kRunning);
    // A previous handle is released without joining; boost::thread_resource_error reaches the
    // caller.
    boost::thread worker(boost::bind(&updateWorker, device_, sendAuxImage_, status));
    if (worker_.joinable())
        worker_.detach();
    worker_ = std::move(worker);
    // Identity and location are captured now, while device_ still describes the keyboard being
    // updated; the miss count and ambiguity restart for the new wait.
    updated_ = device_->info();
    updatedLocation_ = VHL2::deviceLocation(device_->path().path);
    updatedAmbiguous_ = false;
    updatedMisses_ = 0;
    return true;
}

// newest is set even with no keyboard open; in that case installed keeps whatever the caller
// passed in.
void TARNUpdaterUpgradeLogic::getDeviceInfo(VHL2::USBDeviceInfo& info, GP::String& installed,
                                            GP::String& newest, bool& updateAvailable) {
    newest = decimal(newestMainRevision);
    if (!device_->isOpen()) {
        info.revision = 0;
        updateAvailable = false;
        return;
    }
    info = device_->info();

    const int revision = info.revision;
    const int expectedAux = newestAuxRevision(info.productId);
    uint32_t word = 0;
    // A failed read counts as revision 0, which schedules the auxiliary image.
    const int auxRevision = device_->readVendorWord(1, word) ? static_cast<int>(word) : 0;

    // Pairs are shown only when the main revisions agree but the auxiliary ones differ. For
    // example, main 110 on both sides with aux 3 read and 4 expected gives "110 / 3" against "110
    // / 4" and an available update; with aux 5 read the pair still shows, but no update is
    // offered.
    if (revision == newestMainRevision && auxRevision != expectedAux) {
        newest = decimalPair(newestMainRevision, expectedAux);
        installed = decimalPair(revision, auxRevision);
    } else {
        installed = decimal(revision);
    }
    // The auxiliary image goes with any update whenever its revision is behind, even when the main
    // image is what is due.
    sendAuxImage_ = auxRevision < expectedAux;
    updateAvailable = revision < newestMainRevision ||
                      (revision == newestMainRevision && auxRevision < expectedAux);
}

bool TARNUpdaterUpgradeLogic::joinWorker() {
    // The window's thread stays served while it waits for the worker.
    return GP::attemptServed(
        [this](std::chrono::milliseconds slice) {
            // attemptServed passes each slice to try_join_for, which returns true once the worker
            // has ended and leaves worker_ no longer joinable.
            return worker_.try_join_for(boost::chrono::milliseconds(slice.count()));
        },
        kJoinWait);
}

// No worker, or one already joined, means nothing is running; a worker still alive after the wait
// counts as running.
bool TARNUpdaterUpgradeLogic::isUpdateRunning() {
    if (!worker_.joinable())
        return false;
    return !joinWorker();
}

void TARNUpdaterUpgradeLogic::onWindowCreated(VWL::Window<UIA::StandaloneWindow>*) {}

void TARNUpdaterUpgradeLogic::stopUpdate() {
    // A worker that ends within the wait is joined; otherwise the interrupt takes effect at the
    // worker's final sleep, where it ends without writing the status.
    const bool joined = worker_.joinable() && joinWorker();
    if (!joined)
        worker_.interrupt();
}

// Every callback binds this, so the logic object must outlive whatever stores the returned
// callbacks.
UpdaterDescription::tCallbacks TARNUpdaterUpgradeLogic::callbacks() {
    using namespace boost::placeholders;
    UpdaterDescription::tCallbacks c;
    c.scanForDevice = boost::bind(&TARNUpdaterUpgradeLogic::scanForDevice, this);
    c.enterUpdateMode = boost::bind(&TARNUpdaterUpgradeLogic::enterUpdateMode, this);
    c.findDeviceInUpdateMode = boost::bind(&TARNUpdaterUpgradeLogic::findDeviceInUpdateMode, this);
    c.startUpdate = boost::bind(&TARNUpdaterUpgradeLogic::startUpdate, this, _1);
    c.getDeviceInfo = boost::bind(&TARNUpdaterUpgradeLogic::getDeviceInfo, this, _1, _2, _3, _4);
    c.isUpdateRunning = boost::bind(&TARNUpdaterUpgradeLogic::isUpdateRunning, this);
    c.onWindowCreated = boost::bind(&TARNUpdaterUpgradeLogic::onWindowCreated, this, _1);
    c.stopUpdate = boost::bind(&TARNUpdaterUpgradeLogic::stopUpdate, this);
    return c;
}

// Set on the DFUDevice shared with the worker, so the observer is called from the worker thread.
void TARNUpdaterUpgradeLogic::setProgressObserver(VHL2::TransferProgressObserver observer) {
    device_->setProgressObserver(std::move(observer));
}
