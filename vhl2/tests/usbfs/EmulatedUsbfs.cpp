/*
 * Emulates a USB bus for libusb inside a umockdev testbed. Each plugged KeyboardModel gets a port.
 * Its arrival attaches a UsbfsNode ioctl handler to a fresh devnode and adds sysfs records: the
 * device, plus a HID interface, hid and hidraw entries when it is not in DFU mode. Departures
 * queued by departLocked run on a background action thread, which removes the records and, for a
 * returning keyboard, re-enumerates it after returnMs and makes it arrive again. lock_ guards
 * ports_ and nodes_, testbedLock_ keeps testbed changes apart, and actionsLock_ guards the queue;
 * actionsLock_ is only taken after lock_.
 */
#include "vhl2/tests/usbfs/EmulatedUsbfs.h"

#include "vhl2/tests/usbfs/Preload.h"
#include "vhl2/tests/usbfs/UsbfsNode.h"

#include <cstdio>
#include <stdexcept>
#include <umockdev.h>

namespace VHL2 {
namespace {

std::string hexBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string format(const char* pattern, unsigned a, unsigned b = 0, unsigned c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// What the kernel keeps of a device: its descriptor followed by the whole configuration.
std::vector<uint8_t> descriptorsOf(KeyboardModel& keyboard) {
    std::vector<uint8_t> out(18);
    uint32_t length = 0;
    keyboard.handleSetup({0x80, 6, 0x0100, 0, 18}, out.data(), length);
    out.resize(length);
    uint8_t head[9] = {};
    if (keyboard.handleSetup({0x80, 6, 0x0200, 0, 9}, head, length) ==
            KeyboardModel::eReply::kAck &&
        length == 9) {
        std::vector<uint8_t> config(static_cast<size_t>(head[2] | head[3] << 8));
        keyboard.handleSetup({0x80, 6, 0x0200, 0, static_cast<uint16_t>(config.size())},
                             config.data(), length);
        config.resize(length);
        out.insert(out.end(), config.begin(), config.end());
    }
    return out;
}

} // namespace

EmulatedUsbfs::EmulatedUsbfs() : testbed_(umockdev_testbed_new()) {
    // Throws before any thread starts when the preload library is absent.
    if (!preloaded())
        throw std::runtime_error("the usbfs emulation needs the umockdev preload library");
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    rootDir_ = root;
    g_free(root);
    actionThread_ = std::thread([this] { runActions(); });
}

EmulatedUsbfs::~EmulatedUsbfs() {
    {
        std::lock_guard<std::mutex> guard(actionsLock_);
        stopping_ = true;
    }
    actionsChanged_.notify_all();
    actionThread_.join();
    for (const auto& node : nodes_)
        umockdev_testbed_detach_ioctl(testbed_, node->devnode().c_str(), nullptr);
    g_object_unref(testbed_);
    nodes_.clear();
}

// Ports are indexes into ports_ and are never reused; the keyboard is created under lock_, but the
// arrival runs outside it because arrive takes testbedLock_ first.
size_t EmulatedUsbfs::plug(const tKeyboardConfig& config) {
    size_t port;
    {
        std::lock_guard<std::mutex> guard(lock_);
        port = ports_.size();
        ports_.emplace_back();
        ports_.back().keyboard = std::make_unique<KeyboardModel>(config);
    }
    arrive(port);
    return port;
}

// Builds a umockdev record for the device. P: paths are relative to /sys, and port 0 becomes
// /devices/usb1/1-1, while the N: devnode follows the current address.
std::string EmulatedUsbfs::record(size_t port, const tPort& p) {
    KeyboardModel& k = *p.keyboard;
    const unsigned number = static_cast<unsigned>(port + 1);
    std::string text = format("P: /devices/usb1/1-%u\n", number);
    text += format("N: bus/usb/001/%03u\n", p.address);
    text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n";
    text += format("E: BUSNUM=001\nE: DEVNUM=%03u\nE: DEVNAME=/dev/bus/usb/001/%03u\n", p.address,
                   p.address);
    text += format("A: busnum=1\\n\nA: devnum=%u\\n\nA: bConfigurationValue=1\\n\n", p.address);
    text += "A: speed=480\\n\n";
    text += format("A: idVendor=%04x\\n\nA: idProduct=%04x\\n\nA: bcdDevice=%04x\\n\n", 0x17CC,
                   k.productId(), k.revision());
    text += "A: manufacturer=" + k.manufacturer() + "\\n\n";
    text += "A: product=" + k.product() + "\\n\n";
    if (!k.serial().empty())
        text += "A: serial=" + k.serial() + "\\n\n";
    text += "H: descriptors=" + hexBytes(descriptorsOf(k)) + "\n";
    return text;
}

void EmulatedUsbfs::arrive(size_t port) {
    // Held for the whole arrival, so records are never added while the action thread removes
    // others.
    std::lock_guard<std::mutex> change(testbedLock_);
    std::string usbRecord, interfacePath, hidPath, hidrawPath, hidRecord, hidrawRecord;
    UsbfsNode* node;
    {
        std::lock_guard<std::mutex> guard(lock_);
        tPort& p = ports_[port];
        // The generation grows on each arrival, so liveKeyboard refuses nodes left from an earlier
        // arrival of this port.
        ++p.generation;
        // Each arrival takes a new address, so a returning keyboard gets a new devnode (address 5
        // gives /dev/bus/usb/001/005).
        p.address = nextAddress_++;
        p.devnode = format("/dev/bus/usb/001/%03u", p.address);
        // Nodes are only appended, so handlers attached to earlier devnodes stay valid until the
        // destructor.
        nodes_.push_back(std::make_unique<UsbfsNode>(*this, port, p.generation, p.devnode));
        node = nodes_.back().get();
        p.node = node;
        usbRecord = record(port, p);
        const unsigned number = static_cast<unsigned>(port + 1);
        p.syspaths = {format("/sys/devices/usb1/1-%u", number)};
        if (!p.keyboard->inDfuMode()) {
            const unsigned hid = nextHid_++;
            interfacePath = format("/sys/devices/usb1/1-%u/1-%u:1.2", number, number);
            hidPath = interfacePath + format("/0003:17CC:%04X.%04X", p.keyboard->productId(), hid);
            hidrawPath = hidPath + format("/hidraw/hidraw%u", hid);
            // substr(4) strips "/sys", turning /sys/devices/usb1/1-1/... into the /devices/...
            // form P: lines use.
            hidRecord = "P: " + hidPath.substr(4) + "\nE: SUBSYSTEM=hid\nE: DRIVER=hid-generic\n" +
                        format("E: HID_ID=0003:%08X:%08X\n", 0x17CC, p.keyboard->productId()) +
                        "E: HID_NAME=" + p.keyboard->product() + "\n" +
                        "E: HID_UNIQ=" + p.keyboard->serial() + "\n";
            hidrawRecord = "P: " + hidrawPath.substr(4) + format("\nN: hidraw%u\n", hid) +
                           "E: SUBSYSTEM=hidraw\n" + format("E: DEVNAME=/dev/hidraw%u\n", hid);
            // Kept in parent-to-child order, so removeEntries can walk them backwards.
            p.syspaths.push_back(interfacePath);
            p.syspaths.push_back(hidPath);
            p.syspaths.push_back(hidrawPath);
        }
    }
    // The handler first, so that the device opens as soon as it is announced.
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node->devnode().c_str(), node->handler(),
                                       &error)) {
        const std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot attach the usbfs handler: " + message);
    }
    auto add = [&](const std::string& text) {
        if (!umockdev_testbed_add_from_string(testbed_, text.c_str(), &error)) {
            const std::string message = error ? error->message : "unknown";
            g_clear_error(&error);
            throw std::runtime_error("cannot add a device to the testbed: " + message);
        }
    };
    add(usbRecord);
    if (!interfacePath.empty()) {
        add("P: " + interfacePath.substr(4) +
            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceClass=03\\n\n");
        add(hidRecord);
        add(hidrawRecord);
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The port counts as present only after all its records are in the testbed.
    ports_[port].present = true;
}

void EmulatedUsbfs::removeEntries(size_t port) {
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Swapping leaves the port with no paths, so a second removal of the same port finds
        // nothing to remove.
        paths.swap(ports_[port].syspaths);
    }
    // Children first, each announced before it goes.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        umockdev_testbed_uevent(testbed_, it->c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, it->c_str());
    }
}

