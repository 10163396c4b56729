#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace VHL2 {

class EmulatedUsbfs;

// One device node of the emulated usbfs: answers the usbfs ioctls of every
// program that opened it. A control URB goes to the keyboard model when it is
// submitted; its result waits to be reaped. After the keyboard left, the node
// answers ENODEV and the URBs still pending end with ESHUTDOWN.
class UsbfsNode {
public:
    UsbfsNode(EmulatedUsbfs& owner, size_t port, uint32_t generation, std::string devnode);
    ~UsbfsNode();
    UsbfsNode(const UsbfsNode&) = delete;
    UsbfsNode& operator=(const UsbfsNode&) = delete;

    UMockdevIoctlBase* handler() const { return handler_; }
    const std::string& devnode() const { return devnode_; }
    // With the owner's lock held: the keyboard left; every pending URB ends.
    void departedLocked();

private:
    struct tUrb {
        UMockdevIoctlData* urb = nullptr; // a reference of ours
        UMockdevIoctlData* buffer = nullptr;
        unsigned long clientAddress = 0;
        int status = 0;
        int actualLength = 0;
    };
    struct tClient {
        std::deque<tUrb> done;        // waiting to be reaped
        std::vector<tUrb> unanswered; // the keyboard does not answer them
        unsigned emptyReaps = 0;
    };

    static int onIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, void* self);
    bool handle(UMockdevIoctlClient* client);
    void submit(UMockdevIoctlClient* client);
    void reap(UMockdevIoctlClient* client);
    void discard(UMockdevIoctlClient* client);
    void reset(UMockdevIoctlClient* client);

    EmulatedUsbfs& owner_;
    size_t port_;
    uint32_t generation_;
    std::string devnode_;
    UMockdevIoctlBase* handler_;
    bool gone_ = false;
    std::map<UMockdevIoctlClient*, tClient> clients_;
};

} // namespace VHL2
