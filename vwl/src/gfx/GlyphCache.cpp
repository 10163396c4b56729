/*
 * Turns the characters of one FreeType face into glyph indices, rendered 8-bit coverage bitmaps
 * and kerning values in whole pixels, caching each. The constructor reads the face's size metrics
 * once, so the face must already be set to its size and stay at it. glyphIndex maps characters to
 * indices, glyph renders an index on first request and keeps the result, and kerning stores pair
 * adjustments in a direct-mapped table. FreeType gives sizes in 26.6 fixed point, 64ths of a
 * pixel, which are turned into pixels by shifting.
 */
#include "vwl/src/gfx/GlyphCache.h"

#include "vwl/src/gfx/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

namespace VWL {

namespace {
// Rounds a 26.6 value to the nearest pixel: 800 (12.5 pixels) gives 13, 780 gives 12.
int roundedPixels(FT_Pos value26_6) {
    return static_cast<int>((value26_6 + 32) >> 6);
}
} // namespace

GlyphCache::GlyphCache(void* face, int style)
    : face_(face), style_(style), lowIndices_(kLowCharacters, 0) {
    FT_Face f = static_cast<FT_Face>(face);
    kerns_ = FT_HAS_KERNING(f);
    underlined_ = (style & tFontDescription::Underline) != 0;
    const FT_Size_Metrics& m = f->size->metrics;
    // Ascent and descent round up, so glyphs reaching a fraction of a pixel beyond them still fit;
    // the descender is negative in FreeType, hence the negation.
    ascent_ = static_cast<int>((m.ascender + 63) >> 6);
    descent_ = static_cast<int>((-m.descender + 63) >> 6);
    // The line is never shorter than ascent plus descent, even when the font's own line height
    // says less.
    lineHeight_ = std::max(roundedPixels(m.height), ascent_ + descent_);
    if (FT_IS_SCALABLE(f)) {
        // The underline position is in font units and negative below the baseline; scaling by
        // y_scale gives 26.6 pixels, and negating it gives rows below the baseline.
        underlineOffset_ = roundedPixels(-FT_MulFix(f->underline_position, m.y_scale));
        underlineThickness_ =
            std::max(1, roundedPixels(FT_MulFix(f->underline_thickness, m.y_scale)));
    } else {
        // Bitmap faces carry no underline metrics, so the line goes half the descent down, and its
        // thickness stays at 1.
        underlineOffset_ = std::max(1, descent_ / 2);
    }
    // Keeps the underline within the descent: with descent 4 and thickness 1 the offset ends up
    // between 1 and 3, and with no room it is 1.
    underlineOffset_ = std::clamp(underlineOffset_, 1, std::max(1, descent_ - underlineThickness_));
    // At least one slot, so the fallback to index 0 in glyph always has a place.
    glyphs_.resize(static_cast<std::size_t>(std::max<FT_Long>(f->num_glyphs, 1)));
}

GlyphCache::~GlyphCache() = default;

unsigned GlyphCache::glyphIndex(char32_t character) {
    FT_Face f = static_cast<FT_Face>(face_);
    // Characters from 0x800 up ask FreeType on every call.
    if (character >= kLowCharacters)
        return FT_Get_Char_Index(f, character);
    std::uint32_t& known = lowIndices_[character];
    // Stored plus one so that 0 can mean not yet asked; a character the font lacks is stored as 1
    // and returned as 0.
    if (known == 0)
        known = FT_Get_Char_Index(f, character) + 1;
    return known - 1;
}

const tGlyph& GlyphCache::glyph(unsigned index) {
    // Indices beyond the face's glyphs draw as the missing glyph.
    if (index >= glyphs_.size())
        index = 0;
    std::unique_ptr<tGlyph>& slot = glyphs_[index];
    if (!slot) {
        slot = std::make_unique<tGlyph>();
        // Rendered once; whatever render filled in stays cached for every later call.
        render(index, *slot);
    }
    return *slot;
}

int GlyphCache::kerning(unsigned leftIndex, unsigned rightIndex) {
    // Pairs with the missing glyph never kern.
    if (!kerns_ || leftIndex == 0 || rightIndex == 0)
        return 0;
    // FreeType searches the pair table and scales on every call; text repeats its pairs.
    if (kerning_.empty())
        kerning_.resize(std::size_t(1) << kKerningSlotBits);
    // The top 12 bits of this mixed value pick one of 4096 slots; an empty slot's left index 0 can
    // never match, since index 0 has already returned.
    const std::uint32_t hash = leftIndex * 0x9e3779b1u + rightIndex * 0x85ebca6bu;
    tKerningSlot& slot = kerning_[hash >> (32 - kKerningSlotBits)];
    if (slot.left == leftIndex && slot.right == rightIndex)
        return slot.pixels;
    FT_Vector delta{};
    const int pixels = FT_Get_Kerning(static_cast<FT_Face>(face_), leftIndex, rightIndex,
                                      FT_KERNING_DEFAULT, &delta) == 0
                           ? roundedPixels(delta.x)
                           : 0;
    // A colliding pair replaces the one that held the slot.
    slot = {leftIndex, rightIndex, pixels};
    return pixels;
}

void GlyphCache::render(unsigned index, tGlyph& glyph) {
    FT_Face f = static_cast<FT_Face>(face_);
    // The fonts keep their hinting instructions so that small sizes stay sharp.
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0)
        return;
    FT_GlyphSlot slot = f->glyph;
    // Bold and italic are synthesised only on outlines; bitmap glyphs are drawn as they are.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (style_ & tFontDescription::Bold)
            FT_GlyphSlot_Embolden(slot);
        if (style_ & tFontDescription::Italic)
            FT_GlyphSlot_Oblique(slot);
    }
    // The advance is taken before rendering, so a glyph whose bitmap cannot be made still moves
    // the pen.
    glyph.advance = roundedPixels(slot->advance.x);
    // Bitmap glyphs are already rendered; outlines are rendered to 8-bit grey.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Other pixel modes keep width and height at 0, so the glyph has an advance but no coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* in = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        std::uint8_t* out = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Grey levels may count to less than 255.
            const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (int x = 0; x < glyph.width; ++x)
                out[x] = static_cast<std::uint8_t>(levels == 255 ? in[x] : in[x] * 255 / levels);
        } else {
            for (int x = 0; x < glyph.width; ++x)
                out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
}

} // namespace VWL
