// "Interface\MO_LittleUI.GRF": the in-fight display, a small scene of flat
// textured shapes seen by an orthographic camera: the life, tercio, trophy
// and power bars (each texture's left half empty, right half full, so the
// texture's U offset shows the value), the bull's name and weight, the pase
// icon and name and the player's name (textures the display writes into,
// sized for the longest texts; see LittleUILayout.h).
#include <vector>

#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/CorridaLayout.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/LittleUILayout.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

std::vector<std::uint8_t> Bar(Rgb full)
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Rgb c = x < 16 ? Rgb{40, 40, 40} : full;
            bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
        }
    }
    return bgra;
}

std::vector<std::uint8_t> Clear(int w, int h)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 0);
}

}  // namespace

bool BuildLittleUI(DataSink& sink)
{
    const char* file = "Interface\\MO_LittleUI.GRF";
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->ActiveCameraName.Assign("LittleUI_CameraShape");
    {
        GraphKit kit(*scene);
        kit.OverlayCamera("LittleUI_Camera", "LittleUI_CameraShape");

        // The bar spans half the texture (scale 0.5), read from right to
        // left, so an offset of p / 100 slides p of its length from the
        // empty half into the full one, filling it from the left; 0 and 100
        // no longer land on the same half of a repeating texture.
        auto bar = [&](const char* holder, const char* shape, float y, Rgb colour) {
            auto* node = kit.Transform(holder, nullptr, {-2.5f, y, 0});
            j4Texture* texture = kit.Picture(shape, node, {0, 0}, {1.5f, 0.1f}, {1, 0}, {0, 1}, 32, 4, Bar(colour));
            texture->WrapU = true;
            texture->UseOffsetScale = true;
            texture->UVScale = {0.5f, 1.0f};
        };
        auto text = [&](const littleui::TextShape& t) {
            auto* node = kit.Transform(t.holder, nullptr, {t.x, t.y, 0});
            const float across = t.shownHeight * static_cast<float>(t.width) / static_cast<float>(t.height);
            kit.Picture(t.shape, node, {0, 0}, {across, t.shownHeight}, {0, 0}, {1, 1}, t.width, t.height,
                        Clear(t.width, t.height));
        };
        bar("LIFETORERO", "LIFETOREROShape", 1.8f, {200, 30, 30});
        bar("TERCIO1", "TERCIOShape1", 1.6f, {220, 200, 60});
        bar("TERCIO2", "TERCIOShape2", 1.6f, {220, 200, 60});
        bar("TERCIO3", "TERCIOShape3", 1.6f, {220, 200, 60});
        bar("HEAR_R", "HEAR_RShape", 1.4f, {230, 230, 230});
        bar("HEAR_L", "HEAR_LShape", 1.3f, {230, 230, 230});
        bar("TAIL", "TAILShape", 1.2f, {230, 230, 230});
        bar("POWER", "POWERShape", -1.6f, {60, 160, 230});
        text(littleui::kBullName);
        text(littleui::kBullWeight);
        {
            auto* node = kit.Transform("ICONPASE", nullptr, {-0.5f, -1.45f, 0});
            const int side = corrida::kIconSize;
            kit.Picture("ICONPASEShape", node, {0, 0}, {0.15f, 0.15f}, {0, 0}, {1, 1}, side, side, Clear(side, side));
        }
        text(littleui::kPaseName);
        text(littleui::kPlayerName);
        scene->RebuildLists();
    }
    return SaveGraphFile(sink, file, *scene);
}

}  // namespace gamedata
