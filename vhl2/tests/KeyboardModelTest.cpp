/*
 * Tests the simulated keyboard. The description parser turns text such as model=49,mode=dfu into
 * tKeyboardConfig rows, and KeyboardModel runs a DFU state machine driven by raw setup packets.
 * Also covered are firmware image checks and faults injected through the simulated bus. ModelTest
 * calls handleSetup directly under a virtual clock, so time moves only when the test advances it.
 * FaultTest goes through the bus's open handles, whose completions fire before submit returns.
 */
#include "vhl2/sim/KeyboardModel.h"

#include "SimFixture.h"
#include "vhl2/sim/FirmwareImage.h"
#include "vhl2/sim/KeyboardDescription.h"
#include "vhl2/src/DfuCodes.h"

namespace VHL2 {
namespace {

TEST(KeyboardDescription, DefaultsAndEveryKey) {
    std::vector<tKeyboardConfig> k;
    std::string error;
    // Empty text yields no keyboards and succeeds; each later call replaces k rather than
    // appending to it.
    ASSERT_TRUE(parseKeyboardDescriptions("", k, error));
    EXPECT_TRUE(k.empty());

    ASSERT_TRUE(parseKeyboardDescriptions("model=49", k, error)) << error;
    ASSERT_EQ(k.size(), 1u);
    // model=49 maps to product 0x1350; keys left unset take the defaults checked below.
    EXPECT_EQ(k[0].model, 0x1350);
    EXPECT_EQ(k[0].mainRevision, 68);
    EXPECT_EQ(k[0].auxRevision, 13);
    EXPECT_EQ(k[0].serial, defaultSerial(0x1350));
    EXPECT_FALSE(k[0].serial.empty());
    EXPECT_FALSE(k[0].dfuMode);
    EXPECT_EQ(k[0].transferSize, 512);
    EXPECT_EQ(k[0].returnMs, 1500u);

    // Keys are separated by commas and keyboards by semicolons, and spaces after separators are
    // allowed. serial= sets an empty serial, and no-return and reject-image are keys without
    // values.
    ASSERT_TRUE(parseKeyboardDescriptions(
        "model=88, rev=69, aux=14, serial=, mode=dfu, transfer=0, return-ms=20, fail-block=3, "
        "stall-block=4, unplug-block=5, no-return, new-serial=NEW 1, aux-read=fail, "
        "dfu-info=fail, reject-image; model=25",
        k, error))
        << error;
    ASSERT_EQ(k.size(), 2u);
    const tKeyboardConfig& a = k[0];
    EXPECT_EQ(a.model, 0x1410);
    EXPECT_EQ(a.mainRevision, 69);
    EXPECT_EQ(a.auxRevision, 14);
    EXPECT_TRUE(a.serial.empty());
    EXPECT_TRUE(a.dfuMode);
    EXPECT_EQ(a.transferSize, 0);
    EXPECT_EQ(a.returnMs, 20u);
    EXPECT_EQ(a.failBlock, 3);
    EXPECT_EQ(a.stallBlock, 4);
    EXPECT_EQ(a.unplugBlock, 5);
    EXPECT_TRUE(a.noReturn);
    // new-serial sets both the flag and the text.
    EXPECT_TRUE(a.changeSerial);
    EXPECT_EQ(a.newSerial, "NEW 1");
    EXPECT_TRUE(a.auxReadFails && a.dfuInfoFails && a.rejectImage);
    EXPECT_EQ(k[1].model, 0x1340);
    EXPECT_EQ(k[1].serial, defaultSerial(0x1340));
    // Default serials differ between models.
    EXPECT_NE(defaultSerial(0x1340), defaultSerial(0x1410));
}

TEST(KeyboardDescription, ErrorsNameTheKeyOrValue) {
    struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        {"model=50", "\"50\""},
        {"colour=red", "\"colour\""},
        {"rev=300", "\"rev\""},
        {"mode=boot", "\"boot\""},
        {"transfer=-1", "\"transfer\""},
        {"return-ms=soon", "\"soon\""},
        {"no-return=yes", "\"no-return\""},
        {"aux-read=slow", "\"aux-read\""},
        {"model", "\"model\""},
        {"model=49;;model=25", "empty"},
        {"model=49,", "empty key"},
        {"fail-block=", "\"fail-block\""},
        {"model=49,rev=60,rev=61", "\"rev\" given twice"},
        {"serial=A,no-return,serial=B", "\"serial\" given twice"},
    };
    for (const Case& c : cases) {
        // k starts with one row so the check below can show that a failed parse leaves it as it
        // was.
        std::vector<tKeyboardConfig> k(1);
        std::string error;
        // Each error message quotes the key or value at fault: the unknown model 50, the unknown
        // key colour, rev 300 out of range, and so on. A key repeated within one keyboard is an
        // error even with other keys between.
        EXPECT_FALSE(parseKeyboardDescriptions(c.text, k, error)) << c.text;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(k.size(), 1u); // untouched
    }
    std::string error;
    // fromDescription fails on a bad model and names it.
    EXPECT_FALSE(SimulatedBus::fromDescription("model=49;model=12", error));
    EXPECT_NE(error.find("12"), std::string::npos);
}

// The keyboard on its own: setup packets in, replies out.
class ModelTest : public ::testing::Test {
protected:
    KeyboardModel::eReply send(uint8_t type, uint8_t request, uint16_t value, uint16_t length,
                               const std::vector<uint8_t>& out = {}) {
        tSetupPacket setup{type, request, value, 0, length};
        // The buffer is at least 8 bytes and zero-filled, and out must fit in it, which every
        // caller keeps; replied receives the length the model answered with.
        buffer.assign(std::max<size_t>(length, 8), 0);
        std::copy(out.begin(), out.end(), buffer.begin());
        return model.handleSetup(setup, buffer.data(), replied);
    }
    // Byte 4 of the 6-byte GET_STATUS reply is the state, as the state machine test confirms
    // against dfuState.
    uint8_t statusState() {
        EXPECT_EQ(send(0xA1, kDfuGetStatus, 0, 6), KeyboardModel::eReply::kAck);
        return buffer[4];
    }

