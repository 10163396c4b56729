#pragma once

#include <cstdint>

namespace VHL2 {

// The four keyboard sizes as the simulation knows them: one row each.
struct tSimulatedModel {
    uint16_t productId; // application mode
    const char* keys;   // as the one-line description writes it: "25", "49" ...
    int imageBit;       // the model's bit in a firmware image's model mask
    const char* defaultSerial;
};

// The row of the model of `productId` (either mode), or null.
const tSimulatedModel* findSimulatedModel(uint16_t productId);
// The row whose key count is `keys`, or null.
const tSimulatedModel* findSimulatedModel(const char* keys);

} // namespace VHL2
