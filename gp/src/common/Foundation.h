#pragma once

#include "gp/src/common/String.h"

#include <cstdint>

namespace GP {

// The version this build of the foundation is, and the build word that every
// library of one release shares. A program states what it was built for.
constexpr std::uint32_t kFoundationVersion = 0x02030000;
constexpr std::uint32_t kCommonBuildWord = 0x000F0001;

constexpr std::size_t kMaxApplicationNameLength = 255;
constexpr std::size_t kMaxCaptionLength = 256;

// Packs a four-character code with its first character in the highest byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

struct tFoundationSetup {
    std::uint32_t applicationCode = 0;
    String applicationName;
    // Empty: alerts carry the application name, or the company name without one.
    String caption;
    std::uint32_t builtForVersion = kFoundationVersion;
    std::uint32_t buildWord = kCommonBuildWord;
};

// A version the foundation cannot serve goes to the fatal report; the result
// is false only when the report is in exception mode and was caught.
bool initialize(const tFoundationSetup& setup);
void shutdown();
bool isInitialized();

// True when a program built for `builtFor`/`buildWord` can run on this foundation:
// the same major version, a minor version no newer than ours, the same build word.
bool versionsAreCompatible(std::uint32_t builtFor, std::uint32_t buildWord);

std::uint32_t applicationCode();
const String& applicationName();
// The caption of every alert that is given none of its own.
const String& applicationCaption();

} // namespace GP
