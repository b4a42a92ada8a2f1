/*
 * Checks font loading, measuring, drawing and outline building against a real DejaVu Sans file.
 * Tests ask Sans for a font, or fill a FontDesc themselves, then read back extents, surface pixels
 * or outline data. The glyph cache test compares its surfaces with FreeTypeReference, which draws
 * the same text straight through FreeType, so a difference between the two paths shows as unequal
 * pixels. The outline tests compare triangle areas with contour areas, which spares them any
 * stored reference shapes.
 */
#include "platform/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "testkit/TestFonts.h"

namespace {

// Passes on whatever Font::Create returns, which is null for a height of zero or below, so a
// caller with an unproven height has to test the pointer first.
std::unique_ptr<plat::Font> Sans(int height, int weight = 400, bool underline = false)
{
    plat::FontDesc desc;
    desc.path = testkit::DejaVuSansPath();
    desc.height = height;
    desc.weight = weight;
    desc.underline = underline;
    return plat::Font::Create(desc);
}

TEST(Fonts, Cp1252MapsToUnicode)
{
    struct Case {
        uint8_t byte;
        char32_t code;
    };
    // 0xD1 and 0xF3 keep their value as code points, while 0x80, 0x8A and 0x9F lie in the block
    // where the code page departs from Latin-1. 0x81 has no character assigned there and must come
    // through unchanged, as must zero.
    for (const Case& c : {Case{0x41, U'A'}, Case{0xD1, U'\u00D1'}, Case{0xF3, U'\u00F3'}, Case{0x80, U'\u20AC'},
                          Case{0x8A, U'\u0160'}, Case{0x9F, U'\u0178'}, Case{0x81, U'\u0081'}, Case{0x00, U'\0'}}) {
        EXPECT_EQ(plat::Cp1252ToUnicode(c.byte), c.code) << std::hex << int{c.byte};
    }
}

TEST(Fonts, ResourcesCountAdditionsAndRefuseFilesWithoutFaces)
{
    testkit::TempDir dir;
    const std::string junk = dir.Write("NOTAFONT.TTF", std::string("not a font at all"));
    const std::string sans = testkit::DejaVuSansPath();
    testkit::DebugCapture debug;

    EXPECT_EQ(plat::AddFontResource(junk), 0);
    EXPECT_EQ(plat::AddFontResource(dir.File("MISSING.TTF")), 0);
    EXPECT_TRUE(debug.Contains("holds no font"));
    // A refused file leaves no registration behind, so there is nothing to remove.
    EXPECT_FALSE(plat::RemoveFontResource(junk));

    // Adding the same path again raises its count instead of being refused. Two additions
    // therefore need two removals, and the third finds the count at zero and fails.
    EXPECT_EQ(plat::AddFontResource(sans), 1);
    EXPECT_EQ(plat::AddFontResource(sans), 1);
    EXPECT_EQ(plat::FontResourceCount(sans), 2);
    EXPECT_TRUE(plat::RemoveFontResource(sans));
    EXPECT_TRUE(plat::RemoveFontResource(sans));
    EXPECT_FALSE(plat::RemoveFontResource(sans));
}

TEST(Fonts, CreateRefusesBadFilesAndHeights)
{
    testkit::TempDir dir;
    testkit::DebugCapture debug;
    plat::FontDesc desc;
    // The file exists but holds no face. The height of 12 is valid, so the contents alone can
    // cause the refusal.
    desc.path = dir.Write("BAD.TTF", std::string(64, '\x01'));
    desc.height = 12;
    EXPECT_EQ(plat::Font::Create(desc), nullptr);
    // Here the file is good and the height alone is refused.
    EXPECT_EQ(Sans(0), nullptr);
    EXPECT_EQ(Sans(-5), nullptr);
    EXPECT_FALSE(debug.Text().empty());
}

TEST(Fonts, MeasureAddsAdvancesAndKeepsTheCellHeight)
{
    auto font = Sans(20);
    ASSERT_NE(font, nullptr);
    const plat::TextExtent empty = font->Measure("");
    const plat::TextExtent a = font->Measure("Toro");
    const plat::TextExtent b = font->Measure(" ole");
    const plat::TextExtent ab = font->Measure("Toro ole");
    // An empty string has no width but still reports the height of a line, so a caller can space
    // blank lines by it.
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 20);  // ascent + descent exceed the em height
    EXPECT_EQ(a.height, empty.height);
    // Exact equality holds because each advance is rounded to whole pixels before it is added and
    // nothing is kerned across the join. Rounding the total once at the end could be off by a
    // pixel.
    EXPECT_EQ(ab.width, a.width + b.width);
    // "\xD1" is Ñ, which shares N's advance, not the missing glyph's.
    EXPECT_EQ(font->Measure("\xD1").width, font->Measure("N").width);
    // Emboldening widens the advances as well as the strokes, so bold text must be measured with
    // the bold font.
    EXPECT_GT(Sans(20, 800)->Measure("Toro ole").width, ab.width);
}

