#pragma once

#include "updater/TARNUpdaterUpgradeLogic.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/tests/SimFixture.h"

#include <chrono>
#include <thread>

// A logic over simulated keyboards on a virtual clock: the update's fixed
// waits pass at once, the 500 ms request time-outs stay real.
class LogicFixture : public VHL2::SimFixture {
protected:
    // Waits (in real time) for the worker to write the status.
    static int awaitStatus(const UpdateStatus& status,
                           std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (status.get() == UpdateStatus::kRunning &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return status.get();
    }

    // The DFU downloads and auxiliary-image writes the keyboard at `port` received.
    struct tSent {
        int dfuBlocks = 0;
        int auxChunks = 0;
        bool auxBeforeMain = false;
    };
    tSent sent(size_t port = 0) {
        tSent result;
        for (const VHL2::tSetupPacket& setup : bus->keyboard(port).setupLog()) {
            if (setup.requestType == 0x21 && setup.request == 1)
                ++result.dfuBlocks;
            if (setup.requestType == 0x41 && setup.request == 0x1D) {
                ++result.auxChunks;
                result.auxBeforeMain = result.auxBeforeMain || result.dfuBlocks == 0;
            }
        }
        return result;
    }

    TARNUpdaterUpgradeLogic logic;
};
