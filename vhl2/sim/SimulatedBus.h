#pragma once

#include "vhl2/sim/KeyboardDescription.h"
#include "vhl2/src/Bus.h"

#include <memory>
#include <string>
#include <vector>

namespace VHL2 {

class KeyboardModel;

// Keyboards that live in the process, each on its own port. A keyboard that
// leaves after a detach or reset comes back once its return delay has passed
// on GP::currentClock(); the bus notices that whenever it is used, or when
// processDueEvents() is called. Arrivals and removals go to the hot-plug
// listener. Requests are answered on the calling thread, at once, except those
// the keyboard leaves unanswered, which stay pending until cancelled.
class SimulatedBus : public Bus {
public:
    SimulatedBus();
    ~SimulatedBus() override;

    // From a one-line description; false with `error` naming the bad key or value.
    static std::shared_ptr<SimulatedBus> fromDescription(const std::string& text,
                                                         std::string& error);

    // Plugs a keyboard into the next port; returns its port index.
    size_t plug(const tKeyboardConfig& config);
    // Pulls the cable: the keyboard leaves and does not come back.
    void unplug(size_t port);
    size_t portCount() const;
    bool isPresent(size_t port) const;
    // The keyboard at `port`. Use only while no other thread uses the bus.
    KeyboardModel& keyboard(size_t port);

    // A bus whose devices cannot be listed (a failing system).
    void setListable(bool listable);
    // Brings back the keyboards whose time has come; true while another is still on its way.
    bool processDueEvents();
    // Requests that the keyboards left unanswered and that were not yet cancelled.
    size_t pendingTransfers() const;

    bool listDevices(std::vector<tBusDevice>& devices) override;
    std::unique_ptr<BusHandle> open(const tBusDevice& device) override;
    std::unique_ptr<HidHandle> openHid(const tBusDevice& device) override;
    void setHotplugListener(BusHotplugListener* listener) override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace VHL2
