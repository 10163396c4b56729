/*
 * Runs on the update thread. It checks that the device is in DFU mode and that the catalogue image
 * is intact, sends the images, then resets and closes the device and waits 5 s before writing the
 * result once through the shared UpdateStatus.
 */
#include "updater/UpdateWorker.h"

#include "gp/src/common/Clock.h"
#include "updater/FirmwareCatalogue.h"
#include "vhl2/src/DFUDevice.h"

#include <boost/thread/thread.hpp>

namespace {

// The pause between closing the device and writing the result; an interrupt during it skips the
// write.
constexpr std::chrono::milliseconds kRestartWait(5000);

// Sends what is due; the result the status will carry.
int sendImages(VHL2::DFUDevice& device, const FirmwareCatalogueEntry& firmware, bool sendAuxImage) {
    VHL2::DFUStatus dfuStatus;
    // A failed main download aborts without trying the auxiliary image.
    if (!device.download(firmware.mainImage, firmware.mainImageSize, dfuStatus)) {
        device.abort();
        return UpdateStatus::kDownloadFailed;
    }
    if (sendAuxImage && !device.vendorWrite(firmware.auxImage, firmware.auxImageSize, 1)) {
        device.abort();
        return UpdateStatus::kDownloadFailed;
    }
    return UpdateStatus::kDone;
}

} // namespace

void updateWorker(std::shared_ptr<VHL2::DFUDevice> device, bool sendAuxImage, UpdateStatus status) {
    int result = UpdateStatus::kNotStarted;
    if (device->isOpen() && device->dfuProtocol() == 2) {
        const FirmwareCatalogueEntry* firmware = findFirmware(device->info().productId);
        // A model missing from the catalogue, or one with a damaged image, is reported as
        // kNotStarted without touching the device.
        if (!firmware || !firmwareIntact(*firmware)) {
            status.set(UpdateStatus::kNotStarted);
            return;
        }
        result = sendImages(*device, *firmware, sendAuxImage);
        // Reset and close run after a failed download too.
        device->resetDevice();
        device->close();
        try {
            GP::sleepInterruptible(kRestartWait);
        } catch (const boost::thread_interrupted&) {
            return;
        }
    }
    status.set(result);
}