TEST(Fonts, DrawTextCoversGlyphInteriorsExactlyAndClips)
{
    auto font = Sans(32);
    ASSERT_NE(font, nullptr);
    const uint32_t background = 0x102030;
    const uint32_t ink = 0xFFD0A0;
    plat::Surface surface(64, 48);
    std::fill(surface.pixels.begin(), surface.pixels.end(), background);
    font->DrawText(surface, 4, 2, "I", ink);

    // The stem of "I" is a solid bar: its middle row has exact ink pixels,
    // anti-aliased edges in between, and the background on either side.
    const int row = 2 + font->Ascent() - 10;
    // The chosen row lies ten pixels above the baseline. A capital at height 32 is about 0.729 *
    // 32 = 23 pixels tall, so this cuts the stem near its middle, away from both ends.
    int inked = 0, blended = 0;
    for (int x = 0; x < surface.width; ++x) {
        const uint32_t p = surface.At(x, row);
        inked += p == ink;
        blended += p != ink && p != background;
    }
    EXPECT_GE(inked, 2);
    // At most one partly covered pixel on each side of the stem.
    EXPECT_LE(blended, 2);
    EXPECT_EQ(surface.At(0, row), background);
    EXPECT_EQ(surface.At(surface.width - 1, row), background);
    EXPECT_EQ(surface.At(10, 0), background);  // above the cell

    // Text reaching past every edge is clipped, not written outside.
    plat::Surface small(8, 8);
    // The first call starts left of and above the surface, the second runs off its right and
    // bottom edges. No pixels are compared: the check is that both calls return.
    font->DrawText(small, -20, -30, "WWWWWWWW", ink);
    font->DrawText(small, 5, 5, "WWWWWWWW", ink);
    SUCCEED();
}

TEST(Fonts, UnderlineDrawsARowBelowTheBaseline)
{
    auto plain = Sans(24);
    auto underlined = Sans(24, 400, true);
    // Neither surface is filled, so the comparison with 0 below counts on new surfaces starting at
    // zero.
    plat::Surface a(80, 40), b(80, 40);
    plain->DrawText(a, 0, 0, "ace", 0xFFFFFF);
    underlined->DrawText(b, 0, 0, "ace", 0xFFFFFF);
    int rowsWithLine = 0;
    // The text is drawn at y = 0, which makes row Ascent() the first one under the baseline.
    for (int y = plain->Ascent(); y < 40; ++y) {
        // A row counts only if the plain text leaves the middle column blank and the underlined
        // text has full ink there. A curve of a letter dipping under the baseline is thus not
        // taken for the line.
        rowsWithLine += a.At(plain->Measure("ace").width / 2, y) == 0 && b.At(plain->Measure("ace").width / 2, y) == 0xFFFFFF;
    }
    EXPECT_GE(rowsWithLine, 1);
}

