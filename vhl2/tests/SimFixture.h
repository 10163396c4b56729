/*
 * Gives each test a SimulatedBus installed as the process's bus through ScopedBus, plus a virtual
 * clock installed for the fixture's lifetime; describe replaces the bus with one built from a text
 * description.
 */
#pragma once

#include "gp/src/common/Clock.h"
#include "vhl2/sim/FirmwareImage.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/sim/SimulatedBus.h"
#include "vhl2/src/Bus.h"
#include "vhl2/src/DriverRequests.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace VHL2 {

// A simulated bus installed as the process's bus, on a virtual clock.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override { useBus(std::make_shared<SimulatedBus>()); }

    void describe(const std::string& text) {
        std::string error;
        auto described = SimulatedBus::fromDescription(text, error);
        // A description that does not parse stops the test with the parser's error text.
        ASSERT_TRUE(described) << error;
        useBus(described);
    }

    void useBus(std::shared_ptr<SimulatedBus> next) {
        // The old ScopedBus is released before the new one is made, so only one is installed at a
        // time.
        scoped.reset();
        bus = std::move(next);
        scoped = std::make_unique<ScopedBus>(bus);
    }

    void TearDown() override { scoped.reset(); }

    GP::VirtualClock clock;
    // Declared after `clock`, so it is built after it and destroyed before it.
    GP::ScopedClock scopedClock{clock};
    std::shared_ptr<SimulatedBus> bus;
    std::unique_ptr<ScopedBus> scoped;
};

} // namespace VHL2