    GP::VirtualClock clock;
    GP::ScopedClock scoped{clock};
    // The model starts in DFU mode with 16-byte transfers, so a block above 16 bytes can be
    // tested.
    tKeyboardConfig config = [] {
        tKeyboardConfig c;
        c.dfuMode = true;
        c.transferSize = 16;
        return c;
    }();
    // Declared after the clock and config, so both exist when the model is built.
    KeyboardModel model{config};
    std::vector<uint8_t> buffer;
    uint32_t replied = 0;
};

// The DFU state machine, one request a row: what the keyboard answers, the
// state it is in afterwards and, where it matters, the status it reports.
TEST_F(ModelTest, DfuStateMachine) {
    using R = KeyboardModel::eReply;
    using S = eDfuState;
    // status defaults to kOk, so only error rows name one.
    struct tStep {
        const char* why;
        uint8_t type, request;
        uint16_t value, length;
        R reply;
        S after;
        eDfuStatus status = eDfuStatus::kOk;
    };
    // Type 0x21 sends a class request to the interface and 0xA1 reads one from it, as USB defines.
    // Blocks are numbered from 0 in sequence, each followed by GET_STATUS before the next, and any
    // stall stays in dfuERROR until CLRSTATUS.
    const tStep steps[] = {
        {"status in dfuIDLE", 0xA1, kDfuGetStatus, 0, 6, R::kAck, S::kDfuIdle},
        {"nothing to end", 0x21, kDfuDnload, 0, 0, R::kStall, S::kError, eDfuStatus::kErrNotDone},
        {"no abort in dfuERROR", 0x21, kDfuAbort, 0, 0, R::kStall, S::kError,
         eDfuStatus::kErrStalledPkt},
        {"cleared", 0x21, kDfuClrStatus, 0, 0, R::kAck, S::kDfuIdle},
        {"first block", 0x21, kDfuDnload, 0, 16, R::kAck, S::kDnloadSync},
        {"no status in between", 0x21, kDfuDnload, 1, 16, R::kStall, S::kError,
         eDfuStatus::kErrStalledPkt},
        {"cleared", 0x21, kDfuClrStatus, 0, 0, R::kAck, S::kDfuIdle},
        {"first block again", 0x21, kDfuDnload, 0, 16, R::kAck, S::kDnloadSync},
        {"status after a block", 0xA1, kDfuGetStatus, 0, 6, R::kAck, S::kDnloadIdle},
        {"out of sequence", 0x21, kDfuDnload, 3, 16, R::kStall, S::kError, eDfuStatus::kErrAddress},
        {"cleared", 0x21, kDfuClrStatus, 0, 0, R::kAck, S::kDfuIdle},
        {"above wTransferSize", 0x21, kDfuDnload, 0, 17, R::kStall, S::kError,
         eDfuStatus::kErrAddress},
        {"cleared", 0x21, kDfuClrStatus, 0, 0, R::kAck, S::kDfuIdle},
        {"a block", 0x21, kDfuDnload, 0, 16, R::kAck, S::kDnloadSync},
        {"its status", 0xA1, kDfuGetStatus, 0, 6, R::kAck, S::kDnloadIdle},
        {"abort mid-download", 0x21, kDfuAbort, 0, 0, R::kAck, S::kDfuIdle},
        {"state", 0xA1, kDfuGetState, 0, 1, R::kAck, S::kDfuIdle},
        {"no detach in DFU mode", 0x21, kDfuDetach, 0, 0, R::kStall, S::kError,
         eDfuStatus::kErrStalledPkt},
    };
    for (const tStep& step : steps) {
        SCOPED_TRACE(step.why);
        EXPECT_EQ(send(step.type, step.request, step.value, step.length), step.reply);
        EXPECT_EQ(model.dfuState(), step.after);
        EXPECT_EQ(model.dfuStatus(), step.status);
        // What the keyboard tells the host agrees with what it is.
        if (step.request == kDfuGetStatus) {
            EXPECT_EQ(buffer[4], static_cast<uint8_t>(step.after));
        }
        if (step.request == kDfuGetState) {
            EXPECT_EQ(buffer[0], static_cast<uint8_t>(step.after));
            // GET_STATE answers a single byte.
            EXPECT_EQ(replied, 1u);
        }
    }
    // Name lookups by number; values outside the table give "unknown".
    EXPECT_STREQ(dfuStateName(6), "dfuMANIFEST-SYNC");
    EXPECT_STREQ(dfuStatusName(15), "errSTALLEDPKT");
    EXPECT_STREQ(dfuStateName(99), "unknown");
}

TEST_F(ModelTest, RepliesFitTheHostsLength) {
    // Exactly sized buffers, so that a reply running past wLength shows under ASan.
    for (uint16_t wLength : {0, 2, 6}) {
        std::vector<uint8_t> status(wLength);
        uint32_t length = 99;
        // length starts at 99 so the check proves handleSetup overwrites it with the host's
        // wLength: 0, 2 or 6 bytes of the 6-byte status.
        ASSERT_EQ(model.handleSetup({0xA1, kDfuGetStatus, 0, 0, wLength}, status.data(), length),
                  KeyboardModel::eReply::kAck);
        EXPECT_EQ(length, wLength);
        // The one-byte state reply gets a buffer of 1, or 0 when wLength is 0.
        std::vector<uint8_t> state(wLength ? 1 : 0);
        ASSERT_EQ(model.handleSetup({0xA1, kDfuGetState, 0, 0, static_cast<uint16_t>(state.size())},
                                    state.data(), length),
                  KeyboardModel::eReply::kAck);
        EXPECT_EQ(length, state.size());
    }
}

TEST_F(ModelTest, ManifestationAndReset) {
    const auto image = makeFirmwareImage(0x02, 1, 71, 20); // 36 bytes: 16 + 16 + 4
    // Blocks 0 and 1 carry 16 bytes and block 2 the last 4, each followed by GET_STATUS reporting
    // state 5.
    for (uint16_t block = 0; block < 3; ++block) {
        const uint16_t length = block < 2 ? 16 : 4;
        std::vector<uint8_t> part(image.begin() + block * 16, image.begin() + block * 16 + length);
        ASSERT_EQ(send(0x21, kDfuDnload, block, length, part), KeyboardModel::eReply::kAck);
        ASSERT_EQ(statusState(), 5);
    }
    ASSERT_EQ(send(0x21, kDfuDnload, 2, 0), KeyboardModel::eReply::kAck); // repeats 2
    // The first status after the end shows manifestation, with bStatus 0 in byte 0; the next one
    // moves on.
    EXPECT_EQ(statusState(), 7);                                          // dfuMANIFEST
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(statusState(), 2); // manifestation tolerant: back to dfuIDLE
    // The revision comes from the image (71), not from the config default.
    EXPECT_EQ(model.mainRevision(), 71);

    // A port reset after manifestation makes the keyboard leave and return; reenumerate brings it
    // back in application mode.
    model.portReset();
    EXPECT_EQ(model.takeDeparture(), KeyboardModel::eDeparture::kReturns);
    model.reenumerate();
    EXPECT_FALSE(model.inDfuMode());
    // The default model is 49, so the product is 0x1350 once out of DFU mode, and the revision is
    // the image's 71.
    EXPECT_EQ(model.productId(), 0x1350);
    EXPECT_EQ(model.revision(), 71);
}

TEST_F(ModelTest, BusyStateWithPollTimeout) {
    // busyMs is set before building a second model, so the fixture's model keeps its own config.
    config.busyMs = 30;
    KeyboardModel busy(config);
    std::vector<uint8_t> reply(8);
    uint32_t length = 0;
    std::vector<uint8_t> data(16);
    ASSERT_EQ(busy.handleSetup({0x21, kDfuDnload, 0, 0, 16}, data.data(), length),
              KeyboardModel::eReply::kAck);
    ASSERT_EQ(busy.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length),
              KeyboardModel::eReply::kAck);
    EXPECT_EQ(reply[4], 4); // dfuDNBUSY
    // Byte 1 is the low byte of bwPollTimeout: 30 ms.
    EXPECT_EQ(reply[1], 30);
    // Advancing the virtual clock by the poll timeout lets the block finish, so the state moves on
    // to 5.
    clock.advance(std::chrono::milliseconds(30));
    ASSERT_EQ(busy.handleSetup({0xA1, kDfuGetStatus, 0, 0, 6}, reply.data(), length),
              KeyboardModel::eReply::kAck);
    EXPECT_EQ(reply[4], 5);
}

