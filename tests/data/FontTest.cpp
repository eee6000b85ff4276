/*
 * Opens the show's font with FreeType and looks up each character of the credits, so a font
 * lacking one fails here.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ShowFiles.h"

namespace {

// Every text the show sets in 3D letters: the opening and the closing credits.
constexpr const char *kCredits[] = {
    "plenk", "tobbranfelskugorn", "demo division", "present", "a second attempt", "called \"zorv\"",
    "qmz", "olvend sprakeri", "orin talvek + pq", "gl1mr0th", "tumbrell", "vex kord", "code:", "kvorpex",
    "music and gfx:", "mardupsin", ": zorv : ", "released at", "vrk '06",
};

TEST(ShowFont, HasAShapeForEveryCharacterOfEveryCredit)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, ShowFiles::kFont, 0, &face), 0) << ShowFiles::kFont;
    EXPECT_TRUE(FT_IS_SCALABLE(face));
    for (const char *credit : kCredits)
        for (const char *c = credit; *c; ++c) {
            SCOPED_TRACE(std::string("'") + *c + "' of \"" + credit + "\"");
            // Without the cast, a byte above 127 could turn negative and become a huge character
            // code.
            const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(*c));
            // Index 0 means the font has no glyph for the character.
            ASSERT_NE(glyph, 0u);
            // Unscaled loading works in font units, so no size has to be set first.
            ASSERT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
            // A space has no outline to count, so its advance is checked instead.
            if (*c == ' ')
                EXPECT_GT(face->glyph->advance.x, 0);
            else
                EXPECT_GT(face->glyph->outline.n_points, 0);
        }
    // The face goes first, because closing the library frees its remaining faces too.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
