#pragma once
// Fonts: TrueType files registered by path, fonts made from them at a pixel
// size, text measured and drawn into 32-bit surfaces, and glyph outlines
// turned into OpenGL display lists. Stands in for GDI's font resources,
// CreateFont, GetTextExtentPoint32, TextOut and wglUseFontOutlines; faces
// come from FreeType.
//
// Text is Windows-1252 bytes everywhere in the program; this module is the
// only place that maps it to Unicode.
//
// One thread at a time: the main thread, or a loader job while the main
// thread draws only the loading screen (the corrida's display writes its
// text from a job). A font keeps the glyphs it drew, so it is not shared
// between threads that may run together.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The Unicode code point of a Windows-1252 byte ("\xD1" is U+00D1 "Ñ", "\x80"
// is U+20AC "€"). The five bytes the code page leaves undefined map to the C1
// controls of the same value, as the system's conversion does.
char32_t Cp1252ToUnicode(uint8_t byte);

// Font files. Adding a file that holds no face adds nothing and returns 0;
// otherwise the number of faces in it. A file may be added several times;
// each removal takes back one addition (false when none is left).
int AddFontResource(std::string_view path);
bool RemoveFontResource(std::string_view path);
int FontResourceCount(std::string_view path);

// The most coverage bytes one font keeps of the glyphs it drew; glyphs past
// it are rendered again at each draw.
inline constexpr size_t kGlyphCacheBytes = size_t{1} << 20;

struct FontDesc {
    std::string path;  // the TrueType file, system form ("Data\Fonts\X.TTF")
    int height = 0;    // character (em) height in pixels, above 0
    int weight = 400;  // 400 normal; 600 and above draw bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// A drawing surface: width × height pixels 0x00RRGGBB, top row first.
struct Surface {
    Surface() = default;
    Surface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0u) {}
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The metrics wglUseFontOutlines reports per glyph, in units of the font's
// em height (1.0).
struct GlyphMetricsFloat {
    float blackBoxX = 0;
    float blackBoxY = 0;
    float originX = 0;  // upper-left corner of the black box
    float originY = 0;
    float cellIncX = 0;  // the advance to the next glyph's origin
    float cellIncY = 0;
};

// One glyph outline, flattened and tessellated (em units, y up).
struct OutlineGlyph {
    GlyphMetricsFloat metrics;
    // The filled face as triangles, counter-clockwise seen from +z: x, y
    // for each of 3 × n vertices.
    std::vector<float> triangles;
    // Every closed contour as a polyline (x, y pairs; the last point joins
    // the first), each oriented so that the filled side lies to its left.
    std::vector<std::vector<float>> contours;
};

class Font {
public:
    // Null (with a debugger line) when the file cannot be read as a face or
    // the height is not positive.
    static std::unique_ptr<Font> Create(const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The text's advance width in pixels and the font's cell height
    // (ascent + descent), also for an empty text.
    TextExtent Measure(std::string_view text) const;
    int Ascent() const;

    // Draws the text anti-aliased, the top-left of its cell at (x, y),
    // blending the colour (0xRRGGBB) over the surface by glyph coverage:
    // fully covered pixels take exactly the colour. Clipped to the surface.
    void DrawText(Surface& surface, int x, int y, std::string_view text, uint32_t colour) const;
    // The coverage bytes kept of the glyphs drawn so far (at most
    // kGlyphCacheBytes).
    size_t GlyphCacheBytes() const;

    // The outlines of the glyphs of character codes first … first+count−1.
    // deviation: the largest distance, in em units, between a curve and
    // the segments that replace it (0 means one font design unit).
    std::vector<OutlineGlyph> BuildOutlines(int first, int count, float deviation) const;

    struct Impl;  // the module's own

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// wglUseFontOutlines with polygons: one display list per glyph, listBase +
// (code − first), drawing the front face at z = 0, and with an extrusion
// above 0 also the back face at z = −extrusion and the sides; each list ends
// by moving the origin by the glyph's advance. metrics (count entries, may
// be null) receives the glyph metrics. Needs a current OpenGL context whose
// lists listBase … listBase+count−1 the caller reserved. False when the
// font or the list base is missing.
bool UseFontOutlines(const Font* font, int first, int count, uint32_t listBase, float deviation, float extrusion,
                     GlyphMetricsFloat* metrics);

}  // namespace plat
