/*
 * Checks a program's build word and version against this layer, and records whether the layer is
 * initialized.
 */
#include "uia/src/Library.h"

#include "gp/src/common/FatalError.h"
#include "gp/src/common/Foundation.h"

namespace UIA {

namespace {
bool gInitialized = false;
}

bool initialize(std::uint32_t builtForVersion, std::uint32_t buildWord) {
    const auto major = [](std::uint32_t v) {
        return v >> 24;
    };
    const auto minor = [](std::uint32_t v) {
        return (v >> 16) & 0xFF;
    };
    // The major version must match exactly and the program's minor may not exceed this layer's;
    // the lower 16 bits are not compared.
    if (buildWord != GP::kCommonBuildWord || major(builtForVersion) != major(kPlatformVersion) ||
        minor(builtForVersion) > minor(kPlatformVersion))
        GP::fatalReport(__FILE__, __LINE__, "platform layer version mismatch");
    gInitialized = true;
    return true;
}

void shutdown() {
    gInitialized = false;
}

bool isInitialized() {
    return gInitialized;
}

} // namespace UIA
