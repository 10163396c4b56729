/*
 * Keeps a process-wide flag that records whether the library was initialized, and passes the skin
 * folder option on to ManagerContainer. shutdown turns that option off again.
 */
#include "vwl/src/style/Library.h"

#include "gp/src/common/FatalError.h"
#include "gp/src/common/Foundation.h"
#include "vwl/src/style/ManagerContainer.h"

namespace VWL {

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
    // The major parts must match, and the program may not need a newer minor. With version
    // 0x00010000 (major 0, minor 1), a program built for minor 2 is refused.
    if (buildWord != GP::kCommonBuildWord ||
        major(builtForVersion) != major(kWidgetLibraryVersion) ||
        minor(builtForVersion) > minor(kWidgetLibraryVersion))
        GP::fatalReport(__FILE__, __LINE__, "widget library version mismatch");
    gInitialized = true;
    return true;
}

void shutdown() {
    ManagerContainer::setSkinFolderOption(false);
    gInitialized = false;
}

bool isInitialized() {
    return gInitialized;
}

void setOption(int option, int value) {
    // Other options are ignored.
    if (option == kSkinFolderOption)
        ManagerContainer::setSkinFolderOption(value != 0);
}

} // namespace VWL
