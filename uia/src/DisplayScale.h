#pragma once

#include "uia/src/Geometry.h"

#include <cmath>
#include <optional>
#include <string>

namespace UIA {

class Display;

// How many device pixels a window's length unit covers. Lengths of the
// toolkit (stylesheet, widget tree, window records) stay in units; they become
// device pixels only where they reach the screen, by these conversions.

// The scale for a screen density: 96 dpi is 1, rounded to the nearest quarter
// and kept between 1 and 3 (so that pictures and text stay sharp and a window
// still fits a screen). Not a positive number gives 1.
double scaleForDpi(double dpi);
// A scale asked for directly, rounded and kept in range the same way.
double roundScale(double scale);
// TARN_SCALE's value as a scale; nothing when `text` is not a positive number.
std::optional<double> parseScale(const std::string& text);
// The scale new windows get: TARN_SCALE when it is set to a number, else the
// display's density (Xft.dpi of the X resources).
double windowScale(Display& display);

// Units to device pixels; edges are rounded, so that rectangles that touch in
// units touch on the screen too.
inline int toDevice(int units, double scale) {
    // Far-away edges (an unbounded clip) stay far away instead of overflowing.
    const double device = std::floor(units * scale + 0.5);
    return device > 1e9 ? 1000000000 : device < -1e9 ? -1000000000 : static_cast<int>(device);
}
inline tRect toDevice(const tRect& r, double scale) {
    return {toDevice(r.left, scale), toDevice(r.top, scale), toDevice(r.right, scale),
            toDevice(r.bottom, scale)};
}
inline tSize toDevice(const tSize& s, double scale) {
    return {toDevice(s.width, scale), toDevice(s.height, scale)};
}
// A size of device pixels in units, the inverse of toDevice for whole sizes.
inline tSize toUnits(const tSize& s, double scale) {
    return {static_cast<int>(std::floor(s.width / scale + 0.5)),
            static_cast<int>(std::floor(s.height / scale + 0.5))};
}
// The unit that holds a device pixel.
inline tPoint toUnits(const tPoint& p, double scale) {
    return {static_cast<int>(std::floor(p.x / scale)), static_cast<int>(std::floor(p.y / scale))};
}
// The middle one of the device pixels that a unit holds (toUnits gives the
// unit back): where a pointer points at that unit.
inline tPoint middlePixel(const tPoint& p, double scale) {
    const auto middle = [scale](int unit) {
        const int first = static_cast<int>(std::ceil(unit * scale));
        const int end = static_cast<int>(std::ceil((unit + 1) * scale));
        return (first + end - 1) / 2;
    };
    return {middle(p.x), middle(p.y)};
}
// The smallest rectangle of units that covers a rectangle of device pixels.
inline tRect coveringUnits(const tRect& r, double scale) {
    return {static_cast<int>(std::floor(r.left / scale)),
            static_cast<int>(std::floor(r.top / scale)),
            static_cast<int>(std::ceil(r.right / scale)),
            static_cast<int>(std::ceil(r.bottom / scale))};
}

} // namespace UIA
