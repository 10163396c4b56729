#pragma once

#include "gp/src/common/DeviceNotificationHelper.h"
#include "vhl2/src/USBDeviceFactory.h"

#include <map>

namespace VHL2 {

// The factory's working part: the stored filter, its class, and every path
// handled since the last reset (true when it was accepted and reported).
class USBDeviceFactory::OSImpl : public GP::DeviceNotificationListener {
public:
    explicit OSImpl(USBDeviceFactory& owner) : owner_(owner) {}
    ~OSImpl() override;

    bool scan(const USBDeviceFilter& filter, bool watch);
    void reset();

    void arrival(const GP::String& path);
    void removal(const GP::String& path);
    void silent(const GP::String& path);

    void onInterfaceChange(bool removed, const GP::tDeviceInterfaceBroadcast& broadcast) override;

private:
    void stopWatching();

    USBDeviceFactory& owner_;
    USBDeviceFilter filter_;
    GP::tGuid interfaceGuid_{};
    bool guidResolved_ = false;
    bool identityMatching_ = false;
    bool watching_ = false;
    std::map<GP::String, bool> seenPaths_;
};

} // namespace VHL2
