#pragma once

#include "gp/src/common/String.h"
#include "vwl/src/style/LogListeners.h"
#include "vwl/src/style/StyleParser2.h"

#include <string>
#include <vector>

namespace VWL::TestSupport {

// Collects what the log listeners receive while it lives.
class LogCapture {
public:
    LogCapture() : listener_([this](const GP::String& m) { messages.push_back(GP::toUtf8(m)); }) {}
    std::vector<std::string> messages;

private:
    ScopedLogListener listener_;
};

// The messages (without the "Stylesheet error: path:line - " frame) of a parse.
inline std::vector<std::string> errorMessages(const StyleParser2& parser) {
    std::vector<std::string> out;
    for (const auto& e : parser.errors())
        out.push_back(e.message);
    return out;
}

inline std::string sourceFile(const std::string& relative) {
    return std::string(TARN_SOURCE_DIR) + "/" + relative;
}

} // namespace VWL::TestSupport
