/*
 * Opens one device interface and sends driver requests to it from any thread. open() asks the
 * current bus for the path, wraps the result in a DriverShim and reads the identity by descriptor,
 * parsing the lower-cased path for it when that fails. ioControl starts a request through the shim
 * on the calling thread's own record, then waits for whichever comes first: completion, the cancel
 * event or the time-out. controlTransfer packs a setup packet into a request header and sends it
 * through ioControl. The records are shared across threads in a map guarded by a shared_mutex and
 * live until OSImpl is destroyed.
 */
#include "vhl2/src/USBDevice.h"

#include "gp/src/common/Log.h"
#include "vhl2/src/DeviceIdentity.h"
#include "vhl2/src/DevicePath.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/DriverShim.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/SystemError.h"

#include <map>
#include <new>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace VHL2 {
namespace {

constexpr const char* kLogChannel = "VHL.USBDevice";

} // namespace

class USBDevice::OSImpl {
public:
    std::unique_ptr<DriverShim> device;

    // Made on a thread's first request and kept until the device is destroyed.
    tRequestRecord& record() {
        // A shared lock covers the common case of a thread that already has a record; the
        // exclusive lock is taken only to insert, because insertion changes the map under every
        // reader. The record lives on the heap, so the returned reference outlives the lock.
        const std::thread::id self = std::this_thread::get_id();
        {
            std::shared_lock<std::shared_mutex> lock(recordsLock_);
            const auto it = records_.find(self);
            if (it != records_.end())
                return *it->second;
        }
        std::unique_lock<std::shared_mutex> lock(recordsLock_);
        auto& slot = records_[self];
        // records_[self] default-constructs a null slot for a new id, so the record is created
        // only then.
        if (!slot)
            slot = std::make_unique<tRequestRecord>();
        return *slot;
    }

private:
    std::shared_mutex recordsLock_;
    std::map<std::thread::id, std::unique_ptr<tRequestRecord>> records_;
};

USBDevice::USBDevice() : impl_(std::make_unique<OSImpl>()) {}

USBDevice::~USBDevice() = default;

bool USBDevice::open(const USBDeviceOSHandle& handle) {
    // Closing first drops the old shim and path, so a failed open leaves the device closed rather
    // than still pointing at the previous interface.
    close();
    auto busHandle = openPath(*currentBus(), handle.path);
    open_ = busHandle != nullptr;
    if (!open_)
        return false;
    impl_->device = std::make_unique<DriverShim>(std::move(busHandle));
    path_ = handle;
    if (!readIdentityByDescriptor(*impl_->device, info_, true))
        parseDevicePath(toLowerCase(handle.path), info_);
    // Runs only after the shim, path and identity are all in place, so an override can already use
    // info() and send requests.
    onOpened();
    return open_;
}

void USBDevice::close() {
    path_.path.clear();
    open_ = false;
    impl_->device.reset();
}

uint32_t USBDevice::ioControl(uint32_t code, const void* in, uint32_t inSize, void* out,
                              uint32_t outSize, uint32_t* bytesReturned, uint32_t timeoutMs,
                              const GP::ManualResetEvent* cancelEvent) {
    if (timeoutMs == 0)
        timeoutMs = kDefaultTimeoutMs;
    // A closed device fails at once and does not create a record for the thread.
    if (!impl_->device)
        return kErrorInvalidHandle;
    DriverShim& device = *impl_->device;
    tRequestRecord& record = impl_->record();
    // The record and its event are reused for every request this thread makes; a completion event
    // left signalled would end the next wait before that request finishes.
    record.event.reset();

    uint32_t error = device.start(record, code, in, inSize, out, outSize);
    // Anything but pending means the request already finished; the byte count is reported only
    // when it succeeded.
    if (error != kErrorIoPending) {
        if (error == 0 && bytesReturned)
            *bytesReturned = record.bytes;
        return error;
    }
    const GP::eWaitResult waited =
        GP::waitForEither(record.event, cancelEvent, std::chrono::milliseconds(timeoutMs));
    // The completion came first: the request's own error and byte count are returned, which may be
    // non-zero.
    if (waited == GP::eWaitResult::kFirst) {
        if (bytesReturned)
            *bytesReturned = record.bytes;
        return record.error;
    }
    if (waited == GP::eWaitResult::kSecond) {
        error = kErrorCancelled;
    } else {
        error = kErrorTimeout;
        if (GP::logFilter().passes(kLogChannel))
            GP::log(kLogChannel, GP::formatText(u"deviceIoControl timed out after %1% ms)",
                                                {GP::toString(timeoutMs)}));
    }
    // A failed cancel is only logged; the result stays the time-out or cancel code chosen above.
    const uint32_t cancelError = device.cancel(record);
    if (cancelError != 0 && GP::logFilter().passes(kLogChannel))
        GP::log(kLogChannel,
                GP::formatText(u"CancelIo (deviceIoControl) failed (GetLastError() == %1%L)",
                               {GP::toString(cancelError)}));
    // The caller's buffers must be free when we return.
    record.event.wait();
    return error;
}

bool USBDevice::controlTransfer(ControlSetup& setup) {
    setup.transferred = 0;
    uint8_t header[kControlHeaderSize] = {};
    // Splits bmRequestType into direction, type and recipient; for 0xA1 the header holds 1, then
    // (0xA1 >> 5) & 3 = 1, then 0xA1 & 3 = 1. wValue, wIndex and wLength follow as 16-bit
    // little-endian fields in bytes 10 to 15.
    header[0] = setup.requestType >> 7;
    putLe32(header + 1, (setup.requestType >> 5) & 3);
    putLe32(header + 5, setup.requestType & 3);
    header[9] = setup.request;
    putLe16(header + 10, setup.value);
    putLe16(header + 12, setup.index);
    putLe16(header + 14, setup.length);

    // A transfer without data sends the header alone, whatever the direction bit says.
    if (!setup.data || setup.length == 0)
        return ioControl(kRequestControlTransfer, header, sizeof header, nullptr, 0, nullptr, 0,
                         nullptr) == 0;
    // Device to host: the caller's buffer is the output, and transferred receives the byte count
    // only on success; otherwise it keeps the 0 set above.
    if (setup.requestType & 0x80)
        return ioControl(kRequestControlTransfer, header, sizeof header, setup.data, setup.length,
                         &setup.transferred, 0, nullptr) == 0;

    // Host to device: the data follows the header in one input buffer. If that buffer cannot be
    // allocated, the call returns false and nothing is sent.
    std::vector<uint8_t> input;
    try {
        input.resize(kControlHeaderSize + setup.length);
    } catch (const std::bad_alloc&) {
        return false; // out of memory (14)
    }
    std::copy(header, header + kControlHeaderSize, input.begin());
    const auto* data = static_cast<const uint8_t*>(setup.data);
    std::copy(data, data + setup.length, input.begin() + kControlHeaderSize);
    return ioControl(kRequestControlTransfer, input.data(), static_cast<uint32_t>(input.size()),
                     nullptr, 0, nullptr, 0, nullptr) == 0;
}

} // namespace VHL2
