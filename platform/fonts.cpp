// Font files, FreeType faces at a pixel size, text extents and text drawn
// into 32-bit surfaces.
#include "platform/fonts.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "platform/debug.h"
#include "platform/fonts_face.h"
#include "platform/paths.h"

namespace plat {

namespace {

// Bytes 0x80 … 0x9F of Windows-1252; every other byte is its own code point.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Registered font files: resolved path → number of additions.
std::map<std::string, int>& Registered()
{
    // Keys are resolved paths, so spellings that resolve alike share one count. An entry exists
    // only while its count is above zero.
    static std::map<std::string, int> files;
    return files;
}

// FreeType's 26.6 values hold 64 units per pixel. Rounding up turns 64 into 1 and 65 into 2;
// rounding to nearest turns 95 into 1 and 96 into 2.
int Ceil26_6(FT_Pos value) { return static_cast<int>((value + 63) >> 6); }
int Round26_6(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

// Mixes one 8-bit channel, picked by shift; the 127 makes the division round to nearest. Over 200,
// under 100, coverage 128: (25600 + 12700 + 127) / 255 = 150.
uint8_t Blend(uint32_t over, uint32_t under, int shift, unsigned coverage)
{
    const unsigned o = (over >> shift) & 0xFF;
    const unsigned u = (under >> shift) & 0xFF;
    return static_cast<uint8_t>((o * coverage + u * (255 - coverage) + 127) / 255);
}

// One pixel under a glyph: fully covered pixels take exactly the colour.
inline void Cover(uint32_t& pixel, uint32_t colour, unsigned coverage)
{
    if (coverage == 0) {
        return;
    }
    if (coverage >= 255) {
        // The mask clears the top byte, keeping the surface's 0x00RRGGBB form whatever the caller
        // passed there.
        pixel = colour & 0xFFFFFF;
        return;
    }
    pixel = (static_cast<uint32_t>(Blend(colour, pixel, 16, coverage)) << 16) |
            (static_cast<uint32_t>(Blend(colour, pixel, 8, coverage)) << 8) | Blend(colour, pixel, 0, coverage);
}

void Plot(Surface& surface, int x, int y, uint32_t colour, unsigned coverage)
{
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) {
        return;
    }
    Cover(surface.pixels[static_cast<size_t>(y) * surface.width + x], colour, coverage);
}

// A glyph's coverage with its first column and row at (left, top), clipped
// to the surface once rather than per pixel.
void Blit(Surface& surface, int left, int top, const GlyphImage& glyph, uint32_t colour)
{
    // The bounds are in the glyph's own columns and rows, in 64 bits so that extreme positions
    // cannot overflow. With left = -3, glyph width 10 and surface width 100, columns 3 to 9 are
    // drawn; with left = 95, columns 0 to 4.
    const int64_t x0 = std::max<int64_t>(0, -int64_t{left});
    const int64_t x1 = std::min<int64_t>(glyph.width, int64_t{surface.width} - left);
    const int64_t y0 = std::max<int64_t>(0, -int64_t{top});
    const int64_t y1 = std::min<int64_t>(glyph.rows, int64_t{surface.height} - top);
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* line = glyph.coverage.data() + row * glyph.width + x0;
        uint32_t* out = surface.pixels.data() + (top + row) * surface.width + left + x0;
        for (int64_t col = 0; col < x1 - x0; ++col) {
            Cover(out[col], colour, line[col]);
        }
    }
}

void FillRows(Surface& surface, int x0, int x1, int top, int rows, uint32_t colour)
{
    for (int y = top; y < top + rows; ++y) {
        for (int x = x0; x < x1; ++x) {
            Plot(surface, x, y, colour, 255);
        }
    }
}

}  // namespace

char32_t Cp1252ToUnicode(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return kCp1252High[byte - 0x80];
    }
    return byte;
}

