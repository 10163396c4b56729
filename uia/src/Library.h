#pragma once

#include <cstdint>

namespace UIA {

// The version of this build of the platform layer; a program states what it was built for.
constexpr std::uint32_t kPlatformVersion = 0x04010000;

// A version this layer cannot serve goes to the foundation's fatal report.
bool initialize(std::uint32_t builtForVersion, std::uint32_t buildWord);
void shutdown();
bool isInitialized();

} // namespace UIA
