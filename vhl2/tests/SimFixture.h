#pragma once

#include "gp/src/common/Clock.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/sim/SimulatedBus.h"
#include "vhl2/src/Bus.h"
#include "vhl2/src/DriverRequests.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

namespace VHL2 {

// A simulated bus installed as the process's bus, on a virtual clock.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override { useBus(std::make_shared<SimulatedBus>()); }

    void describe(const std::string& text) {
        std::string error;
        auto described = SimulatedBus::fromDescription(text, error);
        ASSERT_TRUE(described) << error;
        useBus(described);
    }

    void useBus(std::shared_ptr<SimulatedBus> next) {
        scoped.reset();
        bus = std::move(next);
        scoped = std::make_unique<ScopedBus>(bus);
    }

    void TearDown() override { scoped.reset(); }

    GP::VirtualClock clock;
    GP::ScopedClock scopedClock{clock};
    std::shared_ptr<SimulatedBus> bus;
    std::unique_ptr<ScopedBus> scoped;
};

// A firmware image as the keyboards check it: header, then `payload` bytes.
inline std::vector<uint8_t> makeImage(uint16_t modelMask, uint8_t kind, uint8_t revision,
                                      size_t payload) {
    std::vector<uint8_t> image(16);
    image.reserve(16 + payload);
    for (size_t i = 0; i < payload; ++i)
        image.push_back(static_cast<uint8_t>(i * 7 + 3));
    image[0] = 'T', image[1] = 'N', image[2] = 'F', image[3] = 'W';
    putLe16(image.data() + 4, modelMask);
    image[6] = kind;
    image[7] = revision;
    putLe32(image.data() + 8, static_cast<uint32_t>(payload));
    putLe32(image.data() + 12,
            static_cast<uint32_t>(crc32(0, image.data() + 16, static_cast<uInt>(payload))));
    return image;
}

} // namespace VHL2
