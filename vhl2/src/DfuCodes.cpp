/*
 * Names a raw DFU state or status byte by expanding the header's lists into switch cases.
 */
#include "vhl2/src/DfuCodes.h"

namespace VHL2 {

// Each list row becomes one case that returns its text.
#define VHL2_DFU_NAME_CASE(name, value, text)                                                      \
    case value:                                                                                    \
        return text;

const char* dfuStateName(uint8_t state) {
    switch (state) { VHL2_DFU_STATES(VHL2_DFU_NAME_CASE) }
    return "unknown";
}

const char* dfuStatusName(uint8_t status) {
    switch (status) { VHL2_DFU_STATUSES(VHL2_DFU_NAME_CASE) }
    return "unknown";
}

#undef VHL2_DFU_NAME_CASE

} // namespace VHL2
