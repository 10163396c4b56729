#pragma once

#include "uia/src/BackBuffer.h"

#include <string>

namespace VWL::TestSupport {

// Compares a rendering with a reference PNG, channel by channel with a
// tolerance. On a mismatch the rendering is written into the build tree as
// failed-renderings/NAME-FAILED.png and the message says where and how much
// they differ. With
// the environment variable TARN_UPDATE_REFERENCES set, the rendering becomes
// the reference instead.
struct tPngComparison {
    bool same = false;
    std::string message;
    std::string failedRendering; // where the differing rendering was written, if it was
};

tPngComparison compareWithReferencePng(const UIA::BackBuffer& rendering,
                                       const std::string& referencePath, int tolerance);

// Writes a buffer as an RGBA PNG; false when the file cannot be written.
bool writePng(const UIA::BackBuffer& buffer, const std::string& path);

} // namespace VWL::TestSupport
