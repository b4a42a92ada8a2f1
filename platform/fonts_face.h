#pragma once
// Private to the fonts module: the FreeType face behind a plat::Font.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>

#include "platform/fonts.h"

namespace plat {

// The process's FreeType library, made on first use.
FT_Library FreeTypeLibrary();

struct Font::Impl {
    ~Impl();
    FT_Face face = nullptr;
    FontDesc desc;
    bool emboldened = false;  // the face is not bold but bold was asked for
    bool slanted = false;     // the face is not italic but italic was asked for
    int ascent = 0;           // pixels
    int descent = 0;          // pixels, positive below the baseline
    // Pixel advances by character code, measured on first use (−1: not yet).
    mutable std::array<int, 256> advances;

    // The glyph index of a Windows-1252 byte (0, the missing glyph, when the
    // face lacks it).
    FT_UInt GlyphIndex(uint8_t code) const;
};

}  // namespace plat
