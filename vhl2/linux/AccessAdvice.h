#pragma once

#include "vhl2/src/Bus.h"

#include <string>

namespace VHL2 {

// The rule file that gives the logged-in user the keyboards' device nodes.
constexpr const char* kUdevRuleFile = "70-tarn-keyboards.rules";

// A present device whose node does not open: logged on "VHL.USBDevice" with the
// reason and, when access was denied, with the rule that fixes it.
void logOpenFailure(const std::string& node, const tBusDevice& device, bool accessDenied,
                    const std::string& reason);

} // namespace VHL2
