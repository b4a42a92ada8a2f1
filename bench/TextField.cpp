// A menu text field's drawing (GUIWidgetModel::DrawText: the font manager
// renders a 16-character name into a 256 x 32 image, which goes into the
// field's texture) against FreeType rendering the same glyphs into a buffer
// plus one sub-image upload into the same texture. Target <= 1.5.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <vector>

#include "Ratio.h"
#include "engine/core/j4PixelMap.h"
#include "engine/render/j4GLRenderer.h"
#include "framework/win32/GW32FontManager.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUIWidgetModel.h"
#include "game/shell/GJ4Texture.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "testkit/FakePlatform.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TestFonts.h"

namespace {

// Times two ways of putting the same 16-character name into a 256 x 32 texture on a headless
// OpenGL surface. Each benchmark builds its own Field, which brings up the surface, renderer,
// font, texture and widget model and records the outcome in ok; a failed setup skips the
// benchmark. One path calls the model's DrawText, while the other composes the image in memory
// with FreeType and uploads it into the Field's texture. Both wait for OpenGL at the end of an
// iteration, and main compares them by their registered names.
constexpr int kWidth = 256;
constexpr int kHeight = 32;
constexpr const char* kName = "Rode Varrueco 16";  // 16 characters

struct Field {
    // Steps that can fail are chained through ok, so later ones are skipped after a failure. The
    // texture and the model are created regardless, which lets the destructor release them without
    // a test.
    Field() : surface(256, 256), window(&log), clock(&log, "clock")
    {
        // An empty sink drops the debug text, so printing it is no part of the measured time.
        plat::SetDebugSink([](std::string_view) {});
        plat::GLDrawable drawable = surface.Drawable();
        plat::WindowId id = plat::WindowId::None;
        ok = surface.Ok() && renderer.Init(&drawable, &id, 256, 256, 32, 24, 8, 1, false) == RenderOk;
        fonts.SetWindow(&window);
        fonts.SetClock(&clock);
        ok = ok && fonts.AddFontFile("Vogue-Normal Ex", testkit::DejaVuSansPath().c_str()) &&
             fonts.CreateBitmapFont("Vogue-Normal Ex", 18, false, false, false, 0.01f);
        texture = new GJ4Texture;
        texture->BindAttributeTable();
        texture->AllocatePixelMaps(1);
        texture->IsManaged = false;
        texture->Format = TextureARGB8888;
        texture->BytesPerPixel = 4;
        texture->Width = kWidth;
        texture->Height = kHeight;
        texture->MinFilterMode = 0;
        texture->MagFilterMode = 0;
        // Four bytes a pixel: 256 * 32 * 4 = 32768 bytes. The fill below must cover the same size,
        // as it gives every pixel a defined value before the bind.
        texture->PixelMapArray[0] = AllocatePixelMap(static_cast<std::size_t>(kWidth) * kHeight * 4);
        std::memset(texture->PixelMapArray[0], 0x40, static_cast<std::size_t>(kWidth) * kHeight * 4);
        // Comes after format, size and pixels are set. The upload benchmark later writes through
        // the texture's first handle.
        ok = ok && texture->Bind(&renderer, 0, 0);
        context.fontManager = &fonts;
        model = std::make_unique<GUIWidgetModel>(&context, nullptr, nullptr, nullptr, nullptr, texture, nullptr, 3);
    }
    ~Field()
    {
        // The model was given the texture pointer, so it goes before the texture is released.
        model.reset();
        texture->Release();
    }

    testkit::HeadlessSurface surface;
    j4GLRenderer renderer;
    // Declared before window and clock because their constructors take its address.
    testkit::Log log;
    testkit::FakeWindow window;
    testkit::FakeBaseTime clock;
    GW32FontManager fonts;
    GJ4Texture* texture = nullptr;
    GUIContext context;
    std::unique_ptr<GUIWidgetModel> model;
    bool ok = false;
};

void BM_DrawText(benchmark::State& state)
{
    Field field;
    if (!field.ok) {
        state.SkipWithError("no headless OpenGL or font");
        return;
    }
    for (auto _ : state) {
        field.model->DrawText(kName, 15, true, true, true);
        // Without waiting for completion, an iteration could end while its drawing commands are
        // still queued.
        plat::gl.Finish();
    }
}

void BM_FreeTypeUpload(benchmark::State& state)
{
    Field field;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The order matters: FreeType starts only if the field is usable, and the face is opened only
    // with a valid library.
    if (!field.ok || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, testkit::DejaVuSansPath().c_str(), 0, &face) != 0) {
        state.SkipWithError("no headless OpenGL or font");
        return;
    }
    // A width of 0 makes FreeType use the height for both, so the glyphs are 18 pixels, the size
    // passed to CreateBitmapFont.
    FT_Set_Pixel_Sizes(face, 0, 18);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 4);
    const std::uint8_t back[4] = {0xFF, 0xB0, 0x00, 0xFF};
    for (auto _ : state) {
        // Background, then each glyph blended in white, rows bottom first.
        for (std::size_t i = 0; i < buffer.size(); i += 4) {
            std::memcpy(&buffer[i], back, 4);
        }
        int penX = 5;
        // FreeType metrics are in 1/64 pixel, hence the shift. An ascender of 1088 gives 17 and
        // puts the baseline at row 22, counted from the top.
        const int baseline = 5 + static_cast<int>(face->size->metrics.ascender >> 6);
        for (const char* c = kName; *c; ++c) {
            // A character that fails to load is left out and does not move the pen.
            if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top is the height of the glyph's first row above the baseline: with
                // baseline 22 and a top of 13, row 0 lands at y = 9.
                const int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                // Clipping here and on x below keeps the buffer index in range.
                if (y < 0 || y >= kHeight) {
                    continue;
                }
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    const int x = penX + face->glyph->bitmap_left + static_cast<int>(col);
                    if (x < 0 || x >= kWidth) {
                        continue;
                    }
                    // Rows are pitch bytes apart, which can be more than the width.
                    const int a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                    // Flips the image: y = 0 goes to the last buffer row, 31, starting at byte 31
                    // * 256 * 4 = 31744.
                    std::uint8_t* p = &buffer[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
                    for (int k = 0; k < 3; ++k) {
                        // Coverage 0 keeps the background and 255 gives full white; 128 over 0xB0
                        // (176) gives 54992 / 255 = 215. The fourth byte is not blended and stays
                        // 0xFF.
                        p[k] = static_cast<std::uint8_t>((255 * a + p[k] * (255 - a)) / 255);
                    }
                }
            }
            penX += static_cast<int>(face->glyph->advance.x >> 6);
        }
        field.renderer.UpdateTextureRegion(field.texture->PixelMapHandleArray[0], 0, 0, 0, kWidth, kHeight,
                                           TextureABGR8888, buffer.data());
        plat::gl.Finish();
    }
    // The face goes first, since closing the library also destroys the faces it still holds.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_DrawText)->Name("TextField/DrawText")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeUpload)->Name("TextField/freetype+upload")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"text field DrawText / FreeType into a buffer and one upload (target <= 1.5)",
                                  "TextField/DrawText", "TextField/freetype+upload"}});
}
