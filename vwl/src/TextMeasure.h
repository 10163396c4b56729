#pragma once

#include "gp/src/common/String.h"

namespace VWL {

class Font;

// Text measurement where no canvas is at hand (wrapping, auto-size).
namespace TextMeasure {
int width(const GP::String& text, const Font& font);
int lineHeight(const Font& font);
} // namespace TextMeasure

} // namespace VWL