FT_Library FreeTypeLibrary()
{
    // Runs once, and a failure is remembered too: later calls return the same null without another
    // try, so callers test for it.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            DebugOutput("FreeType could not start\n");
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return library;
}

int AddFontResource(std::string_view path)
{
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr) {
        return 0;
    }
    const std::string real = ResolvePath(path);
    FT_Face face = nullptr;
    // Face index -1 only counts the faces of the file.
    if (FT_New_Face(library, real.c_str(), -1, &face) != 0) {
        DebugPrintf("Font file %.*s holds no font\n", static_cast<int>(path.size()), path.data());
        return 0;
    }
    const int faces = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    if (faces <= 0) {
        return 0;
    }
    ++Registered()[real];
    return faces;
}

bool RemoveFontResource(std::string_view path)
{
    auto& files = Registered();
    auto it = files.find(ResolvePath(path));
    if (it == files.end()) {
        return false;
    }
    // Dropping the entry at zero makes the next removal return false.
    if (--it->second == 0) {
        files.erase(it);
    }
    return true;
}

int FontResourceCount(std::string_view path)
{
    auto& files = Registered();
    auto it = files.find(ResolvePath(path));
    return it == files.end() ? 0 : it->second;
}

Font::Impl::~Impl()
{
    if (face != nullptr) {
        FT_Done_Face(face);
    }
}

