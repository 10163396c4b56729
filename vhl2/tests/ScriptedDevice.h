#pragma once

#include "vhl2/src/Bus.h"
#include "vhl2/src/SystemError.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace VHL2 {

using tReplies = std::map<uint16_t, std::vector<uint8_t>>;

// A device that answers GET_DESCRIPTOR with set replies (by wValue); others stall.
class ScriptedHandle : public BusHandle {
public:
    explicit ScriptedHandle(tReplies replies) : replies_(std::move(replies)) {}
    uint32_t submit(tBusTransfer& t) override {
        const auto it = replies_.find(t.setup.value);
        if (it == replies_.end()) {
            t.error = kErrorGeneralFailure;
        } else {
            t.actualLength = std::min<uint32_t>(t.setup.length, it->second.size());
            std::memcpy(t.data, it->second.data(), t.actualLength);
        }
        t.completion->transferDone(t);
        return 0;
    }
    uint32_t cancel(tBusTransfer&) override { return 0; }
    uint32_t resetPort() override { return 0; }

private:
    tReplies replies_;
};

// Every path of a USB device opens, as a device with the bus's current replies.
class ScriptedBus : public Bus {
public:
    bool listDevices(std::vector<tBusDevice>&) override { return true; }
    std::unique_ptr<BusHandle> open(const tBusDevice&) override {
        return std::make_unique<ScriptedHandle>(replies);
    }
    std::unique_ptr<HidHandle> openHid(const tBusDevice&) override { return nullptr; }
    void setHotplugListener(BusHotplugListener*) override {}

    tReplies replies;
};

} // namespace VHL2
