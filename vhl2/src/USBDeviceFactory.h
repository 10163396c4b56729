#pragma once

#include "vhl2/src/USBDeviceFilter.h"
#include "vhl2/src/USBDeviceOSHandle.h"

#include <functional>
#include <memory>

namespace VHL2 {

using ArrivalCallback = std::function<void(const USBDeviceOSHandle&, const USBDeviceFilter&)>;

// Finds the devices that a filter selects and reports each one through the
// arrival callback: the present ones during scan(), and, when watching, later
// arrivals and removals (delivered on the UI thread by DeviceNotificationHelper).
// A factory that watches must be scanned, reset and destroyed on that thread.
class USBDeviceFactory {
public:
    USBDeviceFactory();
    virtual ~USBDeviceFactory();
    USBDeviceFactory(const USBDeviceFactory&) = delete;
    USBDeviceFactory& operator=(const USBDeviceFactory&) = delete;

    // Either may be empty.
    void setCallbacks(ArrivalCallback arrival, ArrivalCallback removal);
    // Told about a device whose path the filter selects, that opens, but that
    // never answers the reads of its identity; it is logged on "VHL.USBDevice" too.
    void setSilentCallback(ArrivalCallback silent) { silent_ = std::move(silent); }

    // Reports every accepted present device before it returns. False only when
    // the devices of the filter's class cannot be listed; nothing is reported then.
    bool scan(const USBDeviceFilter& filter, bool watch);

    // Forgets the seen paths and stops watching.
    void reset();

    bool lastScanResult() const { return lastScanResult_; }

    class OSImpl;

private:
    friend class OSImpl;
    std::unique_ptr<OSImpl> impl_;
    bool lastScanResult_ = false;
    ArrivalCallback arrival_;
    ArrivalCallback removal_;
    ArrivalCallback silent_;
};

} // namespace VHL2