FT_UInt Font::Impl::GlyphIndex(uint8_t code) const
{
    return FT_Get_Char_Index(face, Cp1252ToUnicode(code));
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontDesc& desc)
{
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr) {
        return nullptr;
    }
    if (desc.height <= 0) {
        DebugPrintf("Font height %d is not positive\n", desc.height);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->desc = desc;
    const std::string real = ResolvePath(desc.path);
    if (FT_New_Face(library, real.c_str(), 0, &impl->face) != 0) {
        // Keeps the destructor, which runs on the early return, from releasing a face that was
        // never opened.
        impl->face = nullptr;
        DebugPrintf("Font file %s cannot be read\n", desc.path.c_str());
        return nullptr;
    }
    FT_Face face = impl->face;
    // Width 0 tells FreeType to use the height for both directions.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(desc.height)) != 0) {
        DebugPrintf("Font file %s has no outline font\n", desc.path.c_str());
        return nullptr;
    }
    // Unicode is the default charmap when the face has one; symbol fonts
    // carry only their own.
    if (face->charmap == nullptr && face->num_charmaps > 0) {
        FT_Set_Charmap(face, face->charmaps[0]);
    }
    // Styles are synthesised only when the file lacks them: weight 700 with an already bold face
    // adds nothing.
    impl->emboldened = desc.weight >= 600 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    impl->slanted = desc.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    impl->ascent = Ceil26_6(face->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, so it is negated before rounding up:
    // -200 gives 200 / 64 = 3.125, hence 4 pixels.
    impl->descent = Ceil26_6(-face->size->metrics.descender);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

int Font::Ascent() const { return impl_->ascent; }

namespace {

// Loads one glyph hinted at the font's size with the synthetic styles; false
// when the face cannot give it.
bool LoadStyled(const Font::Impl& font, uint8_t code)
{
    // The glyph lands in the face's single slot, so the caller must use it before the next load.
    // Embedded bitmaps are refused because the synthetic styles below work on outlines.
    if (FT_Load_Glyph(font.face, font.GlyphIndex(code), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    FT_GlyphSlot slot = font.face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (font.slanted) {
            FT_GlyphSlot_Oblique(slot);
        }
        if (font.emboldened) {
            FT_GlyphSlot_Embolden(slot);
        }
    }
    return true;
}

}  // namespace

bool Font::Impl::Render(uint8_t code, GlyphImage& out) const
{
    out = GlyphImage{};
    if (!LoadStyled(*this, code)) {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    // Read after the styles are applied, since emboldening can widen the advance as well as the
    // shape.
    out.advance = Round26_6(slot->advance.x);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        // The glyph still counts as given: it has no coverage, but its advance moves the pen.
        return true;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // FreeType's rows may be padded, so they are copied one at a time using its pitch. The
        // result is packed at exactly width bytes per row, which Blit's indexing relies on.
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, bitmap.width,
                    out.coverage.data() + static_cast<size_t>(row) * bitmap.width);
    }
    return true;
}

const GlyphImage& Font::Impl::Glyph(uint8_t code) const
{
    // A slot is filled once even when Render fails; the empty image with zero advance then stands
    // for that character and the face is not asked again.
    std::unique_ptr<GlyphImage>& glyph = glyphs[code];
    if (!glyph) {
        glyph = std::make_unique<GlyphImage>();
        Render(code, *glyph);
        const size_t bytes = glyph->coverage.size();
        // glyphBytes never exceeds the budget, so the subtraction cannot wrap. With 1,048,000
        // bytes kept, 576 remain: a 600-byte glyph is turned away, while a later 500-byte one
        // still fits.
        if (bytes > kGlyphCacheBytes - glyphBytes) {
            glyph->coverage = std::vector<uint8_t>();  // frees it (clearing would keep the capacity)
            glyph->kept = false;
        } else {
            glyphBytes += bytes;
        }
    }
    return *glyph;
}

size_t Font::GlyphCacheBytes() const { return impl_->glyphBytes; }

TextExtent Font::Measure(std::string_view text) const
{
    TextExtent extent;
    extent.height = impl_->ascent + impl_->descent;
    for (char c : text) {
        // These are the same cached advances that move the pen in DrawText, so the measured width
        // matches what is drawn.
        extent.width += impl_->Glyph(static_cast<uint8_t>(c)).advance;
    }
    return extent;
}

void Font::DrawText(Surface& surface, int x, int y, std::string_view text, uint32_t colour) const
{
    FT_Face face = impl_->face;
    // y is the top of the cell. With y = 10 and ascent 12 the baseline is 22, and a glyph whose
    // top is 9 starts at row 13.
    const int baseline = y + impl_->ascent;
    int pen = x;
    GlyphImage uncached;
    for (char c : text) {
        const uint8_t code = static_cast<uint8_t>(c);
        const GlyphImage* glyph = &impl_->Glyph(code);
        // Over-budget glyphs are rendered into one local image, overwritten by the next such
        // character, so it must be blitted within this step.
        if (!glyph->kept) {
            impl_->Render(code, uncached);
            glyph = &uncached;
        }
        Blit(surface, pen + glyph->left, baseline - glyph->top, *glyph, colour);
        pen += glyph->advance;
    }
    // Nothing advanced, so underline and strike-out would have no width.
    if (pen == x) {
        return;
    }
    // Converts font units to 26.6 pixels at the chosen size.
    const FT_Fixed yScale = face->size->metrics.y_scale;
    if (impl_->desc.underline) {
        const int thickness = std::max(1, Round26_6(FT_MulFix(face->underline_thickness, yScale)));
        const int position = Round26_6(FT_MulFix(face->underline_position, yScale));
        // Positions count upwards from the baseline and mark the middle of the line. Baseline 22,
        // position -2 and thickness 3 fill rows 23 to 25.
        FillRows(surface, x, pen, baseline - position - thickness / 2, thickness, colour);
    }
    if (impl_->desc.strikeOut) {
        int thickness = 0;
        int position = 0;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr) {
            thickness = Round26_6(FT_MulFix(os2->yStrikeoutSize, yScale));
            position = Round26_6(FT_MulFix(os2->yStrikeoutPosition, yScale));
        }
        // Without an OS/2 table, or with a position not above the baseline, the line goes a third
        // of the ascent up: 4 pixels for an ascent of 12.
        if (position <= 0) {
            position = impl_->ascent / 3;
        }
        thickness = std::max(1, thickness);
        FillRows(surface, x, pen, baseline - position - thickness / 2, thickness, colour);
    }
}

}  // namespace plat
