/*
 * Loads FreeType faces from font bytes held in memory and hands them out as Font objects, with
 * copies at other scales made on request. Every face is created and released under the mutex of
 * one process-wide FreeType library, which is made on first use and never destroyed. FreeType
 * reads a memory face from the caller's buffer rather than copying it, so a Font either keeps its
 * byte vector alive through bytes_ or relies on static data that outlives it. A scaled copy opens
 * a second face over the same bytes and is cached under a quarter-scale key, and glyph rendering
 * is left to a GlyphCache made on first use over the face.
 */
#include "vwl/src/gfx/Font.h"

#include "vwl/src/gfx/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>
#include <tuple>

namespace VWL {

namespace {
// One library for the process; FreeType faces of one library must not be
// created concurrently, hence the lock.
struct tLibrary {
    // Guards face creation and release, so load, atScale and the destructor all take it.
    std::mutex mutex;
    FT_Library library = nullptr;
    tLibrary() {
        // A failed initialisation leaves library null, which load reports and atScale treats as
        // nothing to scale.
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
};
tLibrary& freeType() {
    static tLibrary* instance = new tLibrary; // faces may be released during static destruction
    return *instance;
}
// Descriptions compare field by field in this order: name, then resourceId, size and style.
auto tie(const tFontDescription& d) {
    return std::tie(d.name, d.resourceId, d.size, d.style);
}
} // namespace

bool tFontDescription::operator<(const tFontDescription& o) const {
    return tie(*this) < tie(o);
}
bool tFontDescription::operator==(const tFontDescription& o) const {
    return tie(*this) == tie(o);
}

std::shared_ptr<Font> Font::load(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                 const tFontDescription& description, std::string* error) {
    if (!bytes)
        return {};
    auto font = load(bytes->data(), bytes->size(), description, error);
    // Moving the shared_ptr leaves the vector where it is, so the data pointer the face was opened
    // on stays valid while this font holds it.
    if (font)
        font->bytes_ = std::move(bytes);
    return font;
}

std::shared_ptr<Font> Font::load(const unsigned char* data, std::size_t size,
                                 const tFontDescription& description, std::string* error) {
    tLibrary& lib = freeType();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!lib.library) {
        if (error)
            *error = "FreeType is not available";
        return {};
    }
    FT_Face face = nullptr;
    FT_Error status = FT_New_Memory_Face(lib.library, data, static_cast<FT_Long>(size), 0, &face);
    if (status != 0) {
        if (error)
            *error = "not a font FreeType can read (error " + std::to_string(status) + ")";
        return {};
    }
    // A size of zero or less falls back to 12 pixels; atScale uses the same fallback.
    int pixels = description.size > 0 ? description.size : 12;
    // The size failing is fatal only for scalable faces; a bitmap-only face is kept at whatever
    // strike FreeType left it on.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0 && FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        if (error)
            *error = "the font cannot be scaled";
        return {};
    }
    // Built with new rather than make_shared because the constructor is private.
    std::shared_ptr<Font> font(new Font);
    font->face_ = face;
    font->data_ = data;
    font->size_ = size;
    font->description_ = description;
    return font;
}

const Font& Font::atScale(double scale) const {
    if (scale == 1)
        return *this;
    // Scales that round to the same quarter share one entry: 1.5 becomes key 6, 2 becomes key 8.
    const int key = static_cast<int>(std::lround(scale * 4));
    auto known = scaled_.find(key);
    if (known != scaled_.end())
        return *known->second;
    std::shared_ptr<Font> font;
    {
        tLibrary& lib = freeType();
        std::lock_guard<std::mutex> lock(lib.mutex);
        FT_Face face = nullptr;
        if (lib.library &&
            FT_New_Memory_Face(lib.library, data_, static_cast<FT_Long>(size_), 0, &face) == 0) {
            // With description size 13 at scale 1.5 this is 19.5 pixels, which becomes 1248 in
            // 26.6 units.
            const double pixels = (description_.size > 0 ? description_.size : 12) * scale;
            // In 26.6 points at 72 dpi, which are pixels: 19.5 pixels stay 19.5.
            const auto size26d6 = static_cast<FT_F26Dot6>(std::lround(pixels * 64));
            // As in load, a sizing failure is tolerated only for a face that is not scalable.
            if (FT_Set_Char_Size(face, 0, size26d6, 72, 72) == 0 || !FT_IS_SCALABLE(face)) {
                font.reset(new Font);
                font->face_ = face;
                // The copy shares the byte vector, so the bytes stay alive while any scaled face
                // uses them.
                font->bytes_ = bytes_;
                font->data_ = data_;
                font->size_ = size_;
                font->description_ = description_;
            } else
                FT_Done_Face(face);
        }
    }
    // A face FreeType refused now was read before: draw at the unscaled size rather than not at
    // all.
    if (!font)
        return *this;
    // The map owns the scaled font, so the returned reference stays valid as long as this font
    // does.
    scaled_.emplace(key, font);
    return *font;
}

Font::~Font() {
    // Done before taking the lock, because each scaled font's destructor takes the same mutex,
    // which is not recursive; the glyph cache holds this face and is released before the face.
    scaled_.clear();
    glyphs_.reset();
    tLibrary& lib = freeType();
    std::lock_guard<std::mutex> lock(lib.mutex);
    FT_Done_Face(static_cast<FT_Face>(face_));
}

std::string Font::familyName() const {
    // A face without a family name gives an empty string.
    const char* name = static_cast<FT_Face>(face_)->family_name;
    return name ? name : "";
}

int Font::glyphCount() const {
    return static_cast<int>(static_cast<FT_Face>(face_)->num_glyphs);
}

int Font::ascender() const {
    // The 26.6 value is truncated to whole pixels: 832 becomes 13, and 850 also becomes 13.
    return static_cast<int>(static_cast<FT_Face>(face_)->size->metrics.ascender >> 6);
}

GlyphCache& Font::glyphs() const {
    // The cache reads the face's current size, so each scaled font gets a cache of its own.
    if (!glyphs_)
        glyphs_ = std::make_unique<GlyphCache>(face_, description_.style);
    return *glyphs_;
}

} // namespace VWL
