#pragma once

#include "vwl/src/style/StyleRecords.h"

#include <string>

namespace VWL {

// Text forms of parsed records, as the stylesheet tool prints them.
std::string selectorText(const tSelector& selector);
// "628 px", "1.5 none", "true bool", "\"center\" string", "#FF102331 color", "- none".
std::string valueText(const tPropertyValue& value);

} // namespace VWL
