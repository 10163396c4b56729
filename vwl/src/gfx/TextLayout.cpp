/*
 * Measures, fits, shortens, places and draws one line of UTF-16 text. Every operation walks the
 * text with PenWalk, which decodes characters with nextCharacter and kerns each glyph against the
 * previous one, so measuring and drawing agree on positions. lineOrigin turns the alignment codes
 * into the top-left that both placement and draw use. draw cuts glyph coverage and the underline
 * to the area and the clip.
 */
#include "vwl/src/gfx/TextLayout.h"

#include "vwl/src/gfx/Canvas.h"
#include "vwl/src/gfx/Font.h"
#include "vwl/src/gfx/GlyphCache.h"
#include "vwl/src/raster/Compositing.h"
#include "vwl/src/raster/Fill.h"

namespace VWL::TextLayout {

namespace {

constexpr char16_t kEllipsis = 0x2026;

bool isControl(char32_t c) {
    // C0 controls below space, plus DEL and the C1 range 0x7F to 0x9F.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// Walks the glyphs of a text with the pen position, kerning included.
class PenWalk {
public:
    PenWalk(const GP::String& text, const Font& font) : text_(text), glyphs_(font.glyphs()) {}

    // Moves to the next character; false at the end. Afterwards pen() is where
    // the character's glyph is drawn, end() where the pen stands after it.
    bool next() {
        if (position_ >= text_.size())
            return false;
        start_ = position_;
        pen_ = end_;
        const char32_t c = nextCharacter(text_, position_);
        // A control character leaves pen and end where the previous character put them and leaves
        // previous_ alone, so kerning pairs the glyphs on either side of it.
        if (isControl(c)) {
            glyph_ = nullptr;
            return true;
        }
        const unsigned index = glyphs_.glyphIndex(c);
        pen_ += glyphs_.kerning(previous_, index);
        glyph_ = &glyphs_.glyph(index);
        end_ = pen_ + glyph_->advance;
        previous_ = index;
        return true;
    }

    std::size_t start() const { return start_; }         // in UTF-16 units
    std::size_t afterwards() const { return position_; } // in UTF-16 units
    int pen() const { return pen_; }
    int end() const { return end_; }
    const tGlyph* glyph() const { return glyph_; }
    unsigned previousIndex() const { return previous_; }

private:
    const GP::String& text_;
    GlyphCache& glyphs_;
    std::size_t position_ = 0;
    std::size_t start_ = 0;
    int pen_ = 0;
    int end_ = 0;
    unsigned previous_ = 0;
    const tGlyph* glyph_ = nullptr;
};

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00a0;
}

} // namespace

char32_t nextCharacter(const GP::String& text, std::size_t& i) {
    const char16_t unit = text[i++];
    if (unit < 0xd800 || unit > 0xdfff)
        return unit;
    // A high surrogate followed by a low one combines: 0xD83D then 0xDE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. An unpaired high surrogate consumes only itself, so the next unit is
    // read on its own.
    if (unit <= 0xdbff && i < text.size() && text[i] >= 0xdc00 && text[i] <= 0xdfff) {
        const char16_t low = text[i++];
        return 0x10000 + ((char32_t(unit) - 0xd800) << 10) + (char32_t(low) - 0xdc00);
    }
    return 0xfffd;
}

int width(const GP::String& text, const Font& font) {
    PenWalk walk(text, font);
    while (walk.next()) {
    }
    return walk.end();
}

int lineHeight(const Font& font) {
    return font.glyphs().lineHeight();
}

std::size_t fittingLength(const GP::String& text, const Font& font, int available) {
    PenWalk walk(text, font);
    while (walk.next()) {
        // Returns where the first overflowing character begins, so a surrogate pair is never
        // split. With available 30 and glyph ends 10, 22 and 35, it returns the third character's
        // start.
        if (walk.end() > available)
            return walk.start();
    }
    return text.size();
}

GP::String shorten(const GP::String& text, const Font& font, int available) {
    if (width(text, font) <= available)
        return text;
    GlyphCache& glyphs = font.glyphs();
    const GP::String ellipsis =
        glyphs.hasCharacter(kEllipsis) ? GP::String(1, kEllipsis) : GP::String(u"...");
    const int ellipsisWidth = width(ellipsis, font);
    // When even the ellipsis is too wide, the part of it that fits is returned, which may be
    // empty.
    if (ellipsisWidth > available)
        return ellipsis.substr(0, fittingLength(ellipsis, font, available));
    const unsigned ellipsisIndex = glyphs.glyphIndex(ellipsis[0]);

    // The longest start that leaves room for the ellipsis, kerned against it.
    std::size_t keep = 0;
    PenWalk walk(text, font);
    while (walk.next()) {
        // Each candidate end is tested with the ellipsis kerned against the last glyph walked,
        // plus the ellipsis's own width.
        const int total =
            walk.end() + glyphs.kerning(walk.previousIndex(), ellipsisIndex) + ellipsisWidth;
        if (total > available)
            break;
        keep = walk.afterwards();
    }
    // Blanks before the ellipsis are dropped, so "word " becomes "word..." rather than "word ...".
    while (keep > 0 && isBlank(text[keep - 1]))
        --keep;
    return text.substr(0, keep) + ellipsis;
}

namespace {
// The line's left and top; the text's width is measured only when the placement needs it.
UIA::tPoint lineOrigin(const GP::String& text, const Font& font, const UIA::tRect& area,
                       int horizontalAlignment, int verticalAlignment) {
    UIA::tPoint at{area.left, area.top};
    if (horizontalAlignment == Canvas::kRight)
        at.x = area.right - width(text, font);
    else if (horizontalAlignment == Canvas::kHorizontalCenter)
        at.x = area.left + (area.width() - width(text, font)) / 2;
    const int h = lineHeight(font);
    if (verticalAlignment == Canvas::kBottom)
        at.y = area.bottom - h;
    else if (verticalAlignment == Canvas::kVerticalCenter)
        at.y = area.top + (area.height() - h) / 2;
    return at;
}
} // namespace

UIA::tRect placement(const GP::String& text, const Font& font, const UIA::tRect& area,
                     int horizontalAlignment, int verticalAlignment) {
    const UIA::tPoint at = lineOrigin(text, font, area, horizontalAlignment, verticalAlignment);
    return {at.x, at.y, at.x + width(text, font), at.y + lineHeight(font)};
}

void draw(const Raster::tBitmapView& dst, const UIA::tRect& clip, const GP::String& text,
          const Font& font, std::uint32_t argb, const UIA::tRect& area, int horizontalAlignment,
          int verticalAlignment) {
    if (Raster::alphaOf(argb) == 0 || text.empty())
        return;
    // Glyphs are cut by the area as well as the clip, so a long line stops at the area's edge.
    const UIA::tRect cut = intersect(clip, area);
    if (cut.isEmpty())
        return;
    const UIA::tPoint at = lineOrigin(text, font, area, horizontalAlignment, verticalAlignment);
    GlyphCache& glyphs = font.glyphs();
    const int baseline = at.y + glyphs.ascent();
    // Ink may reach a little past the pen (italics, kerning); stop well after the cut.
    const int stopAt = cut.right + glyphs.lineHeight();
    const Raster::tCoverageColour colour(argb);
    PenWalk walk(text, font);
    while (walk.next() && at.x + walk.pen() <= stopAt) {
        const tGlyph* glyph = walk.glyph();
        if (!glyph || glyph->coverage.empty())
            continue;
        Raster::fillCoverage(dst, cut,
                             {glyph->coverage.data(), glyph->width, glyph->height, glyph->width},
                             at.x + walk.pen() + glyph->left, baseline - glyph->top, colour);
    }
    if (glyphs.underlined()) {
        const int top = baseline + glyphs.underlineOffset();
        // The underline needs the whole line's width, so the walk is finished from where drawing
        // stopped.
        while (walk.next()) {
        }
        Raster::fillRect(dst, cut,
                         {at.x, top, at.x + walk.end(), top + glyphs.underlineThickness()}, argb);
    }
}

} // namespace VWL::TextLayout