// The text as FreeType draws it glyph by glyph, nothing kept between
// glyphs: hinted, emboldened for weights of 600 and above, coverage blended
// with the same rounding, pen moved by the rounded advance.
plat::Surface FreeTypeReference(const plat::FontDesc& desc, int width, int height, int x, int y,
                                std::string_view text, uint32_t background, uint32_t ink)
{
    plat::Surface surface(width, height);
    std::fill(surface.pixels.begin(), surface.pixels.end(), background);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order matters: each call needs what the one before it made, and || stops at the first
    // failure. A pixel width of 0 tells FreeType to use the height for both.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, desc.path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(desc.height)) != 0) {
        ADD_FAILURE() << "FreeType cannot open " << desc.path;
        return surface;
    }
    // FreeType metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 18.5 pixels is
    // 1184, and (1184 + 63) >> 6 = 19.
    const int baseline = y + static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    int pen = x;
    for (char c : text) {
        // Without the cast a signed char would turn 0xD1 into a negative number. A character the
        // face lacks gives index 0, whose glyph is drawn like any other.
        const FT_UInt index = FT_Get_Char_Index(face, plat::Cp1252ToUnicode(static_cast<uint8_t>(c)));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (desc.weight >= 600) {
            // Has to come before rendering, since it thickens the outline, and before the advance
            // is read below, since it widens that too.
            FT_GlyphSlot_Embolden(slot);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            for (int row = 0; row < static_cast<int>(slot->bitmap.rows); ++row) {
                for (int col = 0; col < static_cast<int>(slot->bitmap.width); ++col) {
                    // bitmap_left leads from the pen to the first column, and bitmap_top from the
                    // baseline up to the first row, hence the minus sign for py.
                    const int px = pen + slot->bitmap_left + col;
                    const int py = baseline - slot->bitmap_top + row;
                    const unsigned a = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
                    if (a == 0 || px < 0 || py < 0 || px >= width || py >= height) {
                        continue;
                    }
                    // Taken by reference, so a glyph overlapping its neighbour blends over what
                    // the neighbour left.
                    uint32_t& p = surface.pixels[static_cast<size_t>(py) * width + px];
                    uint32_t out = 0;
                    for (int shift : {16, 8, 0}) {
                        const unsigned o = (ink >> shift) & 0xFF;
                        const unsigned u = (p >> shift) & 0xFF;
                        // Adding 127 rounds to the nearest value. Ink 208 over 107 at coverage 128
                        // gives (26624 + 13589 + 127) / 255 = 158, where plain truncation would
                        // give 157.
                        out |= (a >= 255 ? o : (o * a + u * (255 - a) + 127) / 255) << shift;
                    }
                    p = out;
                }
            }
        }
        // Rounds to the nearest pixel: 10.5 pixels is 672, and (672 + 32) >> 6 = 11. The pen moves
        // even if rendering failed, as it does for a blank glyph.
        pen += static_cast<int>((slot->advance.x + 32) >> 6);
    }
    // The face goes first, because closing the library destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return surface;
}

// A font keeps the glyphs it drew; the kept ones, and those past the
// budget that are rendered again, must draw exactly what FreeType draws,
// however often and in whatever order the text comes.
TEST(Fonts, KeptGlyphsDrawExactlyWhatFreeTypeDraws)
{
    struct Case {
        int height;
        int weight;
        int x, y;  // the pen, off the surface's edges for some
    };
    std::string everyByte;
    // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
    for (int c = 1; c < 256; ++c) {
        everyByte.push_back(static_cast<char>(c));
    }
    const std::string name = "Rode Varrueco 16";
    const std::string accented = "Ver\xF3nica \xD1\x80";
    const uint32_t background = 0xFD6B00;
    const uint32_t ink = 0xD0D0D0;
    // 18 bold is the menus' font; 200 bold fills the budget long before the
    // last byte, so later glyphs are drawn without being kept.
    for (const Case& c : {Case{18, 800, 5, 5}, Case{13, 400, -3, -4}, Case{200, 800, -40, -20}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " weight " << c.weight);
        plat::FontDesc desc;
        desc.path = testkit::DejaVuSansPath();
        desc.height = c.height;
        desc.weight = c.weight;
        auto font = plat::Font::Create(desc);
        ASSERT_NE(font, nullptr);
        // Integer division keeps small fonts at 256 pixels (13 / 16 = 0, raised to 1), while
        // height 200 gives 12 * 256 = 3072.
        const int width = 256 * std::max(1, c.height / 16);
        const int height = 2 * c.height;
        // Each call gets a fresh surface but the same font, so kept glyphs are what carries over
        // from one drawing to the next.
        auto draw = [&](const std::string& text) {
            plat::Surface surface(width, height);
            std::fill(surface.pixels.begin(), surface.pixels.end(), background);
            font->DrawText(surface, c.x, c.y, text, ink);
            return surface.pixels;
        };
        for (const std::string& text : {name, accented}) {
            const std::vector<uint32_t> reference =
                FreeTypeReference(desc, width, height, c.x, c.y, text, background, ink).pixels;
            const std::vector<uint32_t> first = draw(text);
            EXPECT_TRUE(first == reference) << text;
            // The second drawing can take its glyphs from the cache and must still match.
            EXPECT_TRUE(draw(text) == reference) << text;
        }
        // These two results are not compared. They load the cache, then draw again with it loaded,
        // before the checks that follow.
        draw(everyByte);
        draw(everyByte);
        // Accented capitals and small letters come last in the code page:
        // at 200 pixels they are past the budget.
        for (const std::string& text : {name, std::string("\xC1\xE9\xF1\xFA\xFC")}) {
            EXPECT_TRUE(draw(text) == FreeTypeReference(desc, width, height, c.x, c.y, text, background, ink).pixels)
                << text;
        }
        // The upper bound must hold after the budget has been under pressure, and the lower one
        // shows that glyphs really were kept.
        EXPECT_LE(font->GlyphCacheBytes(), plat::kGlyphCacheBytes);
        EXPECT_GT(font->GlyphCacheBytes(), 0u);
    }
}

