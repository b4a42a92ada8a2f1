// The ranking screen's page (thirty text fields drawn by the font manager
// and uploaded into their textures) against thirty plain FreeType renders
// of the same texts into buffers of the fields' size and one sub-image
// upload each, headless, on the generated screens and twelve saved players.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4GLRenderer.h"
#include "framework/win32/GW32FontManager.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUITextField.h"
#include "game/records/GScoreCard.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Scene.h"
#include "gamedata/GameData.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "testkit/FakePlatform.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"
#include "testkit/TestFonts.h"
#include "tools/tables/GameDataOptions.h"

namespace {

// These sizes shape the buffer and the textures of the FreeType side only; the screen's own fields
// bring their sizes with them.
constexpr int kFieldWidth = 256;
constexpr int kFieldHeight = 32;
// Both sides are given this same height, so a change here keeps the comparison even.
constexpr int kFontHeight = 18;

// Screen 3 built with twelve saved players, its thirty fields bound to GL.
struct PageRig {
    // Each step is joined to ok with a short-circuit, so after the first failure the guarded steps
    // that follow are not tried. Callers have to check ok before using the director or the texts.
    PageRig() : surface(256, 192), window(&log)
    {
        // Debug text is dropped, so it neither costs time in the measured loops nor mixes with the
        // benchmark's report.
        plat::SetDebugSink([](std::string_view) {});
        ok = surface.Ok();
        plat::GLDrawable drawable = surface.Drawable();
        plat::WindowId handle = plat::WindowId::None;
        ok = ok && renderer.Init(&drawable, &handle, 256, 192, 32, 24, 8, 1, false) == RenderOk;
        for (const char* family : {"loading", "guiscreens"}) {
            ok = ok && gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data",
                                             tools::GameDataOptions())
                           .ok;
        }
        system.folder = dir.Path().string() + "/";
        paths = std::make_unique<GDataPath>(system);
        config = std::make_unique<GGameConfig>(paths.get());
        // Each profile is destroyed at the end of its turn, so the screen depends on what Save
        // stored. The cards are made with the numbers 1 to 12, as the remainder by 22 never wraps
        // for twelve players.
        for (int i = 0; ok && i < 12; ++i) {
            GUserGameData profile;
            ok = profile.Open(system.folder, ("Player" + std::to_string(i)).c_str(), false);
            ok = ok && profile.GetScoreBook()->AddCard(CreateScoreCard(1 + static_cast<std::uint32_t>(i % 22), nullptr));
            ok = ok && profile.Save();
        }
        fonts.SetWindow(&window);
        // The font is registered under the name used here, but its glyphs come from the same
        // DejaVu Sans file that the FreeType side opens.
        ok = ok && fonts.AddFontFile("Vogue-Normal Ex", testkit::DejaVuSansPath().c_str()) &&
             fonts.CreateBitmapFont("Vogue-Normal Ex", kFontHeight, false, false, false, 0.01f);
        // The context is filled before setup and director are made, because the director receives
        // its address and builds the screen through it.
        context.scene = &scene;
        context.interfacePath = system.folder + "Data\\Interface\\";
        context.bitmapsPath = system.folder + "Data\\BitMaps\\";
        context.fontManager = &fonts;
        context.config = config.get();
        setup = std::make_unique<GGameSetup>(config.get());
        director = std::make_unique<GRankingDirector>(setup.get(), &context);
        ok = ok && director->BuildScreen();
        // Without a built screen there are no fields to ask, so texts stays empty.
        if (!ok) {
            return;
        }
        director->OnScreenReady();
        for (int row = 0; row < 10; ++row) {
            // Ten rows of three fields give thirty texts, in the order name, ears, tails; the
            // FreeType side draws them in this order.
            for (GUITextField* field : {director->NameField(row), director->EarsField(row), director->TailsField(row)}) {
                j4Texture* texture = field->GetModel()->GetStateTexture(0);
                // The binding is done here, outside the timed loops. A missing texture makes the
                // whole rig unusable.
                ok = ok && texture && texture->Bind(&renderer, 0, 0);
                texts.push_back(field->GetText());
            }
        }
    }

    // The order of the members matters: the surface comes first and so outlives the renderer and
    // everything drawn with it, log precedes the window that points at it, and the context
    // precedes the director that uses it.
    testkit::HeadlessSurface surface;
    j4GLRenderer renderer;
    testkit::TempDir dir;
    testkit::Log log;
    testkit::FakeWindow window;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> paths;
    std::unique_ptr<GGameConfig> config;
    GW32FontManager fonts;
    GJ4Scene scene;
    GUIContext context;
    std::unique_ptr<GGameSetup> setup;
    std::unique_ptr<GRankingDirector> director;
    std::vector<std::string> texts;
    bool ok = false;
};

