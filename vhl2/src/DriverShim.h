#pragma once

#include "gp/src/common/Event.h"
#include "vhl2/src/Bus.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace VHL2 {

// One thread's request in flight: the counterpart of an overlapped block with
// its manual-reset event. Made once per thread and device, and reused.
struct tRequestRecord {
    GP::ManualResetEvent event; // set when the request completed
    uint32_t error = 0;
    uint32_t bytes = 0;

    // The request in progress; the shim's own.
    tBusTransfer transfer;
    uint32_t code = 0;
    uint8_t* out = nullptr;
    uint32_t outSize = 0;
    int step = 0;
    bool cancelRequested = false;
    tSetupPacket nextSetup; // a DFU request that waits for the configuration to be read
    uint8_t* nextData = nullptr;
    std::recursive_mutex lock; // orders cancel against the next step of a request
    uint8_t scratch[1024] = {};
};

// Sees every request as the driver receives it, before it is carried out: the
// one place where traffic can be recorded, for tests and diagnostics.
class DriverTrace {
public:
    virtual void request(uint32_t code, const uint8_t* in, uint32_t inSize, uint32_t outSize) = 0;

protected:
    virtual ~DriverTrace() = default;
};

// Null stops tracing.
void setDriverTrace(DriverTrace* trace);

// The one place that knows USB: carries out each request code of the keyboards'
// driver as standard, DFU class and vendor requests on a bus device.
//   get descriptor -> GET_DESCRIPTOR; control transfer -> the transfer its
//   header describes; DFU information -> read from the configuration
//   descriptor; detach, download block, get status, clear status, abort ->
//   DFU_DETACH, DFU_DNLOAD, DFU_GETSTATUS, DFU_CLRSTATUS, DFU_ABORT on the DFU
//   interface; reset after
//   download -> a port reset.
class DriverShim : private BusCompletion {
public:
    explicit DriverShim(std::unique_ptr<BusHandle> handle);
    ~DriverShim();
    DriverShim(const DriverShim&) = delete;
    DriverShim& operator=(const DriverShim&) = delete;

    // Starts a request. kErrorIoPending: it completes later, and record.event is
    // set then. Any other code: it completed (or failed) at once, with that code
    // and record.bytes.
    uint32_t start(tRequestRecord& record, uint32_t code, const void* in, uint32_t inSize,
                   void* out, uint32_t outSize);
    // Ends a pending request early; its completion still follows.
    uint32_t cancel(tRequestRecord& record);

    // start() and a wait of at most 500 ms, for the requests that are sent
    // synchronously; a request still pending then is cancelled, and 258 returned.
    uint32_t call(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                  uint32_t* bytes);

private:
    void transferDone(tBusTransfer& transfer) override;
    uint32_t submitStep(tRequestRecord& record);
    void finish(tRequestRecord& record, uint32_t error, uint32_t bytes);
    uint32_t startDfuRequest(tRequestRecord& record, uint8_t request, uint8_t requestType,
                             uint16_t value, uint16_t length, uint8_t* data);
    uint32_t startConfigRead(tRequestRecord& record);
    bool parseConfig(const uint8_t* config, uint32_t size);

    std::unique_ptr<BusHandle> handle_;
    // Learnt from the configuration descriptor.
    std::atomic<bool> configKnown_{false};
    uint8_t dfuInterface_ = 0;
    uint8_t dfuProtocol_ = 0;
    uint8_t dfuAttributes_ = 0;
    uint16_t detachTimeout_ = 0;
    uint16_t transferSize_ = 0;
};

} // namespace VHL2
