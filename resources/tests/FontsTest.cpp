/*
 * Loads the two built-in fonts with FreeType and checks that each is a hinted, scalable TrueType
 * face with the characters needed. The fixture creates one library per test and wraps faces in
 * unique_ptr so each is closed before TearDown frees the library.
 */
#include "gp/src/common/Resources.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <memory>

namespace {

class Fonts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override { FT_Done_FreeType(library); }

    struct FaceCloser {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };
    using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

    // Opens the face straight from the resource bytes, which must stay valid while it is open; on
    // failure it records the error and returns an empty Face.
    Face open(const GP::BuiltInResource& font) {
        FT_Face face = nullptr;
        FT_Error error =
            FT_New_Memory_Face(library, font.data, static_cast<FT_Long>(font.size), 0, &face);
        EXPECT_EQ(error, 0) << font.name;
        return Face(error ? nullptr : face);
    }

    FT_Library library = nullptr;
};

// The resource manager reaches the updater's font by the stylesheet's name and
// the design tool's font by number; both must be hinted TrueType fonts that
// cover what the window writes, including names with accents.
TEST_F(Fonts, AreHintedTrueTypeFontsWithTheCharactersTheWindowNeeds) {
    const GP::BuiltInResource* raldo = GP::findResource("TTFD", "RALDO.TTF");
    const GP::BuiltInResource* second = GP::findResource("TTFd", 1);
    ASSERT_NE(raldo, nullptr);
    ASSERT_NE(second, nullptr);
    // One font is found by name and one by number; they must be different resources.
    EXPECT_NE(raldo, second);

    for (const GP::BuiltInResource* font : {raldo, second}) {
        SCOPED_TRACE(font->name);
        Face face = open(*font);
        ASSERT_TRUE(face);
        EXPECT_TRUE(FT_IS_SFNT(face.get()) && FT_IS_SCALABLE(face.get()));
        EXPECT_TRUE(face->face_flags & FT_FACE_FLAG_HINTER) << "no TrueType instructions";
        for (FT_ULong c :
             {FT_ULong('A'), FT_ULong('g'), FT_ULong('%'), FT_ULong('~'), FT_ULong(0xE9),
              FT_ULong(0xA9), FT_ULong(0x0161), FT_ULong(0x2013), FT_ULong(0x20AC)})
            EXPECT_NE(FT_Get_Char_Index(face.get(), c), 0u) << "U+" << std::hex << c;
        ASSERT_EQ(FT_Set_Pixel_Sizes(face.get(), 0, 12), 0);
        // Rendering 'R' at 12 pixels must give a bitmap with rows, showing the outlines actually
        // draw.
        ASSERT_EQ(FT_Load_Char(face.get(), 'R', FT_LOAD_RENDER), 0);
        EXPECT_GT(face->glyph->bitmap.rows, 0u);
    }
    // The temporary face is closed at the end of this statement.
    EXPECT_FALSE(FT_IS_FIXED_WIDTH(open(*raldo).get()));
}

} // namespace
