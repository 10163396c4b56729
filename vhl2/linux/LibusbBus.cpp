/*
 * Presents the USB bus through libusb, with the hidraw nodes beside it. create() starts libusb,
 * registers a hot-plug callback where supported, and starts one thread that pumps libusb events.
 * Core holds that state and is shared with every LibusbHandle, so it outlives the bus while a
 * handle is open. Devices are matched by location plus vendor and product id: listDevices()
 * reports both kinds, open() takes only the non-HID ones and openHid() only the HID ones.
 */
#include "vhl2/linux/LibusbBus.h"

#include "vhl2/linux/AccessAdvice.h"
#include "vhl2/linux/HidrawNodes.h"
#include "vhl2/linux/LibusbHandle.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <libusb.h>
#include <mutex>
#include <thread>

namespace VHL2 {
namespace {

// "3-1.4": the bus and the port path; a root hub is "usb3", as sysfs names it.
std::string locationOf(libusb_device* device) {
    // At most eight port numbers; bus 3 with ports 1 then 4 gives "3-1.4", and zero or a negative
    // count gives "usb3".
    uint8_t ports[8];
    const int count = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string location = std::to_string(libusb_get_bus_number(device));
    if (count <= 0)
        return "usb" + location;
    for (int i = 0; i < count; ++i)
        location += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return location;
}

bool describe(libusb_device* device, tBusDevice& out) {
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return false;
    out.location = locationOf(device);
    out.vendorId = descriptor.idVendor;
    out.productId = descriptor.idProduct;
    out.revision = descriptor.bcdDevice;
    // libusb devices are never marked HID here; HID entries come only from HidrawNodes.
    out.isHid = false;
    return true;
}

// Bus, then port path: the order in which the devices sit, the same on every listing.
bool sitsBefore(libusb_device* a, libusb_device* b) {
    uint8_t portsA[8], portsB[8];
    // A negative count is treated as no ports, so such a device sorts first on its bus.
    const int countA = std::max(libusb_get_port_numbers(a, portsA, sizeof portsA), 0);
    const int countB = std::max(libusb_get_port_numbers(b, portsB, sizeof portsB), 0);
    const uint8_t busA = libusb_get_bus_number(a), busB = libusb_get_bus_number(b);
    if (busA != busB)
        return busA < busB;
    // A prefix sorts before its extensions: "3-1" before "3-1.4", which comes before "3-2".
    return std::lexicographical_compare(portsA, portsA + countA, portsB, portsB + countB);
}

std::string nodeOf(libusb_device* device) {
    char node[40];
    // Bus 3, address 7 gives "/dev/bus/usb/003/007", the node named in the access advice.
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return node;
}

} // namespace

struct LibusbBus::Core {
    libusb_context* context = nullptr;
    std::thread events;
    std::atomic<int> stopping{0};
    libusb_hotplug_callback_handle hotplug = 0;
    bool hotplugRegistered = false;
    std::mutex listenerLock; // held while the listener is called
    BusHotplugListener* listener = nullptr;

    // Order matters: no hot-plug call after deregistering, the flag and the interrupt wake the
    // event thread, and libusb_exit comes only after that thread is joined.
    ~Core() {
        if (hotplugRegistered)
            libusb_hotplug_deregister_callback(context, hotplug);
        stopping = 1;
        libusb_interrupt_event_handler(context);
        if (events.joinable())
            events.join();
        libusb_exit(context);
    }

    void runEvents() {
        while (!stopping) {
            // The one-second timeout makes the loop check stopping at least once a second.
            timeval wait{1, 0};
            libusb_handle_events_timeout_completed(context, &wait, nullptr);
        }
    }