TEST(FirmwareImage, Checks) {
    uint8_t revision = 0;
    auto image = makeFirmwareImage(0x07, 2, 13, 100);
    // Accepted for 0x1362 as aux, and the revision is written from the image.
    EXPECT_EQ(checkFirmwareImage(image.data(), image.size(), 0x1362, eImageKind::kAux, revision),
              eImageCheck::kOk);
    EXPECT_EQ(revision, 13);
    // The same image is refused for 0x1410 as the wrong model, and for 0x1340 as the wrong kind
    // when main is asked.
    EXPECT_EQ(checkFirmwareImage(image.data(), image.size(), 0x1410, eImageKind::kAux, revision),
              eImageCheck::kWrongModel);
    EXPECT_EQ(checkFirmwareImage(image.data(), image.size(), 0x1340, eImageKind::kMain, revision),
              eImageCheck::kWrongKind);
    // One byte short is a length error; flipping the top bit of the last byte then breaks the CRC.
    EXPECT_EQ(
        checkFirmwareImage(image.data(), image.size() - 1, 0x1340, eImageKind::kAux, revision),
        eImageCheck::kBadLength);
    image.back() ^= 0x80;
    EXPECT_EQ(checkFirmwareImage(image.data(), image.size(), 0x1340, eImageKind::kAux, revision),
              eImageCheck::kBadCrc);
    // A corrupt first byte and a 10-byte prefix both report the header, not the length.
    image[0] = 'X';
    EXPECT_EQ(checkFirmwareImage(image.data(), image.size(), 0x1340, eImageKind::kAux, revision),
              eImageCheck::kBadHeader);
    EXPECT_EQ(checkFirmwareImage(image.data(), 10, 0x1340, eImageKind::kAux, revision),
              eImageCheck::kBadHeader);
}

