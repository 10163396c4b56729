#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VWL {

// One rendered glyph: 8-bit coverage placed relative to the pen on the baseline.
struct tGlyph {
    int advance = 0; // pixels the pen moves on
    int left = 0;    // the coverage's left column, from the pen
    int top = 0;     // the coverage's top row, above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width * height, row by row
};

// The glyphs of one font face at one size, rendered by FreeType on first use
// and kept: text is measured and drawn many times a second (the busy wheel's
// label repaints on every tick), the glyphs it uses are few.
class GlyphCache {
public:
    // `face` is the font's FT_Face, already set to its pixel size; `style`
    // holds tFontDescription's bits (bold and italic are synthesised).
    GlyphCache(void* face, int style);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The glyph index of a character; 0 (the font's "missing" glyph) when absent.
    unsigned glyphIndex(char32_t character);
    bool hasCharacter(char32_t character) { return glyphIndex(character) != 0; }
    const tGlyph& glyph(unsigned index);
    // The pen adjustment between two glyphs, in pixels (usually 0 or negative).
    int kerning(unsigned leftIndex, unsigned rightIndex);

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int lineHeight() const { return lineHeight_; }
    // Rows below the baseline to the underline's top, and its thickness.
    int underlineOffset() const { return underlineOffset_; }
    int underlineThickness() const { return underlineThickness_; }
    bool underlined() const { return underlined_; }

private:
    void render(unsigned index, tGlyph& glyph);

    void* face_;
    int style_;
    bool kerns_ = false;
    bool underlined_ = false;
    int ascent_ = 0;
    int descent_ = 0;
    int lineHeight_ = 0;
    int underlineOffset_ = 0;
    int underlineThickness_ = 1;
    std::vector<std::unique_ptr<tGlyph>> glyphs_; // by glyph index
    std::vector<std::uint32_t> lowIndices_;       // index + 1 by character below kLowCharacters
    // Kerning by pair, direct-mapped: one comparison per pair, where a hash
    // map's lookup cost a tenth of drawing a line. A pair whose slot another
    // took is asked of FreeType again. Left index 0 marks an empty slot.
    struct tKerningSlot {
        unsigned left = 0;
        unsigned right = 0;
        int pixels = 0;
    };
    std::vector<tKerningSlot> kerning_;
    static constexpr char32_t kLowCharacters = 0x800;
    static constexpr int kKerningSlotBits = 12;
};

} // namespace VWL
