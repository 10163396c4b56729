/*
 * Tests USBDevice and DFUDevice requests against a simulated bus built from keyboard descriptions,
 * and against a ScriptedBus with fixed descriptor replies. They cover identity read on open, the
 * identity kept after close, ids parsed from the path when descriptors fail, timeouts, cancel
 * events, stall and unplug codes, and the buffer layout of control transfers seen through a
 * DriverTrace. The last test checks concurrent use of one open device.
 */
#include "ScriptedDevice.h"
#include "SimFixture.h"
#include "gp/src/common/Event.h"
#include "gp/src/common/Log.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/DriverShim.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/SystemError.h"

#include <chrono>
#include <thread>

namespace VHL2 {
namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Records the code and buffer sizes of every driver request made while it is installed with
// setDriverTrace.
struct Trace : DriverTrace {
    struct Entry {
        uint32_t code, inSize, outSize;
    };
    void request(uint32_t code, const uint8_t*, uint32_t inSize, uint32_t outSize) override {
        entries.push_back({code, inSize, outSize});
    }
    std::vector<Entry> entries;
};

class USBDeviceTest : public SimFixture {
protected:
    // The first keyboard, opened.
    void openFirst(const std::string& description) {
        // Finds the keyboard driver's interface paths on the current bus and opens the first one;
        // a failed ASSERT returns from this helper only.
        describe(description);
        GP::tGuid guid{};
        resolveInterfaceGuid(kKeyboardDriverGuid, guid);
        std::vector<GP::String> paths;
        ASSERT_TRUE(listInterfacePaths(*bus, guid, paths));
        ASSERT_FALSE(paths.empty());
        ASSERT_TRUE(device.open(USBDeviceOSHandle{paths[0]}));
    }

    // Sends a DFU download request with a fixed header and no data block, returning the request's
    // error code, so callers can observe timeout, cancel and stall outcomes.
    uint32_t sendBlock0(uint32_t timeoutMs, const GP::ManualResetEvent* cancel) {
        uint8_t request[kDownloadRequestSize] = {0, 0, 16, 0};
        return device.ioControl(kRequestDfuDownload, request, sizeof request, nullptr, 0, nullptr,
                                timeoutMs, cancel);
    }

    DFUDevice device;
};

TEST_F(USBDeviceTest, OpenReadsIdentityAndDfuInfo) {
    // The description's transfer=256 comes back as transferSize, and model=88 is expected to
    // report product id 0x1412.
    openFirst("model=88,rev=69,serial=S1,mode=dfu,transfer=256");
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.info().productId, 0x1412);
    EXPECT_EQ(device.info().revision, 69);
    EXPECT_EQ(device.info().serialNumber, u"S1");
    EXPECT_EQ(device.dfuProtocol(), 2);
    EXPECT_EQ(device.transferSize(), 256);
    EXPECT_EQ(device.detachTimeout(), 1000);
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(device.path().path.empty());
    // close clears the path but not the identity read at open, and a request on the closed device
    // fails with kErrorInvalidHandle.
    EXPECT_EQ(device.info().serialNumber, u"S1"); // kept after close
    EXPECT_EQ(device.ioControl(kRequestDfuAbort, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
              kErrorInvalidHandle);
}

TEST(USBDeviceOpen, DescriptorFailureTakesTheIdsFromThePath) {
    auto bus = std::make_shared<ScriptedBus>();
    ScopedBus scoped(bus);
    bus->replies = {
        {0x0100, {18, 1, 0, 2, 0, 0, 0, 64, 0xCC, 0x17, 0x50, 0x13, 0x45, 0, 0, 0, 1, 1}},
        {0x0301, {4, 3, 'S', 0}}};
    USBDevice device;
    // The first open succeeds with both replies, and the serial string is read from the reply to
    // wValue 0x0301.
    ASSERT_TRUE(device.open({u"\\\\?\\usb#vid_17cc&pid_1350&rev_0045#1-1#{x}"}));
    EXPECT_EQ(device.info().serialNumber, u"S");
    device.close();

    // With no replies every GET_DESCRIPTOR stalls, so open must fall back to the vid_ and pid_
    // parts of the path.
    bus->replies.clear(); // the descriptor request fails
    ASSERT_TRUE(device.open({u"\\\\?\\usb#vid_17cc&pid_1342#1-2#{x}"}));
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(device.info().vendorId, 0x17CC);
    EXPECT_EQ(device.info().productId, 0x1342);
    EXPECT_EQ(device.info().revision, 0);        // no revision part
    EXPECT_EQ(device.info().serialNumber, u"S"); // the strings keep their values
}

// Stall-block=0 leaves block 0 unanswered. Passing 0 as the timeout gives a wait of about 500 ms,
// as the elapsed-time bounds and the logged text below require.
TEST_F(USBDeviceTest, UnansweredRequestTimesOutLogsAndIsCancelled) {
    openFirst("mode=dfu,stall-block=0");
    std::vector<std::string> logged;
    GP::setLogSink([&](std::string_view channel, const GP::String& message) {
        logged.push_back(std::string(channel) + ": " + GP::toUtf8(message));
    });
    // Logging is turned on only for the USBDevice channel and is turned off again before the
    // checks, so a failed EXPECT leaves no sink installed.
    GP::logFilter().setMode(1);
    GP::logFilter().enable("VHL.USBDevice");

    const auto start = Clock::now();
    EXPECT_EQ(sendBlock0(0, nullptr), kErrorTimeout);
    const long long elapsed = msSince(start);
    GP::logFilter().disable("VHL.USBDevice");
    GP::logFilter().setMode(0);
    GP::setLogSink(nullptr);

    EXPECT_GE(elapsed, 490);
    EXPECT_LT(elapsed, 2000);
    EXPECT_EQ(logged,
              std::vector<std::string>{"VHL.USBDevice: deviceIoControl timed out after 500 ms)"});
    // The timed-out transfer must have been withdrawn from the bus, not left pending.
    EXPECT_EQ(bus->pendingTransfers(), 0u);
    // The device still answers afterwards.
    DFUStatus status;
    EXPECT_EQ(
        device.ioControl(kRequestDfuGetStatus, nullptr, 0, status.bytes, 6, nullptr, 0, nullptr),
        0u);
}

TEST_F(USBDeviceTest, CancelEventEndsAPendingRequestAtOnce) {
    openFirst("mode=dfu,stall-block=0");
    GP::ManualResetEvent cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        cancel.set();
    });
    const auto start = Clock::now();
    // The event fires after 30 ms, so the 400 ms bound shows the 5000 ms timeout was cut short.
    EXPECT_EQ(sendBlock0(5000, &cancel), kErrorCancelled);
    EXPECT_LT(msSince(start), 400);
    canceller.join();
    EXPECT_EQ(bus->pendingTransfers(), 0u);

    // Already set: no wait at all.
    EXPECT_EQ(sendBlock0(5000, &cancel), kErrorCancelled);
}

