/*
 * Maps state names to eWidgetState indexes and lets a widget force or release a state by name.
 */
#include "vwl/src/style/StyleElement.h"

namespace VWL {

int widgetStateIndex(std::string_view name) {
    // Kept in eWidgetState order, so the index returned is the enum value.
    static const char* const names[kWidgetStateCount] = {"enabled", "selected", "down",   "over",
                                                         "focus",   "input",    "dormant"};
    for (int i = 0; i < kWidgetStateCount; ++i)
        if (name == names[i])
            return i;
    return -1;
}

bool ForcedStates::force(std::string_view stateName, bool on) {
    int index = widgetStateIndex(stateName);
    if (index < 0)
        return false;
    forced_[index] = on;
    return true;
}

void ForcedStates::release(std::string_view stateName) {
    int index = widgetStateIndex(stateName);
    if (index >= 0)
        forced_[index].reset();
}

} // namespace VWL
