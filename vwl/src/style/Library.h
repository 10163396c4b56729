#pragma once

#include <cstdint>

namespace VWL {

// The version of this build of the widget library; a program states what it was built for.
constexpr std::uint32_t kWidgetLibraryVersion = 0x00010000;

enum eOption {
    // 1: resources may come from a "skin" folder next to the program.
    kSkinFolderOption = 1,
};

// A version this library cannot serve goes to the foundation's fatal report.
bool initialize(std::uint32_t builtForVersion, std::uint32_t buildWord);
void shutdown();
bool isInitialized();

void setOption(int option, int value);

} // namespace VWL
