/*
 * Finds the devices that a filter selects and reports them to the owner's callbacks. The factory
 * passes scan() and reset() to OSImpl and keeps the last scan's result. OSImpl resolves the
 * filter's interface class, lists the present paths and runs each one through arrival(). arrival()
 * either reads and matches the identity or only checks that the path opens, records the
 * lower-cased path in seenPaths_ with whether it was accepted, and reports accepted ones. While
 * watching, broadcasts reach onInterfaceChange, which passes arrivals and removals of the resolved
 * class on to the same routines.
 */
#include "vhl2/src/USBDeviceFactory.h"

#include "gp/src/common/Log.h"
#include "vhl2/src/DeviceIdentity.h"
#include "vhl2/src/DevicePath.h"
#include "vhl2/src/FilterMatch.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/USBDeviceFactoryImpl.h"

#include <vector>

namespace VHL2 {
namespace {

constexpr const char* kLogChannel = "VHL.USBDevice";

} // namespace

USBDeviceFactory::USBDeviceFactory() : impl_(std::make_unique<OSImpl>(*this)) {}

USBDeviceFactory::~USBDeviceFactory() {
    // Unregisters the listener while the callbacks and OSImpl still exist, so that no broadcast
    // reaches a half-destroyed factory.
    reset();
    impl_.reset();
}

void USBDeviceFactory::setCallbacks(ArrivalCallback arrival, ArrivalCallback removal) {
    arrival_ = std::move(arrival);
    removal_ = std::move(removal);
}

bool USBDeviceFactory::scan(const USBDeviceFilter& filter, bool watch) {
    lastScanResult_ = impl_->scan(filter, watch);
    return lastScanResult_;
}

void USBDeviceFactory::reset() {
    impl_->reset();
    lastScanResult_ = false;
}

USBDeviceFactory::OSImpl::~OSImpl() {
    stopWatching();
}

bool USBDeviceFactory::OSImpl::scan(const USBDeviceFilter& filter, bool watch) {
    // First the class and the matching rule of this filter, kept even when
    // the listing fails; only the filter itself stays as it was then.
    GP::tGuid guid{};
    guidResolved_ = resolveInterfaceGuid(filter.interfaceGuid, guid);
    interfaceGuid_ = guid;
    identityMatching_ = identityMatchingApplies(filter);

    // Then the present interfaces. An unresolved class lists nothing.
    std::vector<GP::String> paths;
    if (guidResolved_ && !listInterfacePaths(*currentBus(), interfaceGuid_, paths))
        return false;
    filter_ = filter;

    // Watch before reporting, so that nothing falls between the two.
    if (watch && !watching_) {
        // The flag keeps repeated scans from registering the same listener twice.
        watching_ = true;
        GP::DeviceNotificationHelper::instance().registerListener(this);
    }
    // arrival() does not check seenPaths_, so a second scan reports the devices that are still
    // present a second time.
    for (const GP::String& path : paths)
        arrival(path);
    return true;
}

void USBDeviceFactory::OSImpl::reset() {
    seenPaths_.clear();
    stopWatching();
}

void USBDeviceFactory::OSImpl::stopWatching() {
    if (!watching_)
        return;
    watching_ = false;
    GP::DeviceNotificationHelper::instance().unregisterListener(this);
}

void USBDeviceFactory::OSImpl::arrival(const GP::String& path) {
    const GP::String key = toLowerCase(path);
    // Recorded as not accepted before any check, so a removal for a path that was refused or
    // silent is still found and erased, but not reported.
    seenPaths_[key] = false;
    if (identityMatching_) {
        USBDeviceInfo info;
        // An identity that cannot be read is not an arrival; silent() decides whether it is worth
        // a warning.
        if (!readDeviceIdentity(key, filter_.type, info, false)) {
            silent(key);
            return;
        }
        if (!identityMatches(filter_, info))
            return;
    } else if (!openPath(*currentBus(), path) && !openHidPath(*currentBus(), path)) {
        return;
    }
    seenPaths_[key] = true;
    if (owner_.arrival_)
        owner_.arrival_(USBDeviceOSHandle{key}, filter_);
}

// A keyboard that opens and then never answers would vanish without a word:
// the path names its ids, which is enough to say which one it is.
void USBDeviceFactory::OSImpl::silent(const GP::String& path) {
    USBDeviceInfo named;
    parseDevicePath(path, named);
    // Reported only when the ids parsed from the path pass the filter and the path really opens;
    // the path itself stands in the log when no location is known.
    if (!identityMatches(filter_, named) || !openPath(*currentBus(), path))
        return;
    const std::string location = deviceLocation(path);
    if (GP::logFilter().passes(kLogChannel))
        GP::log(kLogChannel, GP::fromUtf8("a TARN SERIES keyboard at " +
                                          (location.empty() ? GP::toUtf8(path) : location) +
                                          " does not answer"));
    if (owner_.silent_)
        owner_.silent_(USBDeviceOSHandle{path}, filter_);
}

void USBDeviceFactory::OSImpl::removal(const GP::String& path) {
    const GP::String key = toLowerCase(path);
    const auto it = seenPaths_.find(key);
    if (it == seenPaths_.end())
        return;
    // Only paths that were reported as arrivals get a removal callback; the entry is erased in
    // every case.
    if (owner_.removal_ && it->second)
        owner_.removal_(USBDeviceOSHandle{key}, filter_);
    seenPaths_.erase(key);
}

void USBDeviceFactory::OSImpl::onInterfaceChange(bool removed,
                                                 const GP::tDeviceInterfaceBroadcast& broadcast) {
    // While the class is unresolved every broadcast is ignored, even after a successful scan.
    if (!guidResolved_ || broadcast.classGuid != interfaceGuid_)
        return;
    if (removed)
        removal(broadcast.path);
    else
        arrival(broadcast.path);
}

} // namespace VHL2
