#include "gp/src/common/Event.h"
#include "updater/FirmwareCatalogue.h"
#include "updater/tests/LogicFixture.h"
#include "vhl2/src/DFUDevice.h"

#include <boost/thread/thread.hpp>

namespace {

constexpr int kEnterFails = 99;

struct tFaultCase {
    const char* keyboard;
    int status; // kEnterFails: the keyboard never reaches DFU mode
    bool mainSent;
    bool auxSent;
    int mainAfter, auxAfter;
    bool verifies = true; // the re-scan after status 1 shows equal revision texts
};

// The whole road of one update, as the wizard drives it: scan, read the
// revisions, enter DFU mode, run the worker, scan again and compare texts.
TEST_F(LogicFixture, FaultMatrix) {
    const tFaultCase cases[] = {
        {"model=49,rev=68,aux=13", UpdateStatus::kDone, true, false, 69, 13},
        {"model=49,rev=69,aux=12", UpdateStatus::kDone, true, true, 69, 13},
        {"model=88,rev=60,aux=10", UpdateStatus::kDone, true, true, 69, 14},
        {"model=25,rev=68,aux=13,serial=", UpdateStatus::kDone, true, false, 69, 13},
        // Its revision read keeps failing, so the result can never be confirmed.
        {"model=61,rev=69,aux=13,aux-read=fail", UpdateStatus::kDone, true, true, 69, 13, false},
        {"model=49,fail-block=20", UpdateStatus::kDownloadFailed, true, false, 68, 13},
        {"model=49,rev=69,aux=12,fail-block=5", UpdateStatus::kDownloadFailed, true, false, 69, 12},
        {"model=49,stall-block=3", UpdateStatus::kDownloadFailed, true, false, 68, 13},
        {"model=49,unplug-block=20", UpdateStatus::kDownloadFailed, true, false, 68, 13},
        {"model=49,reject-image", UpdateStatus::kDownloadFailed, true, false, 68, 13},
        // A block would not fit the request: refused before anything is sent.
        {"model=49,transfer=600", UpdateStatus::kDownloadFailed, false, false, 68, 13},
        {"model=49,transfer=0", kEnterFails, false, false, 68, 13},
        {"model=49,no-return", kEnterFails, false, false, 68, 13},
        {"model=49,return-ms=6000", kEnterFails, false, false, 68, 13},
        {"model=49,new-serial=OTHER", kEnterFails, false, false, 68, 13},
    };
    for (const tFaultCase& c : cases) {
        SCOPED_TRACE(c.keyboard);
        describe(c.keyboard);
        auto logic = std::make_unique<TARNUpdaterUpgradeLogic>();
        ASSERT_TRUE(logic->scanForDevice());
        VHL2::USBDeviceInfo info;
        GP::String installed, newest;
        bool available = false;
        logic->getDeviceInfo(info, installed, newest, available);
        ASSERT_TRUE(available);

        const bool entered = logic->enterUpdateMode();
        ASSERT_EQ(entered, c.status != kEnterFails);
        if (entered) {
            UpdateStatus status;
            ASSERT_TRUE(logic->startUpdate(status));
            EXPECT_EQ(awaitStatus(status), c.status);
            EXPECT_FALSE(logic->isUpdateRunning());
            EXPECT_FALSE(logic->device().isOpen());
        }
        const tSent what = sent();
        EXPECT_EQ(what.dfuBlocks > 0, c.mainSent);
        EXPECT_EQ(what.auxChunks > 0, c.auxSent);
        EXPECT_FALSE(what.auxBeforeMain);
        EXPECT_EQ(bus->keyboard(0).mainRevision(), c.mainAfter);
        EXPECT_EQ(bus->keyboard(0).auxRevision(), c.auxAfter);

        if (c.status == UpdateStatus::kDone) {
            // The keyboard restarted with its new firmware: verified by the texts.
            clock.advance(std::chrono::milliseconds(5000));
            ASSERT_TRUE(logic->scanForDevice());
            logic->getDeviceInfo(info, installed, newest, available);
            EXPECT_EQ(installed == newest, c.verifies);
            EXPECT_EQ(available, !c.verifies);
        }
    }
}

struct tVerifyCase {
    const char* keyboards; // the scan opens the last one, which is updated
    bool found;            // the scans after the update open it again
};

// After an update only the keyboard that was updated may be checked: a scan that
// opened another one would confirm an update that never arrived.
TEST_F(LogicFixture, TheCheckAfterAnUpdateFindsOnlyTheUpdatedKeyboard) {
    const tVerifyCase cases[] = {
        {"model=25,rev=69,aux=13,serial=B;model=88,rev=68,serial=,mode=dfu", true},
        {"model=61,rev=69,aux=13,serial=T;model=49,rev=68,serial=S", true},
        // It never came back; the other keyboard is up to date.
        {"model=25,rev=69,aux=13,serial=B;model=88,rev=68,serial=,mode=dfu,return-ms=60000", false},
        {"model=49,rev=69,aux=13,serial=T;model=49,rev=68,serial=S,mode=dfu,return-ms=60000",
         false},
        // The same serial number on another model is another keyboard.
        {"model=61,rev=69,aux=13,serial=S;model=49,rev=68,serial=S,mode=dfu,return-ms=60000",
         false},
        // Two of one model, with no serial number or the same one, are told
        // apart by their place on the bus: the one updated is checked.
        {"model=88,rev=69,aux=14,serial=;model=88,rev=68,serial=", true},
        {"model=49,rev=68,aux=13,serial=S;model=49,rev=68,serial=S", true},
    };
    for (const tVerifyCase& c : cases) {
        SCOPED_TRACE(c.keyboards);
        describe(c.keyboards);
        auto logic = std::make_unique<TARNUpdaterUpgradeLogic>();
        ASSERT_TRUE(logic->scanForDevice());
        VHL2::USBDeviceInfo info;
        GP::String installed, newest;
        bool available = false;
        logic->getDeviceInfo(info, installed, newest, available);
        ASSERT_TRUE(available);
        ASSERT_TRUE(logic->enterUpdateMode());
        UpdateStatus status;
        ASSERT_TRUE(logic->startUpdate(status));
        ASSERT_EQ(awaitStatus(status), UpdateStatus::kDone);
        EXPECT_TRUE(logic->awaitsUpdatedDevice());

        clock.advance(std::chrono::milliseconds(5000));
        // The wizard scans, waits and scans once more.
        bool found = logic->scanForDevice();
        if (!found) {
            clock.advance(std::chrono::milliseconds(5000));
            found = logic->scanForDevice();
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(logic->device().isOpen(), c.found);
        if (found) {
            logic->getDeviceInfo(info, installed, newest, available);
            EXPECT_EQ(installed, newest);
            EXPECT_EQ(info.productId, bus->keyboard(bus->portCount() - 1).productId());
        }
        // Then a scan looks at every keyboard again.
        EXPECT_FALSE(logic->awaitsUpdatedDevice());
        EXPECT_TRUE(logic->scanForDevice());
    }
}

// The driver's interface class also lists the maker's pad controller, whose
// firmware is not built in: the worker stops at once, sends nothing, keeps the
// device open and does not wait.
TEST_F(LogicFixture, AModelWithoutFirmwareGetsNoRequest) {
    VHL2::tKeyboardConfig pads;
    pads.model = 0x1100;
    pads.serial = "PADS1";
    pads.dfuMode = true;
    bus->plug(pads);
    ASSERT_TRUE(logic.scanForDevice());
    ASSERT_EQ(logic.device().info().productId, 0x1102);
    ASSERT_TRUE(logic.findDeviceInUpdateMode());
    const size_t requests = bus->keyboard(0).setupLog().size();
    const auto before = clock.now();

    UpdateStatus status;
    ASSERT_TRUE(logic.startUpdate(status));
    EXPECT_EQ(awaitStatus(status), UpdateStatus::kNotStarted);
    EXPECT_FALSE(logic.isUpdateRunning());
    EXPECT_TRUE(logic.device().isOpen());
    EXPECT_EQ(bus->keyboard(0).setupLog().size(), requests);
    EXPECT_EQ(clock.now(), before);
}

// A clock on which the final 5 s wait blocks until the test lets it go (or the
// worker is interrupted); every other wait passes at once.
class HeldFinalWait : public GP::VirtualClock {
public:
    void sleepFor(std::chrono::milliseconds duration) override {
        if (duration != std::chrono::milliseconds(5000) || !armed) {
            VirtualClock::sleepFor(duration);
            return;
        }
        entered.set();
        while (!released.wait(std::chrono::milliseconds(5)))
            boost::this_thread::interruption_point();
    }
    bool armed = false;
    GP::ManualResetEvent entered, released;
};

TEST_F(LogicFixture, StopUpdateDuringTheFinalWaitLeavesTheStatusAtZero) {
    HeldFinalWait held;
    GP::ScopedClock useHeld(held);
    describe("model=49,rev=68");
    ASSERT_TRUE(logic.scanForDevice());
    ASSERT_TRUE(logic.enterUpdateMode());
    held.armed = true;
    UpdateStatus status;
    ASSERT_TRUE(logic.startUpdate(status));
    ASSERT_TRUE(held.entered.wait(std::chrono::seconds(20)));

    EXPECT_TRUE(logic.isUpdateRunning());
    logic.stopUpdate();
    for (int i = 0; i < 40 && logic.isUpdateRunning(); ++i) {
    }
    EXPECT_FALSE(logic.isUpdateRunning());
    EXPECT_EQ(status.get(), UpdateStatus::kRunning);
}

TEST_F(LogicFixture, AWorkerOutlivesTheLogicThatStartedIt) {
    HeldFinalWait held;
    GP::ScopedClock useHeld(held);
    describe("model=49,rev=68");
    auto owner = std::make_unique<TARNUpdaterUpgradeLogic>();
    ASSERT_TRUE(owner->scanForDevice());
    ASSERT_TRUE(owner->enterUpdateMode());
    held.armed = true;
    UpdateStatus status;
    {
        UpdateStatus startersCopy = status;
        ASSERT_TRUE(owner->startUpdate(startersCopy));
    }
    ASSERT_TRUE(held.entered.wait(std::chrono::seconds(20)));
    owner.reset(); // the user confirmed quitting
    held.released.set();
    EXPECT_EQ(awaitStatus(status), UpdateStatus::kDone);
}

TEST_F(LogicFixture, IsUpdateRunningBeforeAnyUpdateAnswersAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(logic.isUpdateRunning());
    logic.stopUpdate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

} // namespace