TEST_F(USBDeviceTest, RejectedRequestKeepsItsCode) {
    openFirst("model=49"); // application mode: a download is stalled
    const auto start = Clock::now();
    // A stall comes back at once as kErrorGeneralFailure rather than after a timeout, and after an
    // unplug the same request reports kErrorDeviceGone.
    EXPECT_EQ(sendBlock0(0, nullptr), kErrorGeneralFailure);
    EXPECT_LT(msSince(start), 100);
    bus->unplug(0);
    EXPECT_EQ(sendBlock0(0, nullptr), kErrorDeviceGone);
}

// The driver's input buffer holds a 16-byte setup header followed by any outgoing data, and
// incoming data goes to the output buffer: 256 bytes out give 272 in and 0 out, 2 bytes in give 16
// in and 2 out, and no data gives 16 and 0.
TEST_F(USBDeviceTest, ControlTransferBufferLayouts) {
    openFirst("mode=dfu,aux=7");
    Trace trace;
    setDriverTrace(&trace);
    std::vector<uint8_t> chunk(256, 0xAB);
    ControlSetup out;
    out.requestType = 0x41;
    out.request = 0x1D;
    out.length = 256;
    out.data = chunk.data();
    EXPECT_TRUE(device.controlTransfer(out));
    EXPECT_EQ(out.transferred, 0u);

    uint8_t reply[2] = {};
    ControlSetup in;
    in.requestType = 0xC0;
    in.request = 0xB3;
    in.index = 0x1D;
    in.length = 2;
    in.data = reply;
    EXPECT_TRUE(device.controlTransfer(in));
    EXPECT_EQ(in.transferred, 2u);
    // The reply's first byte is the aux=7 value from the description.
    EXPECT_EQ(reply[0], 7);

    ControlSetup empty;
    empty.requestType = 0x00;
    empty.request = 9; // SET_CONFIGURATION
    empty.value = 1;
    EXPECT_TRUE(device.controlTransfer(empty));
    setDriverTrace(nullptr);

    ASSERT_EQ(trace.entries.size(), 3u);
    for (const auto& e : trace.entries)
        EXPECT_EQ(e.code, kRequestControlTransfer);
    EXPECT_EQ(trace.entries[0].inSize, 272u);
    EXPECT_EQ(trace.entries[0].outSize, 0u);
    EXPECT_EQ(trace.entries[1].inSize, 16u);
    EXPECT_EQ(trace.entries[1].outSize, 2u);
    EXPECT_EQ(trace.entries[2].inSize, 16u);
    EXPECT_EQ(trace.entries[2].outSize, 0u);

    // The model saw the setup that the header described.
    const tSetupPacket& last = bus->keyboard(0).setupLog().back();
    EXPECT_EQ(last.requestType, 0x00);
    EXPECT_EQ(last.request, 9);
    EXPECT_EQ(last.value, 1);
}

// Four threads each make 200 reads on one device, so all 800 must return the described value 21.
TEST_F(USBDeviceTest, RequestsFromSeveralThreadsDoNotDisturbEachOther) {
    openFirst("model=49,aux=21");
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                uint32_t word = 0;
                if (device.readVendorWord(1, word) && word == 21)
                    ++good;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good, 800);
}

} // namespace
} // namespace VHL2
