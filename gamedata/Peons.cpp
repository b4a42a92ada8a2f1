// "Toreros\MO_Peon_01.GRF" to "_03": the torero's three peons of the opening
// parade, each a figure under its "Peon_" root with its body
// ("Torero688"), cape collar ("Esclavina") and hat ("Montera1").
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

j4Transform* Part(GraphKit& kit, const char* name, const std::string& tag, j4HierarchyBase* parent, Vector3D at,
                  float w, float h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    auto* node = kit.Add<j4Transform>(name, parent);
    node->Translate = at;
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < 16; ++i) {
        bgra.insert(bgra.end(), {b, g, r, 255});
    }
    // Texture and shader names carry the peon's tag: the three graphs share
    // one scene, and the engine's texture folder is keyed by name.
    const std::string base = std::string(name) + tag;
    j4Texture* texture = kit.Texture((base + "_tex").c_str(), 4, 4, bgra);
    kit.Quad((base + "Shape").c_str(), node, -w / 2, 0, w / 2, h, 0, {0, 0}, {1, 1},
             kit.UnlitShader((base + "_sh").c_str(), texture));
    return node;
}

}  // namespace

bool BuildPeons(DataSink& sink)
{
    for (int n = 1; n <= 3; ++n) {
        char file[64];
        std::snprintf(file, sizeof file, "Toreros\\MO_Peon_%02d.GRF", n);
        char root[32];
        std::snprintf(root, sizeof root, "Peon_Anim_%d", n);
        const std::string tag = "_P" + std::to_string(n);
        Ref<j4Graph> graph(new j4Graph);
        graph->BindAttributeTable();
        {
            GraphKit kit(*graph);
            char figure[32];
            std::snprintf(figure, sizeof figure, "Peon_%d", n);
            auto* peon = kit.Add<j4Transform>(figure);
            peon->Translate = {-3.0f + 1.5f * static_cast<float>(n), 0, 8.0f};
            auto* body = Part(kit, "Torero688", tag, peon, {0, 0, 0}, 0.5f, 1.7f, 150, 120, 40);
            Part(kit, "Esclavina", tag, body, {0, 1.3f, 0.05f}, 0.6f, 0.25f, 200, 60, 120);
            Part(kit, "Montera1", tag, body, {0, 1.7f, 0}, 0.3f, 0.15f, 20, 20, 20);
            // The peon's animation manager, which the corrida points at the
            // peon's clip folder.
            kit.AddLoose<j4AnimationManager>(root);
            graph->RebuildLists();
        }
        if (!SaveGraphFile(sink, file, *graph)) {
            return false;
        }
    }
    return true;
}

}  // namespace gamedata
