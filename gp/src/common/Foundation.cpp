/*
 * Holds the process-wide settings a program hands over at start-up, after checking that it was
 * built for a compatible foundation version. The accessors read that one state, and shutdown
 * returns it to its defaults.
 */
#include "gp/src/common/Foundation.h"

#include "gp/src/common/FatalError.h"

namespace GP {
namespace {

struct tFoundationState {
    bool initialized = false;
    std::uint32_t applicationCode = 0;
    String applicationName;
    String caption = u"Vexmar";
};

tFoundationState& state() {
    static tFoundationState instance;
    return instance;
}

} // namespace

bool versionsAreCompatible(std::uint32_t builtFor, std::uint32_t buildWord) {
    // The version word keeps the major version in its top byte and the minor in the next: for
    // 0x02030000, major 2 and minor 3, so 0x02010000 is accepted and 0x02040000 is refused.
    const auto major = [](std::uint32_t v) {
        return v >> 24;
    };
    const auto minor = [](std::uint32_t v) {
        return (v >> 16) & 0xFF;
    };
    return buildWord == kCommonBuildWord && major(builtFor) == major(kFoundationVersion) &&
           minor(builtFor) <= minor(kFoundationVersion);
}

bool initialize(const tFoundationSetup& setup) {
    if (!versionsAreCompatible(setup.builtForVersion, setup.buildWord))
        fatalReport(__FILE__, __LINE__, "foundation version mismatch");

    tFoundationState& s = state();
    s.applicationCode = setup.applicationCode;
    s.applicationName = setup.applicationName.substr(0, kMaxApplicationNameLength);
    // The program's name titles its alerts unless it gives a caption of its own.
    const String& caption = setup.caption.empty() ? s.applicationName : setup.caption;
    s.caption = caption.empty() ? String(u"Vexmar") : caption.substr(0, kMaxCaptionLength);
    s.initialized = true;
    return true;
}

void shutdown() {
    // Assigning a fresh state also clears initialized and brings back the default caption.
    state() = tFoundationState{};
}

bool isInitialized() {
    return state().initialized;
}

std::uint32_t applicationCode() {
    return state().applicationCode;
}

const String& applicationName() {
    return state().applicationName;
}

const String& applicationCaption() {
    return state().caption;
}

} // namespace GP
