// "Interface\MO_GUI#027.GRF": the corrida's overlay, a flat scene in front
// of an orthographic camera with the tercio notice ("AVISO_TERCIOS") and the
// bull's information window: its ground, its head and two text lines (the
// "WND_" nodes). Each shape shows a texture of its own that the corrida
// writes its pictures into.
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

std::vector<std::uint8_t> Ground(int w, int h, std::uint8_t alpha)
{
    std::vector<std::uint8_t> bgra;
    bgra.reserve(static_cast<std::size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        bgra.insert(bgra.end(), {20, 20, 30, alpha});
    }
    return bgra;
}

}  // namespace

bool BuildCorridaOverlay(DataSink& sink)
{
    const char* file = "Interface\\MO_GUI#027.GRF";
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    scene->ActiveCameraName.Assign("GUI027_CameraShape");
    {
        GraphKit kit(*scene);
        kit.OverlayCamera("GUI027_Camera", "GUI027_CameraShape");

        // One textured panel under its own transform; hidden until shown.
        auto panel = [&](const char* holder, const char* shape, float x, float y, float w, float h, int tw, int th,
                         std::uint8_t alpha) {
            auto* node = kit.Transform(holder, nullptr, {x, y, 0});
            node->Visible = 0;
            kit.Picture(shape, node, {-w / 2, -h / 2}, {w / 2, h / 2}, {0, 0}, {1, 1}, tw, th, Ground(tw, th, alpha));
        };
        panel("AVISO_TERCIOS", "AVISO_TERCIOSShape", 0.0f, 0.9f, 2.4f, 0.6f, 256, 64, 0);
        panel("WND_BASE", "WND_BASEShape", 1.4f, -0.6f, 1.6f, 1.0f, 128, 128, 160);
        panel("WND_HEAD", "WND_HEADShape", 1.4f, -0.25f, 1.5f, 0.3f, 256, 64, 0);
        panel("WND_LINE1", "WND_LINEShape1", 1.4f, -0.6f, 1.5f, 0.25f, 256, 64, 0);
        panel("WND_LINE2", "WND_LINEShape2", 1.4f, -0.9f, 1.5f, 0.25f, 256, 64, 0);
        scene->RebuildLists();
    }
    return SaveGraphFile(sink, file, *scene);
}

}  // namespace gamedata
