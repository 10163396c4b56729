#pragma once

#include "gp/src/common/Clock.h"
#include "vhl2/sim/KeyboardDescription.h"
#include "vhl2/src/Bus.h"
#include "vhl2/src/DfuCodes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VHL2 {

// One TARN SERIES keyboard at the USB level: it answers setup packets (standard
// descriptors and strings, the DFU 1.1 class requests with their state machine,
// the two vendor requests) and tells its bus when it leaves. Not thread-safe:
// its bus serialises the calls.
class KeyboardModel {
public:
    enum class eReply { kAck, kStall, kNoAnswer, kUnplugged };
    // What the keyboard does on the bus after a request.
    enum class eDeparture { kStays, kReturns, kGone };

    explicit KeyboardModel(const tKeyboardConfig& config);

    // `data` holds setup.length bytes: sent, or room for the reply. `length`
    // receives the reply's size (device to host) on kAck.
    eReply handleSetup(const tSetupPacket& setup, uint8_t* data, uint32_t& length);
    // A port reset: the keyboard leaves and comes back.
    void portReset();
    // Read (and cleared) by the bus after each request.
    eDeparture takeDeparture();
    // Back on the bus: in DFU mode after a detach, in application mode after a
    // reset, with the revisions of what it now holds.
    void reenumerate();

    uint16_t productId() const;
    uint16_t revision() const { return mainRevision_; }
    bool inDfuMode() const { return dfuMode_; }
    const std::string& serial() const { return serial_; }
    uint8_t mainRevision() const { return mainRevision_; }
    uint8_t auxRevision() const { return auxRevision_; }
    eDfuState dfuState() const { return state_; }
    eDfuStatus dfuStatus() const { return status_; }
    const tKeyboardConfig& config() const { return config_; }
    std::string manufacturer() const;
    std::string product() const;

    // Every setup packet received, in order: the conversation, for tests.
    const std::vector<tSetupPacket>& setupLog() const { return setupLog_; }

private:
    eReply standardRequest(const tSetupPacket& setup, uint8_t* data, uint32_t& length);
    eReply descriptor(const tSetupPacket& setup, uint8_t* data, uint32_t& length);
    eReply runtimeRequest(const tSetupPacket& setup, uint8_t* data, uint32_t& length);
    eReply dfuRequest(const tSetupPacket& setup, uint8_t* data, uint32_t& length);
    eReply vendorRequest(const tSetupPacket& setup, uint8_t* data, uint32_t& length);

    eReply dfuDnload(const tSetupPacket& setup, const uint8_t* data);
    // Replies are cut to the host's wLength, as a device sends no more than asked.
    eReply dfuGetStatus(uint16_t wLength, uint8_t* data, uint32_t& length);
    eReply dfuClrStatus();
    eReply dfuGetState(uint16_t wLength, uint8_t* data, uint32_t& length);
    eReply dfuAbort();
    eReply auxChunk(const tSetupPacket& setup, const uint8_t* data);
    void manifest();
    eReply stallWith(eDfuStatus status);

    std::vector<uint8_t> configuration() const;
    std::string stringAt(uint8_t index) const;

    tKeyboardConfig config_;
    bool dfuMode_;
    uint8_t mainRevision_;
    uint8_t auxRevision_;
    std::string serial_;
    eDeparture departure_ = eDeparture::kStays;
    bool returnInDfuMode_ = false;

    eDfuState state_;
    eDfuStatus status_ = eDfuStatus::kOk;
    uint32_t pollTimeoutMs_ = 0;
    GP::Clock::TimePoint busyUntil_{};
    bool blockWritten_ = false; // the busy time of the last block has passed
    std::vector<uint8_t> image_;
    uint16_t nextBlock_ = 0; // wValue is 16 bits: the number wraps after 65535
    bool lastBlockPartial_ = false;
    std::vector<uint8_t> auxImage_;
    uint32_t nextAuxChunk_ = 0;
    std::vector<tSetupPacket> setupLog_;
};

} // namespace VHL2
