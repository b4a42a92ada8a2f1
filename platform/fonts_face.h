#pragma once
// Private to the fonts module: the FreeType face behind a plat::Font.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/fonts.h"

namespace plat {

// The process's FreeType library, made on first use.
FT_Library FreeTypeLibrary();

// One character as DrawText draws it: hinted at the font's size, with the
// synthetic styles, rendered to 8-bit coverage.
struct GlyphImage {
    int advance = 0;  // pixels to the next pen position (0 when the face cannot give the glyph)
    int left = 0;     // the coverage's first column, from the pen
    int top = 0;      // its first row, above the baseline
    int width = 0;
    int rows = 0;
    // rows × width bytes, top row first; empty when the glyph leaves no mark
    // (or, in the cache, when it did not fit the budget: then kept is false).
    std::vector<uint8_t> coverage;
    bool kept = true;
};

struct Font::Impl {
    ~Impl();
    FT_Face face = nullptr;
    FontDesc desc;
    bool emboldened = false;  // the face is not bold but bold was asked for
    bool slanted = false;     // the face is not italic but italic was asked for
    int ascent = 0;           // pixels
    int descent = 0;          // pixels, positive below the baseline
    // Hinting and emboldening cost far more than drawing, so each character
    // is rendered once and its coverage kept, up to kGlyphCacheBytes; past
    // that only the metrics are kept and the coverage is rendered per draw.
    // Dies with the font: nothing outlives the face it came from.
    mutable std::array<std::unique_ptr<GlyphImage>, 256> glyphs;
    mutable size_t glyphBytes = 0;

    // The glyph index of a Windows-1252 byte (0, the missing glyph, when the
    // face lacks it).
    FT_UInt GlyphIndex(uint8_t code) const;
    // The character's cached glyph, made on first use.
    const GlyphImage& Glyph(uint8_t code) const;
    // Loads and renders the character into out; false (out holding only a
    // zero advance) when the face cannot give it.
    bool Render(uint8_t code, GlyphImage& out) const;
};

}  // namespace plat
