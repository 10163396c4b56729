/*
 * Carries out each request code of the keyboards' driver as one or more control transfers on the
 * owned bus handle, keeping the progress of each request in a caller-supplied record. start()
 * resets the record, builds the setup packet and submits it; the bus then calls transferDone(),
 * which either finishes the record or moves it to its next step. A DFU request first needs the
 * configuration descriptor: its 9-byte head gives the total length, the full descriptor is read
 * and parsed into the shim's DFU fields, and only then is the request parked in nextSetup and
 * nextData sent. finish() stores the result and sets the event, and call() wraps start() in a
 * bounded wait.
 */
#include "vhl2/src/DriverShim.h"

#include "vhl2/src/DfuCodes.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/SystemError.h"
#include "vhl2/src/UsbStandard.h"

#include <algorithm>
#include <cstring>

namespace VHL2 {
namespace {

// Where a record stands: after kSingle the next completion ends the request, while kConfigHead and
// kConfigFull are the two configuration reads that come before DFU information or a parked DFU
// request.
enum eStep { kSingle, kConfigHead, kConfigFull };

// Sent with DFU_DETACH when the functional descriptor gave a detach timeout of 0.
constexpr uint16_t kDefaultDetachTimeout = 1000;
constexpr uint32_t kCallTimeoutMs = 500;

// Atomic so that setDriverTrace may swap it while other threads start requests; start() loads it
// once per request.
std::atomic<DriverTrace*> gTrace{nullptr};

} // namespace

void setDriverTrace(DriverTrace* trace) {
    gTrace = trace;
}

DriverShim::DriverShim(std::unique_ptr<BusHandle> handle) : handle_(std::move(handle)) {}

DriverShim::~DriverShim() = default;

uint32_t DriverShim::start(tRequestRecord& record, uint32_t code, const void* in, uint32_t inSize,
                           void* out, uint32_t outSize) {
    // The trace sees each request before it is checked, so rejected requests are traced too; a
    // null buffer is reported with size 0.
    if (DriverTrace* trace = gTrace.load())
        trace->request(code, static_cast<const uint8_t*>(in), in ? inSize : 0, out ? outSize : 0);
    // Held for the whole of start(). A completion on another thread waits in transferDone() until
    // the record is set up. It is recursive because a bus that completes inside submit() calls
    // transferDone() on this same thread.
    std::lock_guard<std::recursive_mutex> lock(record.lock);
    record.error = 0;
    record.bytes = 0;
    record.code = code;
    record.out = static_cast<uint8_t*>(out);
    record.outSize = out ? outSize : 0;
    record.step = kSingle;
    record.cancelRequested = false;
    // The transfer is cleared for each request; completion and user route the bus callback back to
    // this shim and this record.
    record.transfer = tBusTransfer();
    record.transfer.completion = this;
    record.transfer.user = &record;
    const uint8_t* input = static_cast<const uint8_t*>(in);
    // A null input counts as empty, so every size check below rejects it.
    if (!in)
        inSize = 0;
    tSetupPacket& setup = record.transfer.setup;

    uint32_t error = 0;
    switch (code) {
    case kRequestGetDescriptor: {
        if (inSize < kGetDescriptorRequestSize)
            return kErrorInvalidParameter;
        const uint8_t type = input[4], index = input[5];
        uint16_t language = getLe16(input + 6);
        // A string descriptor other than index 0, the language list, needs a language id, so 0 is
        // replaced with US English.
        if (type == kDescriptorString && index != 0 && language == 0)
            language = kLanguageEnglishUs;
        // wValue packs type and index, for example type 3 with index 2 gives 0x0302; wLength is
        // capped at 16 bits, and an absent output gives 0.
        setup = {0x80, kStandardGetDescriptor, static_cast<uint16_t>(type << 8 | index), language,
                 static_cast<uint16_t>(std::min<uint32_t>(record.outSize, 0xFFFF))};
        record.transfer.data = record.out;
        error = submitStep(record);
        break;
    }
    case kRequestControlTransfer: {
        if (inSize < kControlHeaderSize)
            return kErrorInvalidParameter;
        const bool toHost = input[0] != 0;
        // Type and recipient are masked to two bits each and packed under the direction bit: to
        // host, type 2 and recipient 1 give 0x80|0x40|0x01 = 0xC1.
        const uint8_t type = static_cast<uint8_t>(getLe32(input + 1) & 3);
        const uint8_t recipient = static_cast<uint8_t>(getLe32(input + 5) & 3);
        setup = {static_cast<uint8_t>((toHost ? 0x80 : 0) | type << 5 | recipient), input[9],
                 getLe16(input + 10), getLe16(input + 12), getLe16(input + 14)};
        if (toHost) {
            // A device-to-host transfer needs room for the whole wLength.
            if (record.outSize < setup.length)
                return kErrorInsufficientBuffer;
            record.transfer.data = record.out;
        } else {
            // The outgoing data follows the 16-byte header in the input buffer and must be
            // complete.
            if (inSize < kControlHeaderSize + setup.length)
                return kErrorInvalidParameter;
            // The bus only reads host-to-device data.
            record.transfer.data = const_cast<uint8_t*>(input + kControlHeaderSize);
        }
        error = submitStep(record);
        break;
    }
    case kRequestDfuInfo:
        // Once the configuration has been parsed, DFU information is answered from the cached
        // fields with no bus traffic.
        if (configKnown_) {
            finish(record, 0, 0);
            return record.error;
        }
        error = startConfigRead(record);
        break;
    case kRequestDfuDetach:
        // 0x21 is host-to-device, class, interface; for DFU_DETACH wValue carries the timeout.
        error =
            startDfuRequest(record, kDfuDetach, 0x21,
                            detachTimeout_ ? detachTimeout_ : kDefaultDetachTimeout, 0, nullptr);
        break;
    case kRequestDfuDownload: {
        if (inSize < kDownloadHeaderSize)
            return kErrorInvalidParameter;
        const uint16_t length = getLe16(input + 2);
        // With 516 bytes of input, a length of 512 passes and 513 is rejected; a shorter block
        // needs only its own length after the header.
        if (length > kDownloadDataSize || inSize < kDownloadHeaderSize + length)
            return kErrorInvalidParameter;
        // The block number in the first two input bytes becomes wValue.
        error = startDfuRequest(record, kDfuDnload, 0x21, getLe16(input), length,
                                const_cast<uint8_t*>(input + kDownloadHeaderSize));
        break;
    }
    case kRequestDfuGetStatus:
        // 0xA1 is device-to-host, class, interface, and the 6-byte status is read straight into
        // the caller's buffer.
        if (record.outSize < 6)
            return kErrorInsufficientBuffer;
        error = startDfuRequest(record, kDfuGetStatus, 0xA1, 0, 6, record.out);
        break;
    case kRequestDfuClearStatus:
        error = startDfuRequest(record, kDfuClrStatus, 0x21, 0, 0, nullptr);
        break;
    case kRequestDfuAbort:
        error = startDfuRequest(record, kDfuAbort, 0x21, 0, 0, nullptr);
        break;
    case kRequestDfuReset:
        // The port reset runs synchronously, so the event is already set when start() returns.
        finish(record, handle_->resetPort(), 0);
        return record.error;
    default:
        return kErrorInvalidParameter;
    }
    if (error != 0)
        return error;
    // When the bus completed the transfer inside submit(), the event is already set and the result
    // is returned at once instead of kErrorIoPending.
    return record.event.isSet() ? record.error : kErrorIoPending;
}

uint32_t DriverShim::startDfuRequest(tRequestRecord& record, uint8_t request, uint8_t requestType,
                                     uint16_t value, uint16_t length, uint8_t* data) {
    // The setup is saved so that transferDone() can send it after a configuration read; wIndex is
    // filled in once the DFU interface number is known.
    record.nextSetup = {requestType, request, value, 0, length};
    record.nextData = data;
    if (!configKnown_)
        return startConfigRead(record);
    // The configuration was parsed but held no DFU interface with a functional descriptor.
    if (dfuProtocol_ == 0)
        return kErrorGeneralFailure; // no DFU interface to send it to
    record.nextSetup.index = dfuInterface_;
    record.transfer.setup = record.nextSetup;
    record.transfer.data = data;
    return submitStep(record);
}

uint32_t DriverShim::startConfigRead(tRequestRecord& record) {
    record.step = kConfigHead;
    // Only the 9-byte head is read first; its wTotalLength at offset 2 sizes the second read.
    record.transfer.setup = {0x80, kStandardGetDescriptor, kDescriptorConfiguration << 8, 0, 9};
    record.transfer.data = record.scratch;
    return submitStep(record);
}

uint32_t DriverShim::submitStep(tRequestRecord& record) {
    // Reset before each step because one transfer is reused for every stage of a request.
    record.transfer.error = 0;
    record.transfer.actualLength = 0;
    return handle_->submit(record.transfer);
}

uint32_t DriverShim::cancel(tRequestRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(record.lock);
    // transferDone() checks this flag between steps, so a cancel that arrives between the
    // configuration reads and the DFU request still stops the chain.
    record.cancelRequested = true;
    return handle_->cancel(record.transfer);
}

uint32_t DriverShim::call(uint32_t code, const void* in, uint32_t inSize, void* out,
                          uint32_t outSize, uint32_t* bytes) {
    // The record lives on this stack frame, so it must stay until its completion has left it.
    tRequestRecord record;
    uint32_t error = start(record, code, in, inSize, out, outSize);
    if (error == kErrorIoPending) {
        // A device that never answers must not hold the caller for ever.
        if (record.event.wait(std::chrono::milliseconds(kCallTimeoutMs))) {
            error = record.error;
        } else {
            cancel(record);
            // No time limit here, because the completion still follows cancel and writes the
            // record; returning earlier would leave it writing a dead frame.
            record.event.wait();
            // A request ended by this cancel is reported as a timeout; any other result that raced
            // with the cancel is passed on.
            error = record.error == kErrorCancelled ? kErrorTimeout : record.error;
        }
    }
    // Let a completion that runs on another thread leave the record first.
    std::lock_guard<std::recursive_mutex> lock(record.lock);
    if (bytes)
        *bytes = record.bytes;
    return error;
}

void DriverShim::finish(tRequestRecord& record, uint32_t error, uint32_t bytes) {
    // For DFU information the 7-byte record is built from the cached fields and cut to the
    // caller's size; the spare byte stays 0.
    if (error == 0 && record.code == kRequestDfuInfo) {
        uint8_t info[kDfuInfoSize] = {dfuProtocol_, dfuAttributes_};
        putLe16(info + 2, detachTimeout_);
        putLe16(info + 4, transferSize_);
        bytes = std::min<uint32_t>(record.outSize, kDfuInfoSize);
        if (bytes)
            std::memcpy(record.out, info, bytes);
    }
    record.error = error;
    record.bytes = bytes;
    record.event.set();
}

void DriverShim::transferDone(tBusTransfer& transfer) {
    tRequestRecord& record = *static_cast<tRequestRecord*>(transfer.user);
    std::lock_guard<std::recursive_mutex> lock(record.lock);
    const bool toHost = (transfer.setup.requestType & 0x80) != 0;
    // Host-to-device transfers report 0 bytes to the caller.
    const uint32_t bytes = toHost ? transfer.actualLength : 0;
    // A bus error ends the request at any step, and a kSingle completion ends it normally.
    if (transfer.error != 0 || record.step == kSingle) {
        finish(record, transfer.error, bytes);
        return;
    }
    uint32_t error = 0;
    if (record.cancelRequested) {
        error = kErrorCancelled;
    } else if (record.step == kConfigHead) {
        // wTotalLength is read only when at least 4 bytes arrived; it must cover the 9-byte head
        // and fit the 1024-byte scratch.
        const uint16_t total = bytes >= 4 ? getLe16(record.scratch + 2) : 0;
        if (total < 9 || total > sizeof record.scratch) {
            error = kErrorGeneralFailure;
        } else {
            record.step = kConfigFull;
            // The second read reuses the same setup and scratch buffer with the full length.
            transfer.setup.length = total;
            error = submitStep(record);
        }
    } else if (!parseConfig(record.scratch, bytes)) {
        error = kErrorGeneralFailure;
    } else if (record.code == kRequestDfuInfo) {
        finish(record, 0, 0);
        return;
    } else if (dfuProtocol_ == 0) {
        error = kErrorGeneralFailure;
    } else {
        // Back to kSingle so that the DFU request's own completion finishes the record.
        record.step = kSingle;
        record.nextSetup.index = dfuInterface_;
        transfer.setup = record.nextSetup;
        transfer.data = record.nextData;
        error = submitStep(record);
    }
    if (error != 0)
        finish(record, error, 0);
}

// The DFU interface (class 0xFE, subclass 1) and its functional descriptor
// (USB DFU 1.1, sections 4.1.3 and 4.2.4).
bool DriverShim::parseConfig(const uint8_t* config, uint32_t size) {
    // These defaults are stored when no DFU interface is found.
    uint8_t interfaceNumber = 0, protocol = 0, attributes = 0;
    uint16_t detachTimeout = 0, transferSize = 0;
    bool inDfuInterface = false, found = false;
    // Descriptors are walked by their bLength; a length below 2 or one that runs past the end
    // rejects the whole configuration, while a single trailing byte is ignored.
    for (uint32_t pos = 0; pos + 2 <= size;) {
        const uint8_t length = config[pos], type = config[pos + 1];
        if (length < 2 || pos + length > size)
            return false;
        if (type == kDescriptorInterface && length >= 9) {
            // Offsets 5 to 7 are class, subclass and protocol, and offset 2 is the interface
            // number. Only the first DFU interface counts: once one has been found, later
            // interfaces clear the flag, so their functional descriptors are skipped.
            inDfuInterface = !found && config[pos + 5] == 0xFE && config[pos + 6] == 1;
            if (inDfuInterface) {
                interfaceNumber = config[pos + 2];
                protocol = config[pos + 7];
            }
        } else if (type == kDescriptorDfuFunctional && inDfuInterface && length >= 7) {
            // Functional descriptor: bmAttributes at 2, wDetachTimeOut at 3, wTransferSize at 5.
            attributes = config[pos + 2];
            detachTimeout = getLe16(config + pos + 3);
            transferSize = getLe16(config + pos + 5);
            found = true;
        }
        pos += length;
    }
    dfuInterface_ = interfaceNumber;
    // A protocol of 0 is the mark that startDfuRequest() and transferDone() test to refuse DFU
    // requests.
    dfuProtocol_ = found ? protocol : 0;
    dfuAttributes_ = attributes;
    detachTimeout_ = detachTimeout;
    transferSize_ = transferSize;
    // Set after all the fields; later requests use the cache and the configuration is not read
    // again.
    configKnown_ = true;
    return true;
}

} // namespace VHL2
