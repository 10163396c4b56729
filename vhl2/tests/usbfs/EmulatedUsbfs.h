#pragma once

#include "vhl2/sim/KeyboardDescription.h"
#include "vhl2/sim/KeyboardModel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace VHL2 {

class UsbfsNode;

// The kernel's usbfs and sysfs, emulated in user space with umockdev, with a
// keyboard model behind each device node: libusb, in this process or in any
// program started with the testbed's environment under the preload library,
// sees the keyboards as USB devices and their URBs reach the models.
//
// Bus 1, a keyboard on each port ("1-1", "1-2", ...). A keyboard that leaves
// after a detach or reset is removed (a "remove" uevent, then its sysfs entry)
// and comes back after its return delay with a new device address, in DFU mode
// after a detach and in application mode after a reset. In application mode a
// keyboard also has a HID node (hidraw).
class EmulatedUsbfs {
public:
    // Needs the preload library (see runUnderPreload()).
    EmulatedUsbfs();
    ~EmulatedUsbfs();
    EmulatedUsbfs(const EmulatedUsbfs&) = delete;
    EmulatedUsbfs& operator=(const EmulatedUsbfs&) = delete;

    size_t plug(const tKeyboardConfig& config);
    // Pulls the cable: the keyboard leaves and does not come back.
    void unplug(size_t port);
    bool isPresent(size_t port);
    // Waits until the keyboard is on the bus (true) or `limit` passed (false).
    bool waitPresent(size_t port, std::chrono::milliseconds limit);

    // The keyboard's state; use the copy, the model keeps running.
    uint8_t mainRevision(size_t port);
    uint8_t auxRevision(size_t port);
    bool inDfuMode(size_t port);
    eDfuState dfuState(size_t port);
    uint16_t productId(size_t port);

    // Its device node ("/dev/bus/usb/001/002") and the file that stands for it in the testbed.
    std::string devnode(size_t port);
    std::string devnodeFile(size_t port);
    std::string rootDir() const { return rootDir_; }

    // Used by the device nodes, with lock() held.
    std::mutex& lock() { return lock_; }
    KeyboardModel* liveKeyboard(size_t port, uint32_t generation);
    void departLocked(size_t port, bool returns);

private:
    struct tPort {
        std::unique_ptr<KeyboardModel> keyboard;
        bool present = false;
        uint32_t generation = 0;
        unsigned address = 0;
        std::string devnode;
        std::vector<std::string> syspaths; // added, parents first
        UsbfsNode* node = nullptr;
    };
    struct tAction {
        size_t port;
        bool arrive; // else remove
        std::chrono::steady_clock::time_point due;
    };

    void arrive(size_t port);
    void removeEntries(size_t port);
    void runActions();
    std::string record(size_t port, const tPort& p);

    UMockdevTestbed* testbed_;
    std::string rootDir_;
    std::mutex lock_; // the ports and their keyboards
    std::vector<tPort> ports_;
    std::vector<std::unique_ptr<UsbfsNode>> nodes_; // kept until the end: clients may hold them
    unsigned nextAddress_ = 2;
    unsigned nextHid_ = 1;

    // Lock order: testbedLock_, then lock_, then actionsLock_.
    std::mutex testbedLock_; // one change of the testbed at a time
    std::mutex actionsLock_;
    std::condition_variable actionsChanged_;
    std::deque<tAction> actions_;
    bool stopping_ = false;
    std::thread actionThread_;
};

} // namespace VHL2
