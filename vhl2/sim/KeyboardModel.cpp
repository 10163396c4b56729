/*
 * Simulates one keyboard's answers to setup packets. handleSetup sends each packet to the
 * standard, DFU class or vendor handler, and the DFU handlers drive a state and status pair shaped
 * after the DFU 1.1 state machine. A download collects blocks in image_ until a closing empty
 * block; the next DFU_GETSTATUS then calls manifest(), which checks the image and sets
 * mainRevision_. Auxiliary images arrive by a vendor request and are checked in auxChunk. A
 * request that makes the keyboard leave the bus only records departure_; the bus reads it through
 * takeDeparture and later calls reenumerate. Fields of tKeyboardConfig inject faults such as
 * unanswered or failing blocks, busy time and rejected images.
 */
#include "vhl2/sim/KeyboardModel.h"

#include "vhl2/sim/FirmwareImage.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/UsbStandard.h"

#include <algorithm>

namespace VHL2 {
namespace {

constexpr uint8_t kVendorRead = 0xB3;
constexpr uint8_t kAuxWrite = 0x1D;
// Every auxiliary chunk but the last holds exactly this many bytes.
constexpr uint16_t kAuxChunkSize = 256;
// Upper bound for both image_ and auxImage_. A block that would push an image past it is refused.
constexpr size_t kMaxImageSize = 1 << 20; // the keyboard's flash

} // namespace

// The keyboard starts in dfuIDLE when configured in DFU mode and in appIDLE otherwise.
KeyboardModel::KeyboardModel(const tKeyboardConfig& config)
    : config_(config), dfuMode_(config.dfuMode), mainRevision_(config.mainRevision),
      auxRevision_(config.auxRevision), serial_(config.serial),
      state_(config.dfuMode ? eDfuState::kDfuIdle : eDfuState::kAppIdle) {}

uint16_t KeyboardModel::productId() const {
    // In DFU mode the product id has bit 1 set: 0x1350 becomes 0x1352. findSimulatedModel ignores
    // the low four bits, so the id still maps to its model.
    return dfuMode_ ? static_cast<uint16_t>(config_.model | 2) : config_.model;
}

KeyboardModel::eDeparture KeyboardModel::takeDeparture() {
    // Clearing the value on read makes the bus apply each departure exactly once.
    const eDeparture departure = departure_;
    departure_ = eDeparture::kStays;
    return departure;
}

void KeyboardModel::portReset() {
    // A reset in DFU mode starts the firmware; in appDETACH it starts the boot loader.
    returnInDfuMode_ = state_ == eDfuState::kAppDetach;
    departure_ = eDeparture::kReturns;
}

void KeyboardModel::reenumerate() {
    // The mode is chosen when the keyboard left the bus, by a detach or by portReset. The
    // revisions and the serial survive, so a manifested image and a changed serial show on return.
    // Any half-finished download is dropped.
    dfuMode_ = returnInDfuMode_;
    state_ = dfuMode_ ? eDfuState::kDfuIdle : eDfuState::kAppIdle;
    status_ = eDfuStatus::kOk;
    image_.clear();
    auxImage_.clear();
    nextBlock_ = nextAuxChunk_ = 0;
    lastBlockPartial_ = false;
}

KeyboardModel::eReply KeyboardModel::handleSetup(const tSetupPacket& setup, uint8_t* data,
                                                 uint32_t& length) {
    // Every packet is logged, including those that stall.
    setupLog_.push_back(setup);
    length = 0;
    // Bits 5 and 6 of bmRequestType give the request type: 0 standard, 1 class, 2 vendor.
    switch ((setup.requestType >> 5) & 3) {
    case 0:
        return standardRequest(setup, data, length);
    case 1:
        // Class requests must target an interface (recipient 1) whose number is the DFU
        // interface's number in configuration(): 1 in application mode and 0 in DFU mode.
        if ((setup.requestType & 0x1F) != 1 || setup.index != (dfuMode_ ? 0 : 1))
            return eReply::kStall; // not the DFU interface
        return dfuMode_ ? dfuRequest(setup, data, length) : runtimeRequest(setup, data, length);
    case 2:
        return vendorRequest(setup, data, length);
    default:
        return eReply::kStall;
    }
}

KeyboardModel::eReply KeyboardModel::standardRequest(const tSetupPacket& setup, uint8_t* data,
                                                     uint32_t& length) {
    if (setup.requestType == 0x80 && setup.request == kStandardGetDescriptor)
        return descriptor(setup, data, length);
    // SET_CONFIGURATION, SET_INTERFACE and the like: nothing to change here.
    if (!(setup.requestType & 0x80))
        return eReply::kAck;
    // Device-to-host requests other than a device GET_DESCRIPTOR, such as GET_STATUS, stall.
    return eReply::kStall;
}

// Run-time mode (USB DFU 1.1, 5): DFU_DETACH, DFU_GETSTATUS, DFU_GETSTATE.
KeyboardModel::eReply KeyboardModel::runtimeRequest(const tSetupPacket& setup, uint8_t* data,
                                                    uint32_t& length) {
    switch (setup.request) {
    case kDfuDetach:
        // The keyboard leaves right after acknowledging. The bus departs it in the same submit,
        // and portReset will see kAppDetach if it comes first.
        state_ = eDfuState::kAppDetach;
        // bitWillDetach: the keyboard leaves on its own and returns as its boot loader.
        returnInDfuMode_ = true;
        departure_ = config_.noReturn ? eDeparture::kGone : eDeparture::kReturns;
        // The serial changes before the keyboard returns, so the boot loader enumerates under the
        // new serial.
        if (config_.changeSerial)
            serial_ = config_.newSerial;
        return eReply::kAck;
    case kDfuGetStatus:
        return dfuGetStatus(setup.length, data, length);
    case kDfuGetState:
        return dfuGetState(setup.length, data, length);
    default:
        return eReply::kStall;
    }
}

// DFU mode (USB DFU 1.1, 6 and appendix A).
KeyboardModel::eReply KeyboardModel::dfuRequest(const tSetupPacket& setup, uint8_t* data,
                                                uint32_t& length) {
    // While the busy time runs, every request stalls and puts the keyboard in the error state. The
    // first request after the busy time moves it to dnload-SYNC with blockWritten_ set, so the
    // next GETSTATUS goes to dnload-IDLE instead of busy again.
    if (state_ == eDfuState::kDnBusy) {
        if (GP::currentClock().now() < busyUntil_)
            return stallWith(eDfuStatus::kErrStalledPkt);
        state_ = eDfuState::kDnloadSync;
        blockWritten_ = true;
    }
    switch (setup.request) {
    case kDfuDnload:
        return dfuDnload(setup, data);
    case kDfuGetStatus:
        return dfuGetStatus(setup.length, data, length);
    case kDfuClrStatus:
        return dfuClrStatus();
    case kDfuGetState:
        return dfuGetState(setup.length, data, length);
    case kDfuAbort:
        return dfuAbort();
    default: // DFU_DETACH in DFU mode, DFU_UPLOAD without bitCanUpload
        return stallWith(eDfuStatus::kErrStalledPkt);
    }
}

// The error state holds until DFU_CLRSTATUS, which is the only request that leaves it.
KeyboardModel::eReply KeyboardModel::stallWith(eDfuStatus status) {
    state_ = eDfuState::kError;
    status_ = status;
    return eReply::kStall;
}

// DFU_DNLOAD (USB DFU 1.1, 6.1.1). Blocks are numbered from 0; the closing
// empty block carries the next number, or repeats that of a partial last block.
KeyboardModel::eReply KeyboardModel::dfuDnload(const tSetupPacket& setup, const uint8_t* data) {
    const int block = setup.value;
    // Faults are injected before any state check and only for data blocks. An unanswered block
    // stays pending on the bus; an unplugging block also ends every pending transfer, through the
    // departure.
    if (setup.length > 0) {
        if (block == config_.stallBlock)
            return eReply::kNoAnswer;
        if (block == config_.unplugBlock) {
            departure_ = eDeparture::kGone;
            return eReply::kUnplugged;
        }
    }
    const bool idle = state_ == eDfuState::kDfuIdle || state_ == eDfuState::kDnloadIdle;
    if (!idle)
        return stallWith(eDfuStatus::kErrStalledPkt);
    // A download begun from dfuIDLE starts a fresh image with block 0.
    if (state_ == eDfuState::kDfuIdle) {
        nextBlock_ = 0;
        image_.clear();
        lastBlockPartial_ = false;
    }

    // Example with wTransferSize 64 and a 100-byte image: block 0 carries 64 bytes and block 1
    // carries 36, leaving nextBlock_ at 2, so the closing empty block may be numbered 2 or 1. An
    // empty block sent from dfuIDLE fails with errNOTDONE.
    if (setup.length == 0) {
        const bool numbered = block == nextBlock_ ||
                              (lastBlockPartial_ && static_cast<uint16_t>(block + 1) == nextBlock_);
        if (state_ != eDfuState::kDnloadIdle || !numbered)
            return stallWith(eDfuStatus::kErrNotDone);
        state_ = eDfuState::kManifestSync;
        return eReply::kAck;
    }
    // Blocks must arrive in order and fit in wTransferSize, and nothing may follow a short block.
    if (block != nextBlock_ || setup.length > config_.transferSize || lastBlockPartial_)
        return stallWith(eDfuStatus::kErrAddress);
    if (image_.size() + setup.length > kMaxImageSize)
        return stallWith(eDfuStatus::kErrAddress);
    image_.insert(image_.end(), data, data + setup.length);
    ++nextBlock_;
    lastBlockPartial_ = setup.length < config_.transferSize;
    // The block is still stored and counted, but the acknowledgement hides the failure until the
    // next DFU_GETSTATUS reports errWRITE.
    if (block == config_.failBlock) {
        // The flash refused the block; the next status tells it.
        state_ = eDfuState::kError;
        status_ = eDfuStatus::kErrWrite;
        return eReply::kAck;
    }
    state_ = eDfuState::kDnloadSync;
    // Cleared so that, when busyMs is set, the next DFU_GETSTATUS reports dnBUSY for this block.
    blockWritten_ = false;
    return eReply::kAck;
}

// DFU_GETSTATUS (USB DFU 1.1, 6.1.2): moves the synchronisation states on.
KeyboardModel::eReply KeyboardModel::dfuGetStatus(uint16_t wLength, uint8_t* data,
                                                  uint32_t& length) {
    // The poll timeout is nonzero only in the reply that enters dnBUSY.
    pollTimeoutMs_ = 0;
    switch (state_) {
    case eDfuState::kDnloadSync:
        // The reply already carries the new state. With busyMs 300 the host reads dnBUSY and a
        // poll timeout of bytes 0x2C, 0x01, 0x00, and any request within those 300 ms stalls in
        // dfuRequest.
        if (config_.busyMs > 0 && !blockWritten_) {
            state_ = eDfuState::kDnBusy;
            pollTimeoutMs_ = config_.busyMs;
            busyUntil_ = GP::currentClock().now() + std::chrono::milliseconds(config_.busyMs);
        } else {
            state_ = eDfuState::kDnloadIdle;
        }
        break;
    // The image is checked here, on the first GETSTATUS after the closing block, and the same
    // reply reports the manifest or error state.
    case eDfuState::kManifestSync:
        manifest();
        break;
    case eDfuState::kManifest:
        // bitManifestationTolerant: ready for another download.
        state_ = eDfuState::kDfuIdle;
        break;
    default:
        break;
    }
    // Reply layout: bStatus, bwPollTimeout in three little-endian bytes, bState, and iString 0.
    uint8_t reply[6] = {static_cast<uint8_t>(status_),
                        static_cast<uint8_t>(pollTimeoutMs_),
                        static_cast<uint8_t>(pollTimeoutMs_ >> 8),
                        static_cast<uint8_t>(pollTimeoutMs_ >> 16),
                        static_cast<uint8_t>(state_),
                        0};
    length = std::min<uint32_t>(wLength, static_cast<uint32_t>(sizeof reply));
    std::copy(reply, reply + length, data);
    return eReply::kAck;
}

// The main image is checked against its header before it replaces the old one.
void KeyboardModel::manifest() {
    uint8_t revision = 0;
    const eImageCheck check = checkFirmwareImage(image_.data(), image_.size(), config_.model,
                                                 eImageKind::kMain, revision);
    // The received image is dropped whether it passes or not. A retry must send it again from
    // block 0.
    image_.clear();
    if (config_.rejectImage || check != eImageCheck::kOk) {
        state_ = eDfuState::kError;
        // A bad CRC or length reports errVERIFY. Any other failure reports errFILE, as does a
        // forced rejection of an image that passed the check.
        status_ = check == eImageCheck::kBadCrc || check == eImageCheck::kBadLength
                      ? eDfuStatus::kErrVerify
                      : eDfuStatus::kErrFile;
        return;
    }
    // The new revision shows at once in the device descriptor's bcdDevice and in the vendor read.
    mainRevision_ = revision;
    state_ = eDfuState::kManifest;
}

// DFU_CLRSTATUS (USB DFU 1.1, 6.1.3).
KeyboardModel::eReply KeyboardModel::dfuClrStatus() {
    if (state_ != eDfuState::kError)
        return stallWith(eDfuStatus::kErrStalledPkt);
    state_ = eDfuState::kDfuIdle;
    status_ = eDfuStatus::kOk;
    return eReply::kAck;
}

// DFU_GETSTATE (USB DFU 1.1, 6.1.5).
KeyboardModel::eReply KeyboardModel::dfuGetState(uint16_t wLength, uint8_t* data,
                                                 uint32_t& length) {
    // When wLength is 0, nothing is written and the reply is empty.
    length = std::min<uint32_t>(wLength, 1);
    if (length)
        data[0] = static_cast<uint8_t>(state_);
    return eReply::kAck;
}

// DFU_ABORT (USB DFU 1.1, 6.1.4).
KeyboardModel::eReply KeyboardModel::dfuAbort() {
    // dnBUSY never reaches this switch: dfuRequest either stalls first or moves the state to
    // dnload-SYNC. The error, manifest and run-time states stall.
    switch (state_) {
    case eDfuState::kDfuIdle:
    case eDfuState::kDnloadSync:
    case eDfuState::kDnloadIdle:
    case eDfuState::kManifestSync:
    case eDfuState::kUploadIdle:
        state_ = eDfuState::kDfuIdle;
        image_.clear();
        return eReply::kAck;
    default:
        return stallWith(eDfuStatus::kErrStalledPkt);
    }
}

KeyboardModel::eReply KeyboardModel::vendorRequest(const tSetupPacket& setup, uint8_t* data,
                                                   uint32_t& length) {
    // Request type 0xC0 is device-to-host, vendor, with the device as recipient. wIndex chooses
    // which revision is read.
    if (setup.requestType == 0xC0 && setup.request == kVendorRead) {
        if (setup.index != 0x1C && setup.index != 0x1D)
            return eReply::kStall;
        if (config_.auxReadFails && setup.index == 0x1D)
            return eReply::kStall; // only the auxiliary revision's read is broken
        uint8_t reply[2];
        putLe16(reply, setup.index == 0x1D ? auxRevision_ : mainRevision_);
        // The reply is two little-endian bytes, cut to the shortest of wLength, 2 and
        // vendorReadBytes. vendorReadBytes lets a test shorten the answer.
        length = std::min<uint32_t>({setup.length, 2u, config_.vendorReadBytes});
        std::copy(reply, reply + length, data);
        return eReply::kAck;
    }
    // Request type 0x41 is host-to-device, vendor, with an interface as recipient. Auxiliary
    // writes work only in DFU mode.
    if (setup.requestType == 0x41 && setup.request == kAuxWrite && dfuMode_)
        return auxChunk(setup, data);
    return eReply::kStall;
}

// Chunks of 256 bytes numbered from 0; a shorter one (even empty) is the last,
// and the whole image is checked then.
KeyboardModel::eReply KeyboardModel::auxChunk(const tSetupPacket& setup, const uint8_t* data) {
    // Chunk 0 always restarts the image, even in the middle of another upload.
    if (setup.value == 0) {
        auxImage_.clear();
        nextAuxChunk_ = 0;
    }
    if (setup.value != nextAuxChunk_ || setup.length > kAuxChunkSize ||
        auxImage_.size() + setup.length > kMaxImageSize)
        return eReply::kStall;
    auxImage_.insert(auxImage_.end(), data, data + setup.length);
    ++nextAuxChunk_;
    // A full chunk means more chunks follow. A 600-byte image goes as 256, 256 and 88 bytes, the
    // last one ending it. A 512-byte image needs an empty chunk 2 to end it.
    if (setup.length == kAuxChunkSize)
        return eReply::kAck;
    uint8_t revision = 0;
    const eImageCheck check = checkFirmwareImage(auxImage_.data(), auxImage_.size(), config_.model,
                                                 eImageKind::kAux, revision);
    // The counters reset whatever the outcome, so a rejected image must be sent again from chunk
    // 0. None of this touches the DFU state.
    auxImage_.clear();
    nextAuxChunk_ = 0;
    if (config_.rejectImage || check != eImageCheck::kOk)
        return eReply::kStall;
    auxRevision_ = revision;
    return eReply::kAck;
}

} // namespace VHL2
