#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VWL {

class GlyphCache;

// A font as a style describes it: by resource name, or by the number of a
// built-in font resource, with its pixel size and style bits.
struct tFontDescription {
    enum eStyle { Bold = 1, Italic = 2, Underline = 4 };
    std::string name;    // empty when given by number
    int resourceId = -1; // the built-in font resource's number, or -1
    int size = 12;
    int style = 0;

    bool operator<(const tFontDescription& o) const;
    bool operator==(const tFontDescription& o) const;
};

// A FreeType face over TrueType bytes that it keeps alive.
class Font {
public:
    // Empty when FreeType cannot read the bytes.
    static std::shared_ptr<Font> load(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                      const tFontDescription& description,
                                      std::string* error = nullptr);
    static std::shared_ptr<Font> load(const unsigned char* staticBytes, std::size_t size,
                                      const tFontDescription& description,
                                      std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const tFontDescription& description() const { return description_; }
    std::string familyName() const;
    int glyphCount() const;
    // Pixels from the baseline to the top of the tallest glyph, at the font's size.
    int ascender() const;
    // The FreeType face (FT_Face) for rendering.
    void* face() const { return face_; }
    // This font's rendered glyphs, made on first use; for the interface thread only.
    GlyphCache& glyphs() const;
    // The same face at `scale` times the size, rendered by FreeType at that
    // size (fractional sizes included) rather than enlarged; itself at 1, else
    // made once per scale. Its description stays this font's.
    const Font& atScale(double scale) const;

private:
    Font() = default;
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    void* face_ = nullptr;
    tFontDescription description_;
    mutable std::unique_ptr<GlyphCache> glyphs_;
    // By scale in quarters.
    mutable std::map<int, std::shared_ptr<const Font>> scaled_;
};

} // namespace VWL