// Signed area of the triangles and of the contours, in em².
double TriangleArea(const plat::OutlineGlyph& g, bool* allCounterClockwise)
{
    double total = 0;
    *allCounterClockwise = true;
    const auto& t = g.triangles;
    // Six floats make a triangle, as three x, y pairs. Writing i + 5 < size avoids the unsigned
    // wrap that size - 5 would have on an empty list.
    for (size_t i = 0; i + 5 < t.size(); i += 6) {
        // Half the cross product of two edges, positive for a counter-clockwise triangle: (0,0),
        // (1,0), (0,1) gives 0.5 * (1 * 1 - 0 * 0) = 0.5.
        const double a = 0.5 * ((t[i + 2] - t[i]) * (t[i + 5] - t[i + 1]) - (t[i + 4] - t[i]) * (t[i + 3] - t[i + 1]));
        *allCounterClockwise = *allCounterClockwise && a >= 0;
        total += a;
    }
    return total;
}

double ContourArea(const plat::OutlineGlyph& g)
{
    double total = 0;
    for (const auto& c : g.contours) {
        const size_t n = c.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // The last point joins back to the first, so contours need not repeat their starting
            // point. An empty contour never gets here, which keeps n from being a zero divisor.
            const size_t j = (k + 1) % n;
            // The shoelace sum: the unit square taken counter-clockwise gives 0 + 0.5 + 0.5 + 0 =
            // 1. A hole runs the other way round and so counts as negative.
            total += 0.5 * (c[2 * k] * c[2 * j + 1] - c[2 * j] * c[2 * k + 1]);
        }
    }
    return total;
}

TEST(Fonts, OutlinesFillTheGlyphAndLeaveItsHoles)
{
    auto font = Sans(16);
    ASSERT_NE(font, nullptr);
    // Starting at code 0 makes the index into the result equal to the character code, which the
    // lookups below rely on.
    const auto glyphs = font->BuildOutlines(0, 256, 0.01f);
    ASSERT_EQ(glyphs.size(), 256u);

    // A shape without holes, one with a single hole, one with two, and an accented letter with
    // separate parts.
    for (uint8_t code : {uint8_t{'I'}, uint8_t{'O'}, uint8_t{'B'}, uint8_t{0xD1}}) {
        const plat::OutlineGlyph& g = glyphs[code];
        bool ccw = false;
        const double area = TriangleArea(g, &ccw);
        EXPECT_TRUE(ccw) << code;
        EXPECT_GT(area, 0.01) << code;
        // Holes subtract: the triangles cover what the contours enclose.
        EXPECT_NEAR(area, ContourArea(g), 1e-3) << code;
    }
    // "I" is a plain bar: it fills its black box.
    const plat::GlyphMetricsFloat& i = glyphs['I'].metrics;
    // TriangleArea writes through its pointer without testing it, so it needs a target even where
    // the winding is not checked.
    bool ccw = false;
    EXPECT_NEAR(TriangleArea(glyphs['I'], &ccw), i.blackBoxX * i.blackBoxY, 1e-3);
    EXPECT_NEAR(i.originY, 0.729, 0.01);  // cap height of the face, em units

    EXPECT_GT(glyphs[0xD1].metrics.cellIncX, 0.5f);
    EXPECT_FLOAT_EQ(glyphs[0xD1].metrics.cellIncX, glyphs['N'].metrics.cellIncX);
    EXPECT_GT(glyphs[' '].metrics.cellIncX, 0.2f);
    // A blank glyph has an advance but no geometry.
    EXPECT_TRUE(glyphs[' '].triangles.empty());
    EXPECT_EQ(glyphs['A'].metrics.cellIncY, 0.0f);
}

TEST(Fonts, CoarserDeviationGivesFewerSegments)
{
    auto font = Sans(16);
    // Asks for one glyph, so the result is indexed from 0 and not by character code.
    const auto fine = font->BuildOutlines('O', 1, 0.001f);
    const auto coarse = font->BuildOutlines('O', 1, 0.1f);
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_GT(fine[0].contours[0].size(), coarse[0].contours[0].size());
    // Even a coarse "O" keeps its hole.
    EXPECT_EQ(coarse[0].contours.size(), 2u);
}

}  // namespace
