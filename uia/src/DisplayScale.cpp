/*
 * Turns a screen density or a typed-in value into a window scale in quarter steps from 1 to 3. The
 * TARN_SCALE environment value wins over the display's density when it parses.
 */
#include "uia/src/DisplayScale.h"

#include "gp/src/common/Log.h"
#include "uia/src/Display.h"

#include <algorithm>
#include <cstdlib>

namespace UIA {

namespace {
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 3.0;
constexpr double kUnitDpi = 96.0;
} // namespace

double roundScale(double scale) {
    // Also catches NaN, since every comparison with it is false.
    if (!(scale > 0))
        return kMinScale;
    // Example: 1.3 gives floor(5.7)/4 = 1.25, and 1.4 gives floor(6.1)/4 = 1.5.
    return std::clamp(std::floor(scale * 4 + 0.5) / 4, kMinScale, kMaxScale);
}

double scaleForDpi(double dpi) {
    return roundScale(dpi / kUnitDpi);
}

std::optional<double> parseScale(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Rejects text with trailing characters, such as "2x", and infinities.
    if (end == text.c_str() || *end != '\0' || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    return roundScale(value);
}

double windowScale(Display& display) {
    if (const char* forced = std::getenv("TARN_SCALE"); forced && *forced) {
        if (const auto scale = parseScale(forced))
            return *scale;
        GP::log("UIA.Display",
                GP::fromUtf8(std::string("TARN_SCALE is not a number, ignored: ") + forced));
    }
    // A display that reports 0 dpi gets scale 1.
    return scaleForDpi(display.dotsPerInch());
}

} // namespace UIA
