// The loading screen: "MO_GUI#initial_setup.GRF", the GUI scene's root (a
// camera framing the GUI plane and a light), and "MO_GUI#026.GRF", the group
// with the progress bars and the caption.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Light.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/LoadingScreenLayout.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

constexpr float kRadiansToDegrees = 57.29577951f;

// Texels of a bar texture: the left half the empty bar, the right half the
// full one, so that a texture offset of 0 shows the empty bar and 0.5 the
// full one (the texture wraps).
std::vector<std::uint8_t> BarTexels(const LoadingScreenLayout::Colour& empty, const LoadingScreenLayout::Colour& full)
{
    const int w = LoadingScreenLayout::kBarTextureWidth;
    const int h = LoadingScreenLayout::kBarTextureHeight;
    std::vector<std::uint8_t> texels;
    texels.reserve(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto& c = x < w / 2 ? empty : full;
            // a little shading: the top and bottom rows a shade darker
            const int shade = (y == 0 || y == h - 1) ? 24 : 0;
            texels.push_back(static_cast<std::uint8_t>(std::max(0, c[2] - shade)));
            texels.push_back(static_cast<std::uint8_t>(std::max(0, c[1] - shade)));
            texels.push_back(static_cast<std::uint8_t>(std::max(0, c[0] - shade)));
            texels.push_back(255);
        }
    }
    return texels;
}

// The letters of the caption, 5 × 7 cells, top row first.
struct Glyph {
    char letter;
    const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'N', {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
};

// The caption's texture: "LOADING" in light letters on a dark panel with a
// light border, 32-bit so that the game may draw into it. Its rows are
// stored bottom row first, the way the quad's texture coordinates run.
std::vector<std::uint8_t> CaptionTexels(int w, int h)
{
    using L = LoadingScreenLayout;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(w * h * 4));
    auto put = [&](int x, int yFromTop, const L::Colour& c) {
        const std::size_t at = static_cast<std::size_t>(((h - 1 - yFromTop) * w + x) * 4);
        texels[at] = static_cast<std::uint8_t>(c[2]);
        texels[at + 1] = static_cast<std::uint8_t>(c[1]);
        texels[at + 2] = static_cast<std::uint8_t>(c[0]);
        texels[at + 3] = 255;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            put(x, y, edge ? L::kCaptionInk : L::kCaptionPanel);
        }
    }
    const std::string text = "LOADING";
    const int scale = 2;
    const int advance = 6 * scale;
    const int left = (w - static_cast<int>(text.size()) * advance + scale) / 2;
    const int top = (h - 7 * scale) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.letter != text[i]) {
                continue;
            }
            for (int gy = 0; gy < 7 * scale; ++gy) {
                for (int gx = 0; gx < 5 * scale; ++gx) {
                    if (glyph.rows[gy / scale][gx / scale] == '1') {
                        put(left + static_cast<int>(i) * advance + gx, top + gy, L::kCaptionInk);
                    }
                }
            }
        }
    }
    return texels;
}

bool WriteRoot(DataSink& sink)
{
    const char* file = "Interface\\MO_GUI#initial_setup.GRF";
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->ActiveCameraName.Assign("perspShape");
    {
        GraphKit kit(*scene);
        // The camera looks down -z from the middle of the GUI plane's frame
        // (x 0 to 8, y -6 to 0 at z = 0), at a distance that makes the
        // frame's edges the edges of the view exactly.
        const float d = LoadingScreenLayout::kCameraDistance;
        auto* persp = kit.Add<j4Transform>("persp");
        persp->Translate = {4.0f, -3.0f, d};
        auto* camera = kit.Add<j4Camera>("perspShape", persp);
        const float horizontal = 2.0f * std::atan(4.0f / d) * kRadiansToDegrees;
        const float vertical = 2.0f * std::atan(3.0f / d) * kRadiansToDegrees;
        camera->HorizontalFOV = horizontal;
        camera->VerticalFOV = vertical;
        camera->AspectRatio = horizontal / vertical;
        camera->XMax = 4.0f / d;
        camera->XMin = -camera->XMax;
        camera->YMax = 3.0f / d;
        camera->YMin = -camera->YMax;
        camera->ZNear = 1.0f;
        camera->ZFar = 100.0f;
        camera->Active = true;

        auto* lightPlace = kit.Add<j4Transform>("directionalLight1");
        lightPlace->Translate = {4.0f, -3.0f, 5.0f};
        auto* light = kit.Add<j4Light>("directionalLightShape1", lightPlace);
        light->LightType = LightDirectional;
        light->Color = {1, 1, 1, 1};
        light->Intensity = 1.0f;
        light->On = true;
        scene->RebuildLists();
    }
    return WriteSceneFile(sink, file, *scene);
}

bool WriteProgress(DataSink& sink)
{
    const char* file = "Interface\\MO_GUI#026.GRF";
    using L = LoadingScreenLayout;
    Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    {
        GraphKit kit(*graph);
        struct Bar {
            const char* transform;
            const char* shape;
            L::Rect rect;
            L::Colour empty, full;
        };
        const Bar bars[] = {
            {"PROGRESS_BAR1", "PROGRESS_BAR1Shape", L::kBar1, L::kBarEmpty, L::kBarFull},
            {"PROGRESS_BAR2", "PROGRESS_BARShape2", L::kBar2, L::kBarEmpty, L::kRunnerColour},
            {"PROGRESS_BAR3", "PROGRESS_BARShape3", L::kBar3, L::kBarEmpty, L::kRunnerColour},
        };
        for (const Bar& bar : bars) {
            const std::string name(bar.transform);
            auto* place = kit.Add<j4Transform>(bar.transform);
            j4Texture* texture = kit.Texture((name + "_texture").c_str(), L::kBarTextureWidth,
                                             L::kBarTextureHeight, BarTexels(bar.empty, bar.full));
            texture->WrapU = true;
            texture->WrapV = true;
            texture->UseOffsetScale = true;
            j4Shader* shader = kit.UnlitShader((name + "_shader").c_str(), texture);
            // The bar shows u from 0.5 at its left end to 0 at its right:
            // the empty half at offset 0; as the offset grows the full half
            // comes in from the left.
            kit.Quad(bar.shape, place, bar.rect.x0, bar.rect.y0, bar.rect.x1, bar.rect.y1, 0.0f, {0.5f, 0.0f},
                     {0.0f, 1.0f}, shader);
        }
        auto* caption = kit.Add<j4Transform>("LOADING_TEXT");
        j4Texture* texture = kit.Texture("LOADING_TEXT_texture", L::kCaptionTextureWidth,
                                         L::kCaptionTextureHeight,
                                         CaptionTexels(L::kCaptionTextureWidth, L::kCaptionTextureHeight));
        j4Shader* shader = kit.UnlitShader("LOADING_TEXT_shader", texture);
        kit.Quad("LOADING_TEXTShape", caption, L::kCaption.x0, L::kCaption.y0, L::kCaption.x1, L::kCaption.y1,
                 0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}, shader);
        graph->RebuildLists();
    }
    const std::string path = sink.Prepare(file);
    // SaveGraph adds to an archive that exists: a run over old data rewrites.
    std::error_code error;
    std::filesystem::remove(path, error);
    const bool ok = !path.empty() && SaveGraph(*graph, path);
    graph->Clear();
    return ok || sink.Fail(file, "cannot write the graph archive");
}

}  // namespace

bool BuildLoadingScreens(DataSink& sink)
{
    return WriteRoot(sink) && WriteProgress(sink);
}

}  // namespace gamedata
