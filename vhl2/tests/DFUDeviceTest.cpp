/*
 * Tests DFUDevice against the simulated bus from SimFixture. Each test sets up keyboards from the
 * text given to describe() and opens them through the keyboard driver's interface class. It then
 * checks the setup packets each keyboard logged, together with its DFU state and main and
 * auxiliary revisions. The tests cover download block numbering and its wrap, refusals, error
 * statuses, restarting a half-done download, vendor-write chunking, vendor word reads, reopening
 * in DFU mode after a detach, and a whole update.
 */
#include "vhl2/src/DFUDevice.h"

#include "SimFixture.h"
#include "vhl2/src/DfuCodes.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"

#include <utility>

namespace VHL2 {
namespace {

using Blocks = std::vector<std::pair<int, int>>; // (number or value, length)

constexpr uint16_t k49 = 0x02; // model bit of the 49-key keyboard

class DFUDeviceTest : public SimFixture {
protected:
    // Resolves the keyboard driver's class and lists its paths; openPort indexes this list by
    // port, so it relies on the listing following the plugged order.
    std::vector<GP::String> keyboardPaths() {
        GP::tGuid guid{};
        resolveInterfaceGuid(kKeyboardDriverGuid, guid);
        std::vector<GP::String> paths;
        EXPECT_TRUE(listInterfacePaths(*bus, guid, paths));
        return paths;
    }
    void openPort(size_t port) {
        const auto paths = keyboardPaths();
        ASSERT_GT(paths.size(), port);
        ASSERT_TRUE(device.open(USBDeviceOSHandle{paths[port]}));
    }
    // The packets of one kind that keyboard `port` received.
    Blocks sent(uint8_t requestType, uint8_t request, size_t port = 0) {
        Blocks blocks;
        for (const tSetupPacket& s : bus->keyboard(port).setupLog()) {
            if (s.requestType == requestType && s.request == request)
                blocks.emplace_back(s.value, s.length);
        }
        return blocks;
    }
    // 0x21 is a class request from host to interface, the form DFU_DNLOAD takes.
    Blocks downloads(size_t port = 0) { return sent(0x21, kDfuDnload, port); }

