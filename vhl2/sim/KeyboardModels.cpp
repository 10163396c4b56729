/*
 * Finds rows of the fixed table of simulated keyboard sizes, by product id or by key-count text; a
 * miss returns null.
 */
#include "vhl2/sim/KeyboardModels.h"

#include <cstring>

namespace VHL2 {
namespace {

constexpr tSimulatedModel kModels[] = {
    {0x1340, "25", 0, "TN25A1000001"},
    {0x1350, "49", 1, "TN49A1000001"},
    {0x1360, "61", 2, "TN61A1000001"},
    {0x1410, "88", 3, "TN88A1000001"},
};

} // namespace

const tSimulatedModel* findSimulatedModel(uint16_t productId) {
    // The low four bits are masked off, so the DFU-mode id 0x1352 still finds the 0x1350 row.
    for (const tSimulatedModel& model : kModels)
        if (model.productId == (productId & 0xFFF0))
            return &model;
    return nullptr;
}

const tSimulatedModel* findSimulatedModel(const char* keys) {
    for (const tSimulatedModel& model : kModels)
        if (std::strcmp(model.keys, keys) == 0)
            return &model;
    return nullptr;
}

} // namespace VHL2
