#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"
#include "vwl/src/raster/BitmapView.h"

#include <cstddef>
#include <cstdint>

namespace VWL {

class Font;

// Single lines of UTF-16 text in one font: measuring, fitting, placing by the
// alignment codes of Canvas, and drawing anti-aliased into a bitmap. Control
// characters take no room and draw nothing; characters the font lacks draw
// its "missing" glyph.
namespace TextLayout {

// The character at `i`, moving `i` past it; a lone surrogate gives U+FFFD.
char32_t nextCharacter(const GP::String& text, std::size_t& i);

int width(const GP::String& text, const Font& font);
int lineHeight(const Font& font);
// UTF-16 units of the start of `text` whose width is at most `width`.
std::size_t fittingLength(const GP::String& text, const Font& font, int width);
// `text` when it fits into `width`; else its longest start (without trailing
// blanks) that fits with an ellipsis after it: "\u2026" when the font has it,
// else "...". When not even the ellipsis fits, the part of it that does.
GP::String shorten(const GP::String& text, const Font& font, int width);

// Where the line box of `text` (its width by the line height) lands in `area`.
UIA::tRect placement(const GP::String& text, const Font& font, const UIA::tRect& area,
                     int horizontalAlignment, int verticalAlignment);
// Draws `text` placed in `area`, cut by `area` and by `clip` (buffer coordinates).
void draw(const Raster::tBitmapView& dst, const UIA::tRect& clip, const GP::String& text,
          const Font& font, std::uint32_t argb, const UIA::tRect& area, int horizontalAlignment,
          int verticalAlignment);

} // namespace TextLayout
} // namespace VWL
