/*
 * Finds the keyboards on the USB bus and opens each answering one through its own upgrade logic to
 * read its information. listKeyboards first lets the device factory scan and only records handles,
 * noting whether each answered. It then opens the answering ones one by one with openKeyboard,
 * which captures the USB layer's log while the open is tried so the reason for a failure can be
 * reported.
 */
#include "app/cli/KeyboardScan.h"

#include "gp/src/common/Log.h"
#include "updater/FirmwareCatalogue.h"
#include "updater/TARNUpdaterUpgradeLogic.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DevicePath.h"
#include "vhl2/src/USBDeviceFactory.h"

namespace {

// Collects what the USB layer logs while it is in scope: the reason a device
// could not be opened.
class UsbLogCapture {
public:
    // Installs a process-wide log sink that keeps only channels starting with "VHL", joined with
    // "; "; the destructor leaves no sink installed.
    UsbLogCapture() {
        GP::setLogSink([this](std::string_view channel, const GP::String& message) {
            if (channel.substr(0, 3) == "VHL")
                lines_ += (lines_.empty() ? "" : "; ") + GP::toUtf8(message);
        });
    }
    ~UsbLogCapture() { GP::setLogSink(nullptr); }
    const std::string& lines() const { return lines_; }

private:
    std::string lines_;
};

} // namespace

std::string openKeyboard(TARNUpdaterUpgradeLogic& logic, const VHL2::USBDeviceOSHandle& handle) {
    // Lives only across this call, so just what the open attempt logs is collected.
    UsbLogCapture capture;
    const VHL2::USBDeviceFilter filter = TARNUpdaterUpgradeLogic::keyboardFilter();
    logic.onDeviceFound(handle, filter);
    if (logic.device().isOpen())
        return {};
    return capture.lines().empty() ? "it cannot be opened, or it has no firmware update interface"
                                   : capture.lines();
}

bool listKeyboards(std::vector<tKeyboardEntry>& keyboards) {
    // In the bus's order; a keyboard that does not answer is listed too, as one
    // that cannot be used, rather than left out without a word.
    std::vector<std::pair<VHL2::USBDeviceOSHandle, bool>> handles;
    VHL2::USBDeviceFactory factory;
    factory.setCallbacks([&](const VHL2::USBDeviceOSHandle& handle,
                             const VHL2::USBDeviceFilter&) { handles.emplace_back(handle, true); },
                         nullptr);
    factory.setSilentCallback(
        [&](const VHL2::USBDeviceOSHandle& handle, const VHL2::USBDeviceFilter&) {
            handles.emplace_back(handle, false);
        });
    // Handles are only gathered during the scan; opening waits until after reset, outside the
    // factory's callbacks.
    const bool listed = factory.scan(TARNUpdaterUpgradeLogic::keyboardFilter(), false);
    factory.reset();

    keyboards.clear();
    for (const auto& [handle, answers] : handles) {
        tKeyboardEntry entry;
        entry.handle = handle;
        if (!answers) {
            const std::string location = VHL2::deviceLocation(handle.path);
            entry.error = "a TARN SERIES keyboard at " +
                          (location.empty() ? GP::toUtf8(handle.path) : location) +
                          " does not answer";
            keyboards.push_back(std::move(entry));
            continue;
        }
        // A fresh logic for every keyboard, so nothing opened for one carries over to the next.
        TARNUpdaterUpgradeLogic logic;
        entry.error = openKeyboard(logic, handle);
        entry.opened = entry.error.empty();
        if (entry.opened) {
            logic.callbacks().getDeviceInfo(entry.info, entry.installed, entry.newest,
                                            entry.updateAvailable);
            entry.dfuProtocol = logic.device().dfuProtocol();
        }
        keyboards.push_back(std::move(entry));
    }
    // Whether the bus could be listed, independent of how many keyboards were found or opened.
    return listed;
}

std::string modelTag(uint16_t productId) {
    return firmwareModelTag(productId);
}

std::string modeName(int dfuProtocol) {
    // Any protocol but 2, including the 0 of a keyboard that was never opened, reads as
    // application.
    return dfuProtocol == 2 ? "update" : "application";
}