class FaultTest : public SimFixture {};

TEST_F(FaultTest, UnplugAtABlockAndFailingDfuInfo) {
    // The first keyboard is default model 49 in DFU mode with 64-byte transfers, leaving at block
    // 1; the second is model 25, whose configuration read fails.
    describe("mode=dfu,transfer=64,unplug-block=1;model=25,dfu-info=fail");
    KeyboardModel& first = bus->keyboard(0);
    EXPECT_TRUE(first.inDfuMode());
    std::vector<tBusDevice> devices;
    ASSERT_TRUE(bus->listDevices(devices));
    ASSERT_EQ(devices.size(), 3u); // the DFU-mode keyboard has no HID node
    // 0x1352 is model 49's DFU-mode id.
    EXPECT_EQ(devices[0].productId, 0x1352);
    auto handle = bus->open(devices[0]);
    ASSERT_TRUE(handle);

    // The completion records the last error and counts calls; 99 marks that no call has happened
    // yet.
    struct Done : BusCompletion {
        void transferDone(tBusTransfer& t) override { error = t.error, ++calls; }
        uint32_t error = 99;
        int calls = 0;
    } done;
    std::vector<uint8_t> data(64);
    tBusTransfer t;
    t.completion = &done;
    t.data = data.data();
    t.setup = {0x21, kDfuDnload, 0, 0, 64};
    // The completion runs before submit returns, so done is checked right after.
    ASSERT_EQ(handle->submit(t), 0u);
    EXPECT_EQ(done.error, 0u);
    t.setup = {0xA1, kDfuGetStatus, 0, 0, 6};
    ASSERT_EQ(handle->submit(t), 0u);
    // Block 1 is the unplug block: the keyboard leaves during this transfer.
    t.setup = {0x21, kDfuDnload, 1, 0, 64};
    ASSERT_EQ(handle->submit(t), 0u);
    EXPECT_EQ(done.error, 1167u); // gone with the block
    EXPECT_EQ(done.calls, 3);
    EXPECT_FALSE(bus->isPresent(0));
    // Later submits on the same handle fail the same way.
    EXPECT_EQ(handle->submit(t), 1167u);
    // Even after 60 s of virtual time the keyboard stays away.
    clock.advance(std::chrono::milliseconds(60000));
    EXPECT_FALSE(bus->isPresent(0)); // for good

    // The configuration cannot be read, so the DFU interface stays unknown.
    auto second = bus->open(devices[1]);
    ASSERT_TRUE(second);
    // GET_DESCRIPTOR of the configuration (wValue 0x0200, 9 bytes) gets an error, while the device
    // descriptor (0x0100) below still reads.
    t.setup = {0x80, 6, 0x0200, 0, 9};
    ASSERT_EQ(second->submit(t), 0u);
    EXPECT_EQ(done.error, 31u);
    t.setup = {0x80, 6, 0x0100, 0, 18};
    ASSERT_EQ(second->submit(t), 0u);
    EXPECT_EQ(done.error, 0u);
}

} // namespace
} // namespace VHL2
