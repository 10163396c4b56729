#pragma once

#include "uia/src/Geometry.h"

#include <boost/variant.hpp>
#include <cstdint>
#include <memory>
#include <string>

namespace VWL {

class Picture;
class Font;

namespace Property {
// The unit of a value also tells its kind. The last three are made only when a
// stylesheet is compiled (the derived "picture", "font" and displacement values).
enum eUnit {
    None = 0,
    Pixels = 1,
    Percent = 2,
    BoolKind = 3,
    UrlKind = 4,
    StringKind = 5,
    ColorKind = 6,
    PictureKind = 7,
    FontKind = 8,
    PointKind = 9,
};
} // namespace Property

using UIA::tPoint;

struct tPropertyValue {
    using Value =
        boost::variant<boost::blank, std::int32_t, float, bool, std::uint32_t, std::string,
                       std::shared_ptr<const Picture>, std::shared_ptr<const Font>, tPoint>;

    Value value;
    Property::eUnit unit = Property::None;

    bool empty() const { return value.which() == 0; }
    bool isInteger() const { return value.which() == 1; }
    bool isFloat() const { return value.which() == 2; }
    bool isNumber() const { return isInteger() || isFloat(); }

    // Typed reads; they return the fallback when the value is of another kind.
    std::int32_t toInt(std::int32_t fallback = 0) const;
    float toFloat(float fallback = 0) const;
    bool toBool(bool fallback = false) const;
    std::uint32_t toColor(std::uint32_t fallback = 0) const;
    const std::string& toText() const; // words and url texts; empty otherwise
    std::shared_ptr<const Picture> toPicture() const;
    std::shared_ptr<const Font> toFont() const;
    tPoint toPoint() const;

    static tPropertyValue integer(std::int32_t v, Property::eUnit unit = Property::None);
    static tPropertyValue real(float v, Property::eUnit unit = Property::None);
    static tPropertyValue boolean(bool v);
    static tPropertyValue color(std::uint32_t argb);
    static tPropertyValue text(std::string v, Property::eUnit unit);
};

} // namespace VWL