    // Runs on the event thread. Holding listenerLock ties it to setHotplugListener, so once the
    // listener is cleared no call reaches it; a device whose descriptor cannot be read is not
    // reported.
    static int LIBUSB_CALL hotplugCallback(libusb_context*, libusb_device* device,
                                           libusb_hotplug_event event, void* user) {
        Core& core = *static_cast<Core*>(user);
        tBusDevice changed;
        if (!describe(device, changed))
            return 0;
        std::lock_guard<std::mutex> guard(core.listenerLock);
        if (core.listener)
            core.listener->busDeviceChanged(changed, event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
        return 0; // stay registered
    }
};

std::shared_ptr<LibusbBus> LibusbBus::create(std::string& error) {
    auto core = std::make_shared<Core>();
    const int result = libusb_init(&core->context);
    if (result != LIBUSB_SUCCESS) {
        error = std::string("libusb cannot start: ") + libusb_strerror(result);
        core->context = nullptr;
        return nullptr;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        core->hotplugRegistered =
            libusb_hotplug_register_callback(
                core->context,
                LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                LIBUSB_HOTPLUG_MATCH_ANY, &Core::hotplugCallback, core.get(),
                &core->hotplug) == LIBUSB_SUCCESS;
    }
    // The thread holds a raw pointer; Core's destructor joins it before the context goes.
    core->events = std::thread([raw = core.get()] { raw->runEvents(); });
    return std::shared_ptr<LibusbBus>(new LibusbBus(std::move(core)));
}

LibusbBus::LibusbBus(std::shared_ptr<Core> core) : core_(std::move(core)) {}

LibusbBus::~LibusbBus() {
    // Taking the lock makes a hot-plug call still running on the event thread finish before the
    // bus is gone.
    setHotplugListener(nullptr);
}

bool LibusbBus::listDevices(std::vector<tBusDevice>& devices) {
    libusb_device** list = nullptr;
    // Appends without clearing: libusb devices in port order first, then every hidraw node; false
    // only when libusb cannot list.
    const ssize_t count = libusb_get_device_list(core_->context, &list);
    if (count < 0)
        return false;
    std::vector<libusb_device*> sorted(list, list + count);
    std::sort(sorted.begin(), sorted.end(), sitsBefore);
    for (libusb_device* each : sorted) {
        tBusDevice device;
        if (describe(each, device))
            devices.push_back(std::move(device));
    }
    // Freed only after describe() has read every entry; the 1 drops the list's references.
    libusb_free_device_list(list, 1);
    for (const HidrawNodes::tNode& node : HidrawNodes::list())
        devices.push_back(node.device);
    return true;
}

std::unique_ptr<BusHandle> LibusbBus::open(const tBusDevice& wanted) {
    if (wanted.isHid)
        return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(core_->context, &list);
    if (count < 0)
        return nullptr;
    std::unique_ptr<BusHandle> result;
    for (ssize_t i = 0; i < count; ++i) {
        tBusDevice device;
        if (!describe(list[i], device) || device.location != wanted.location ||
            device.vendorId != wanted.vendorId || device.productId != wanted.productId)
            continue;
        libusb_device_handle* handle = nullptr;
        const int opened = libusb_open(list[i], &handle);
        // The handle gets core_ as its keep-alive, so the libusb context lasts as long as the
        // handle.
        if (opened == LIBUSB_SUCCESS)
            result = std::make_unique<LibusbHandle>(core_, handle);
        else
            logOpenFailure(nodeOf(list[i]), device, opened == LIBUSB_ERROR_ACCESS,
                           libusb_strerror(opened));
        // Only the first match is tried; a failed open is logged, not retried on another device.
        break;
    }
    libusb_free_device_list(list, 1);
    return result;
}

std::unique_ptr<HidHandle> LibusbBus::openHid(const tBusDevice& device) {
    if (!device.isHid)
        return nullptr;
    return HidrawNodes::open(device);
}

void LibusbBus::setHotplugListener(BusHotplugListener* listener) {
    std::lock_guard<std::mutex> guard(core_->listenerLock);
    core_->listener = listener;
}

} // namespace VHL2
