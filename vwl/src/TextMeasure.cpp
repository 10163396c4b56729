/*
 * Measures text with FreeType where no canvas is at hand. width sums the advance of each printable
 * code point and rounds the sum to whole pixels, and lineHeight rounds the face's line height up.
 */
#include "vwl/src/TextMeasure.h"

#include "vwl/src/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace VWL::TextMeasure {

int width(const GP::String& text, const Font& font) {
    FT_Face face = static_cast<FT_Face>(font.face());
    long total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a UTF-16 surrogate pair into one code point; a lone surrogate is measured as it
        // stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x20)
            continue;
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT, &advance) == 0)
            total += advance;
    }
    // Scaled advances are 16.16 fixed point, so adding 0x8000 rounds to the nearest pixel: a total
    // of 2.5 px (0x28000) gives 3.
    return static_cast<int>((total + 0x8000) >> 16);
}

int lineHeight(const Font& font) {
    FT_Face face = static_cast<FT_Face>(font.face());
    return static_cast<int>((face->size->metrics.height + 63) >> 6);
}

} // namespace VWL::TextMeasure