void BM_RankingPage(benchmark::State& state)
{
    PageRig rig;
    if (!rig.ok) {
        state.SkipWithError("the ranking screen could not be built headless");
        return;
    }
    for (auto _ : state) {
        rig.director->ShowPage(true);
        // Finish waits until OpenGL has carried out the uploads; without it the loop could time
        // little more than queueing them. The FreeType loop ends its page the same way.
        plat::gl.Finish();
    }
}

// The same texts with FreeType alone: white glyphs blended onto the
// field's colour in an RGBA buffer, then one sub-image upload per field.
void BM_FreeTypePage(benchmark::State& state)
{
    // The same rig is built here for its OpenGL context and its texts, so both benchmarks draw the
    // same strings.
    PageRig rig;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!rig.ok || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, testkit::DejaVuSansPath().c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kFontHeight) != 0) {
        state.SkipWithError("FreeType or the rig could not start");
        if (library) {
            // Closing the library also frees a face opened from it, so this one call is enough at
            // whichever step the start failed.
            FT_Done_FreeType(library);
        }
        return;
    }
    std::array<GLuint, 30> names{};
    plat::gl.GenTextures(30, names.data());
    // One buffer of 256 * 32 * 4 = 32,768 bytes serves all thirty fields in turn.
    std::vector<std::uint8_t> pixels(kFieldWidth * kFieldHeight * 4);
    for (GLuint name : names) {
        plat::gl.BindTexture(GL_TEXTURE_2D, name);
        // Storage is allocated once, before timing, so the loop only replaces the contents.
        plat::gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kFieldWidth, kFieldHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels.data());
    }
    // FreeType gives the ascender in 64ths of a pixel. An ascender of 1088 is 17 pixels, which
    // with the margin of 5 puts the baseline on row 22.
    const int baseline = 5 + static_cast<int>(face->size->metrics.ascender >> 6);
    for (auto _ : state) {
        for (std::size_t i = 0; i < rig.texts.size() && i < names.size(); ++i) {
            // The buffer still holds the previous field's text, so it is painted over completely
            // before each new one.
            for (std::size_t p = 0; p < pixels.size(); p += 4) {
                pixels[p] = 0xFD;
                pixels[p + 1] = 0x6B;
                pixels[p + 2] = 0x00;
                pixels[p + 3] = 0xFF;
            }
            int pen = 5;
            for (const char c : rig.texts[i]) {
                // The cast keeps bytes above 127 from turning into negative codes. A character
                // that cannot be loaded is skipped and does not move the pen.
                if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) {
                    continue;
                }
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                const int left = pen + face->glyph->bitmap_left;
                // bitmap_top counts upwards from the baseline while rows count downwards: with the
                // baseline on row 22 and a bitmap_top of 13, the glyph starts on row 9.
                const int top = baseline - face->glyph->bitmap_top;
                for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
                    const int py = top + y;
                    // Rows and columns outside the field are cut off, so a long text cannot write
                    // past the buffer or run into the next row.
                    if (py < 0 || py >= kFieldHeight) {
                        continue;
                    }
                    for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                        const int px = left + x;
                        if (px < 0 || px >= kFieldWidth) {
                            continue;
                        }
                        // Rows are stepped by pitch, since a bitmap row may be padded beyond its
                        // width. The value is the coverage, from 0 for untouched to 255 for full.
                        const int a = bitmap.buffer[y * bitmap.pitch + x];
                        std::uint8_t* d = &pixels[static_cast<std::size_t>((py * kFieldWidth + px) * 4)];
                        for (int k = 0; k < 3; ++k) {
                            // White is mixed in by coverage: 0x6B (107) under a = 128 becomes (255
                            // * 128 + 107 * 127) / 255 = 181. Alpha is left at 0xFF.
                            d[k] = static_cast<std::uint8_t>((255 * a + d[k] * (255 - a)) / 255);
                        }
                    }
                }
                // The advance is also in 64ths of a pixel; its fraction is dropped, so glyphs
                // start on whole pixels.
                pen += static_cast<int>(face->glyph->advance.x >> 6);
            }
            plat::gl.BindTexture(GL_TEXTURE_2D, names[i]);
            plat::gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kFieldWidth, kFieldHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                   pixels.data());
        }
        plat::gl.Finish();
    }
    // The textures are deleted while the rig, and with it the OpenGL context, is still alive.
    plat::gl.DeleteTextures(30, names.data());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_RankingPage)->Name("Ranking/show_page")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypePage)->Name("Ranking/freetype_page")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {{"ranking page / FreeType and uploads (at most 1.5)", "Ranking/show_page",
                                              "Ranking/freetype_page"}});
}