KeyboardModel* EmulatedUsbfs::liveKeyboard(size_t port, uint32_t generation) {
    tPort& p = ports_[port];
    // Null for an absent port or an older generation, which cuts a departed node off from the
    // keyboard.
    if (!p.present || p.generation != generation)
        return nullptr;
    return p.keyboard.get();
}

// unplug calls this with lock_ held. A port that is already absent is ignored, so a second
// departure queues nothing.
void EmulatedUsbfs::departLocked(size_t port, bool returns) {
    tPort& p = ports_[port];
    if (!p.present)
        return;
    p.present = false;
    p.node->departedLocked();
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> queue(actionsLock_);
    actions_.push_back({port, false, now});
    if (returns)
        actions_.push_back(
            {port, true, now + std::chrono::milliseconds(p.keyboard->config().returnMs)});
    actionsChanged_.notify_all();
}

void EmulatedUsbfs::runActions() {
    // Actions run strictly in queue order, each waiting for its due time; a new push or the stop
    // flag wakes the wait.
    std::unique_lock<std::mutex> guard(actionsLock_);
    while (!stopping_) {
        if (actions_.empty()) {
            actionsChanged_.wait(guard);
            continue;
        }
        const tAction next = actions_.front();
        if (std::chrono::steady_clock::now() < next.due) {
            actionsChanged_.wait_until(guard, next.due);
            continue;
        }
        actions_.pop_front();
        // The queue lock is dropped while acting, because departLocked takes it while holding
        // lock_, and taking lock_ here with it still held would reverse that order.
        guard.unlock();
        if (next.arrive) {
            {
                std::lock_guard<std::mutex> keyboards(lock_);
                // The keyboard is re-enumerated under lock_ before arrive reads its identity and
                // mode for the new records.
                ports_[next.port].keyboard->reenumerate();
            }
            arrive(next.port);
        } else {
            std::lock_guard<std::mutex> change(testbedLock_);
            removeEntries(next.port);
        }
        guard.lock();
    }
}

void EmulatedUsbfs::unplug(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    departLocked(port, false);
}

bool EmulatedUsbfs::isPresent(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).present;
}

// Polls every 5 ms until the port is present or `limit` has passed.
bool EmulatedUsbfs::waitPresent(size_t port, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!isPresent(port)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

uint8_t EmulatedUsbfs::mainRevision(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    // at() throws for a port that was never plugged.
    return ports_.at(port).keyboard->mainRevision();
}

uint8_t EmulatedUsbfs::auxRevision(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).keyboard->auxRevision();
}

bool EmulatedUsbfs::inDfuMode(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).keyboard->inDfuMode();
}

eDfuState EmulatedUsbfs::dfuState(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).keyboard->dfuState();
}

uint16_t EmulatedUsbfs::productId(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).keyboard->productId();
}

std::string EmulatedUsbfs::devnode(size_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    return ports_.at(port).devnode;
}

std::string EmulatedUsbfs::devnodeFile(size_t port) {
    // The devnode as a file inside the testbed's root directory.
    return rootDir_ + devnode(port);
}

} // namespace VHL2
