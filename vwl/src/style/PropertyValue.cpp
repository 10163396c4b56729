/*
 * Reads a tPropertyValue's variant as a requested kind, converting among the numeric kinds, and
 * builds values tagged with the unit that marks their kind. Reads never fail: a value of another
 * kind yields the caller's fallback or an empty result.
 */
#include "vwl/src/style/PropertyValue.h"

#include <cmath>
#include <limits>

namespace VWL {

// An integer is returned as is. A float is truncated toward zero, so 3.9f gives 3 and -3.9f gives
// -3; NaN, infinity or a float outside the int32 range gives the fallback instead. A color's 32
// bits come back as a signed number.
std::int32_t tPropertyValue::toInt(std::int32_t fallback) const {
    if (auto* i = boost::get<std::int32_t>(&value))
        return *i;
    if (auto* f = boost::get<float>(&value)) {
        if (!std::isfinite(*f) || *f >= 2147483648.0f || *f < -2147483648.0f)
            return fallback;
        return static_cast<std::int32_t>(*f);
    }
    if (auto* c = boost::get<std::uint32_t>(&value))
        return static_cast<std::int32_t>(*c);
    return fallback;
}

// Integers widen to float, which rounds above 2^24 (16777217 becomes 16777216). Colors and all
// other kinds give the fallback.
float tPropertyValue::toFloat(float fallback) const {
    if (auto* f = boost::get<float>(&value))
        return *f;
    if (auto* i = boost::get<std::int32_t>(&value))
        return static_cast<float>(*i);
    return fallback;
}

bool tPropertyValue::toBool(bool fallback) const {
    if (auto* b = boost::get<bool>(&value))
        return *b;
    return fallback;
}

std::uint32_t tPropertyValue::toColor(std::uint32_t fallback) const {
    if (auto* c = boost::get<std::uint32_t>(&value))
        return *c;
    // Palette numbers and palette colours may be written as plain numbers.
    if (auto* i = boost::get<std::int32_t>(&value))
        return static_cast<std::uint32_t>(*i);
    return fallback;
}

// The static empty string lets every non-text kind return a reference that stays valid after the
// call.
const std::string& tPropertyValue::toText() const {
    static const std::string none;
    if (auto* s = boost::get<std::string>(&value))
        return *s;
    return none;
}

// Returns an empty pointer when the value holds no picture; toFont does the same, and toPoint
// gives a default tPoint.
std::shared_ptr<const Picture> tPropertyValue::toPicture() const {
    if (auto* p = boost::get<std::shared_ptr<const Picture>>(&value))
        return *p;
    return {};
}

std::shared_ptr<const Font> tPropertyValue::toFont() const {
    if (auto* p = boost::get<std::shared_ptr<const Font>>(&value))
        return *p;
    return {};
}

tPoint tPropertyValue::toPoint() const {
    if (auto* p = boost::get<tPoint>(&value))
        return *p;
    return {};
}

// integer, real and text take any unit, while boolean and color fix theirs to BoolKind and
// ColorKind, so valueText's unit checks recognise them.
tPropertyValue tPropertyValue::integer(std::int32_t v, Property::eUnit unit) {
    tPropertyValue r;
    r.value = v;
    r.unit = unit;
    return r;
}

tPropertyValue tPropertyValue::real(float v, Property::eUnit unit) {
    tPropertyValue r;
    r.value = v;
    r.unit = unit;
    return r;
}

tPropertyValue tPropertyValue::boolean(bool v) {
    tPropertyValue r;
    r.value = v;
    r.unit = Property::BoolKind;
    return r;
}

tPropertyValue tPropertyValue::color(std::uint32_t argb) {
    tPropertyValue r;
    r.value = argb;
    r.unit = Property::ColorKind;
    return r;
}

tPropertyValue tPropertyValue::text(std::string v, Property::eUnit unit) {
    tPropertyValue r;
    r.value = std::move(v);
    r.unit = unit;
    return r;
}

} // namespace VWL