    DFUDevice device;
};

TEST_F(DFUDeviceTest, DownloadBlockSequences) {
    struct Case {
        uint16_t transfer;
        size_t size;
        Blocks expected;
    } cases[] = {
        {64, 128, {{0, 64}, {1, 64}, {2, 0}}},          // n x B
        {64, 150, {{0, 64}, {1, 64}, {2, 22}, {2, 0}}}, // n x B + r: the end repeats n
        {512, 200, {{0, 200}, {0, 0}}},                 // less than B
    };
    // For transfer 64 and size 150: 150 = 2 x 64 + 22, so blocks 0 and 1 are full, block 2 carries
    // 22 bytes, and the zero-length end keeps number 2.
    for (const Case& c : cases) {
        describe("mode=dfu,rev=68,transfer=" + std::to_string(c.transfer));
        openPort(0);
        // The payload is c.size - 16 so that the whole image is c.size bytes.
        const auto image = makeFirmwareImage(k49, 1, 70, c.size - 16);
        DFUStatus status;
        EXPECT_TRUE(device.download(image.data(), static_cast<uint32_t>(image.size()), status))
            << c.size;
        EXPECT_EQ(downloads(), c.expected) << c.size;
        // One status request tells the state first; then one follows every block.
        EXPECT_EQ(sent(0xA1, kDfuGetStatus).size(), c.expected.size() + 1);
        EXPECT_EQ(status.status(), 0);
        // describe() set revision 68, so 70 shows that the image was manifested.
        EXPECT_EQ(bus->keyboard(0).mainRevision(), 70);
        // Closed before the next case's describe() replaces the keyboards.
        device.close();
    }
}

// One byte a block: the image takes more blocks than wValue can count, so the
// number wraps to 0 after 65535, on the keyboard as in the request.
TEST_F(DFUDeviceTest, BlockNumbersWrapAfter65535) {
    describe("mode=dfu,rev=68,transfer=1");
    openPort(0);
    // 65540 bytes at one byte a block give data blocks 0..65535 and then 0..3, plus the
    // zero-length end numbered 65540 mod 65536 = 4: 65541 packets in all.
    const auto image = makeFirmwareImage(k49, 1, 70, 65540 - 16);
    DFUStatus status;
    EXPECT_TRUE(device.download(image.data(), static_cast<uint32_t>(image.size()), status));
    EXPECT_EQ(status.status(), 0);
    EXPECT_EQ(bus->keyboard(0).mainRevision(), 70);
    const Blocks blocks = downloads();
    ASSERT_EQ(blocks.size(), 65541u);
    EXPECT_EQ(blocks[65535], std::make_pair(65535, 1));
    EXPECT_EQ(blocks[65536], std::make_pair(0, 1));
    EXPECT_EQ(blocks.back(), std::make_pair(4, 0));
}

TEST_F(DFUDeviceTest, DownloadRefusals) {
    describe("model=49;mode=dfu,transfer=0;mode=dfu,transfer=513;mode=dfu");
    const auto image = makeFirmwareImage(k49, 1, 70, 1000);
    DFUStatus status;

    // The first keyboard is in application mode; the refusal leaves status 3 without any download
    // packet.
    openPort(0); // application mode
    EXPECT_FALSE(device.download(image.data(), 1016, status));
    EXPECT_EQ(status.status(), 3);
    for (size_t port : {1, 2}) { // block sizes the request cannot carry
        openPort(port);
        EXPECT_FALSE(device.download(image.data(), 1016, status));
        EXPECT_TRUE(downloads(port).empty());
    }
    // The fourth keyboard is in DFU mode with a usable block size, so only the arguments are
    // refused: a null image and a zero length.
    openPort(3);
    EXPECT_FALSE(device.download(nullptr, 1016, status));
    EXPECT_EQ(status.status(), 1);
    EXPECT_FALSE(device.download(image.data(), 0, status));
    EXPECT_TRUE(downloads(0).empty());
    EXPECT_TRUE(downloads(3).empty());
}

TEST_F(DFUDeviceTest, BadStatusStopsTheDownloadAtOnce) {
    describe("mode=dfu,transfer=64,fail-block=2");
    openPort(0);
    const auto image = makeFirmwareImage(k49, 1, 70, 1000);
    DFUStatus status;
    // The 1016-byte image would take 16 data blocks and an end; the download stops at block 2, the
    // third packet, which the keyboard refuses.
    EXPECT_FALSE(device.download(image.data(), static_cast<uint32_t>(image.size()), status));
    EXPECT_EQ(downloads().size(), 3u);
    EXPECT_EQ(status.status(), static_cast<uint8_t>(eDfuStatus::kErrWrite));
    EXPECT_EQ(status.state(), static_cast<uint8_t>(eDfuState::kError));
    EXPECT_TRUE(device.abort() == false); // DFU_ABORT is not allowed in dfuERROR
    // describe() gave no revision here, and the keyboard still reports 68.
    EXPECT_EQ(bus->keyboard(0).mainRevision(), 68);
}

// An earlier download cut short (the program killed mid-download) left the
// keyboard in the middle of a download, or in dfuERROR after a refused block:
// the next download starts over from dfuIDLE instead of failing once.
TEST_F(DFUDeviceTest, ADownloadLeftHalfDoneIsStartedOver) {
    struct tLeftOver {
        const char* name;
        std::vector<uint16_t> blocks; // sent by the run that was cut short
        eDfuState state;
    } cases[] = {
        {"mid-download", {0, 1, 2}, eDfuState::kDnloadIdle},
        {"refused block", {5}, eDfuState::kError},
    };
    for (const tLeftOver& c : cases) {
        SCOPED_TRACE(c.name);
        describe("mode=dfu,rev=68,transfer=64");
        openPort(0);
        const auto image = makeFirmwareImage(k49, 1, 70, 1000);
        // Each raw download is followed by a status request, as DFU needs to move the keyboard on;
        // the block numbers of a case decide the state it is left in.
        for (uint16_t block : c.blocks) {
            uint8_t request[kDownloadRequestSize] = {};
            putLe16(request, block);
            putLe16(request + 2, 64);
            device.ioControl(kRequestDfuDownload, request, sizeof request, nullptr, 0, nullptr, 0,
                             nullptr);
            DFUStatus polled;
            device.ioControl(kRequestDfuGetStatus, nullptr, 0, polled.bytes, sizeof polled.bytes,
                             nullptr, 0, nullptr);
        }
        // An ASSERT, because the case means nothing unless the leftover state was really reached.
        ASSERT_EQ(bus->keyboard(0).dfuState(), c.state);
        // The reopen below plays a new run that knows nothing of the earlier one.
        device.close();

        openPort(0);
        DFUStatus status;
        EXPECT_TRUE(device.download(image.data(), static_cast<uint32_t>(image.size()), status));
        EXPECT_EQ(bus->keyboard(0).mainRevision(), 70);
        device.close();
    }
}

// Vendor writes go as 0x41/0x1D in 256-byte chunks numbered in wValue; 600 = 256 + 256 + 88 ends
// with the short chunk, while 512 needs a zero-length chunk 2 to end.
TEST_F(DFUDeviceTest, VendorWriteChunks) {
    struct Case {
        size_t size;
        Blocks expected;
    } cases[] = {
        {600, {{0, 256}, {1, 256}, {2, 88}}},
        {512, {{0, 256}, {1, 256}, {2, 0}}},
    };
    for (const Case& c : cases) {
        describe("mode=dfu,aux=13");
        openPort(0);
        const auto image = makeFirmwareImage(0x07, 2, 15, c.size - 16);
        EXPECT_TRUE(device.vendorWrite(image.data(), static_cast<uint32_t>(c.size), 1));
        EXPECT_EQ(sent(0x41, 0x1D), c.expected) << c.size;
        EXPECT_EQ(bus->keyboard(0).auxRevision(), 15);
        device.close();
    }
    // A keyboard not in DFU mode refuses the write before any chunk is sent.
    describe("model=49");
    openPort(0);
    const auto image = makeFirmwareImage(0x07, 2, 15, 100);
    EXPECT_FALSE(device.vendorWrite(image.data(), 116, 1)); // not in DFU mode
    EXPECT_TRUE(sent(0x41, 0x1D).empty());
}

TEST_F(DFUDeviceTest, ReadVendorWord) {
    describe("model=49,rev=68,aux=13");
    // Two more keyboards are plugged: port 1 answers the read with only one byte, and port 2 fails
    // the auxiliary read.
    tKeyboardConfig shortReply;
    shortReply.vendorReadBytes = 1;
    bus->plug(shortReply);
    tKeyboardConfig failing;
    failing.auxReadFails = true;
    bus->plug(failing);

    uint32_t word = 0;
    openPort(0);
    // Index 1 reads the auxiliary revision, 13, and index 0 the main one, 68.
    EXPECT_TRUE(device.readVendorWord(1, word));
    EXPECT_EQ(word, 13u);
    EXPECT_TRUE(device.readVendorWord(0, word));
    EXPECT_EQ(word, 68u);
    const Blocks reads = sent(0xC0, 0xB3);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(bus->keyboard(0).setupLog().back().index, 0x1C);

    for (size_t port : {1, 2}) {
        openPort(port);
        // A failed read must leave the output as it was, so it is preset to 777.
        word = 777;
        EXPECT_FALSE(device.readVendorWord(1, word)) << port;
        EXPECT_EQ(word, 777u);
    }
    EXPECT_TRUE(device.readVendorWord(0, word)); // aux-read=fail leaves the main revision's read
    EXPECT_EQ(word, 68u);
}

TEST_F(DFUDeviceTest, ReopenInDfuModeFindsTheRememberedSerial) {
    describe("model=49,mode=dfu,serial=AAA;model=49,serial=BBB,return-ms=1000");
    // Port 0 is already in DFU mode as AAA; port 1 (BBB) comes back 1000 ms after the detach.
    openPort(1);
    ASSERT_TRUE(device.detach());
    EXPECT_FALSE(bus->isPresent(1));
    // The DFU device with the remembered serial is chosen, not the first one listed: BBB at #1-2#,
    // with the protocol and block size of its DFU mode.
    ASSERT_TRUE(device.reopenInDfuMode());
    EXPECT_EQ(device.info().serialNumber, u"BBB");
    EXPECT_EQ(device.info().productId, 0x1352);
    EXPECT_NE(device.path().path.find(u"#1-2#"), GP::String::npos);
    EXPECT_EQ(device.dfuProtocol(), 2);
    EXPECT_EQ(device.transferSize(), 512);
}

TEST_F(DFUDeviceTest, ReopenInDfuModeTakesTheFirstWhenTheSerialIsEmpty) {
    describe("model=49,mode=dfu,serial=AAA;model=49,serial=,return-ms=10");
    openPort(1);
    ASSERT_TRUE(device.detach());
    // With no serial to match, the first DFU device, AAA at #1-1#, is taken.
    ASSERT_TRUE(device.reopenInDfuMode());
    EXPECT_EQ(device.info().serialNumber, u"AAA");
    EXPECT_NE(device.path().path.find(u"#1-1#"), GP::String::npos);
}

TEST_F(DFUDeviceTest, ReopenInDfuModeFailures) {
    // Too late, gone for good, or back under another serial number.
    for (const char* text :
         {"model=61,return-ms=6000", "model=61,no-return", "model=61,new-serial=OTHER"}) {
        describe(text);
        openPort(0);
        ASSERT_TRUE(device.detach());
        EXPECT_FALSE(device.reopenInDfuMode()) << text;
        // Each failure leaves the device closed.
        EXPECT_FALSE(device.isOpen());
    }
    // A model without a driver row: the device is left open, as it was.
    describe("");
    tKeyboardConfig unknown;
    unknown.model = 0x1370;
    bus->plug(unknown);
    // The unknown model is listed through the generic USB class, not the keyboard driver's; it is
    // refused before any detach, so it stays open and present.
    std::vector<GP::String> paths;
    ASSERT_TRUE(listInterfacePaths(*bus, kUsbDeviceGuid, paths));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_TRUE(device.open(USBDeviceOSHandle{paths[0]}));
    EXPECT_FALSE(device.reopenInDfuMode());
    EXPECT_TRUE(device.isOpen());
    EXPECT_TRUE(bus->isPresent(0));
}

TEST_F(DFUDeviceTest, WholeUpdateLeavesTheKeyboardWithTheNewRevisions) {
    describe("model=88,rev=68,aux=13,serial=T88X,return-ms=1500");
    openPort(0);
    // Reopens the path that openPort just opened; protocol 1 is that of application mode.
    ASSERT_TRUE(device.openDfuCapable(USBDeviceOSHandle{keyboardPaths()[0]}));
    EXPECT_EQ(device.dfuProtocol(), 1);
    ASSERT_TRUE(device.detach());
    ASSERT_TRUE(device.reopenInDfuMode());
    ASSERT_NE(device.transferSize(), 0);

    const auto main = makeFirmwareImage(0x08, 1, 69, 96512 - 16);
    const auto aux = makeFirmwareImage(0x08, 2, 14, 17300 - 16);
    DFUStatus status;
    ASSERT_TRUE(device.download(main.data(), static_cast<uint32_t>(main.size()), status));
    ASSERT_TRUE(device.vendorWrite(aux.data(), static_cast<uint32_t>(aux.size()), 1));
    EXPECT_TRUE(device.resetDevice());
    device.close();
    // Whoever brings it back (the window's ticks) is told when there is no more to do.
    EXPECT_TRUE(bus->processDueEvents());
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_FALSE(bus->processDueEvents());
    EXPECT_TRUE(bus->isPresent(0));

    openPort(0);
    // The keyboard returns in application mode with the new revisions 69 and 14 and the same
    // serial.
    EXPECT_EQ(device.info().productId, 0x1410);
    EXPECT_EQ(device.info().revision, 69);
    EXPECT_EQ(device.info().serialNumber, u"T88X");
    uint32_t word = 0;
    ASSERT_TRUE(device.readVendorWord(1, word));
    EXPECT_EQ(word, 14u);
}

TEST_F(DFUDeviceTest, BadImagesKeepTheOldRevisions) {
    struct Case {
        const char* description;
        std::vector<uint8_t> main;
        uint8_t expectedStatus;
    } cases[] = {
        {"model=49,mode=dfu", makeFirmwareImage(0x01, 1, 69, 3000), 2}, // another model
        {"model=49,mode=dfu", makeFirmwareImage(k49, 2, 69, 3000), 2},  // an auxiliary image
        {"model=49,mode=dfu,reject-image", makeFirmwareImage(k49, 1, 69, 3000), 2},
    };
    // Each refusal leaves status 2 and the old main revision 68.
    for (Case& c : cases) {
        describe(c.description);
        openPort(0);
        DFUStatus status;
        EXPECT_FALSE(device.download(c.main.data(), static_cast<uint32_t>(c.main.size()), status));
        EXPECT_EQ(status.status(), c.expectedStatus) << c.description;
        EXPECT_EQ(bus->keyboard(0).mainRevision(), 68);
    }
    // A corrupted payload fails its CRC.
    describe("model=49,mode=dfu");
    openPort(0);
    auto corrupt = makeFirmwareImage(k49, 1, 69, 3000);
    // Flipping one payload bit makes the keyboard fail verification and enter dfuERROR.
    corrupt[100] ^= 1;
    DFUStatus status;
    EXPECT_FALSE(device.download(corrupt.data(), static_cast<uint32_t>(corrupt.size()), status));
    EXPECT_EQ(status.status(), static_cast<uint8_t>(eDfuStatus::kErrVerify));
    EXPECT_EQ(status.state(), static_cast<uint8_t>(eDfuState::kError));
    // A bad auxiliary image fails its last chunk.
    const auto aux = makeFirmwareImage(0x08, 2, 14, 1000); // for the 88-key keyboard only
    // The keyboard is still the 49-key one, so an image for the 88-key model fails and the
    // auxiliary revision stays 13.
    EXPECT_FALSE(device.vendorWrite(aux.data(), static_cast<uint32_t>(aux.size()), 1));
    EXPECT_EQ(bus->keyboard(0).auxRevision(), 13);
}

} // namespace
} // namespace VHL2
