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
#include "gamedata/FigureKit.h"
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

constexpr Vector4D kSilver{0.8f, 0.82f, 0.88f, 1.0f};
constexpr Vector4D kNavy{0.15f, 0.2f, 0.45f, 1.0f};
constexpr Vector4D kPink{0.98f, 0.6f, 0.72f, 1.0f};
constexpr Vector4D kBlack{0.08f, 0.07f, 0.07f, 1.0f};
constexpr Vector4D kSkin{0.9f, 0.7f, 0.55f, 1.0f};

// A peon in his suit of lights, navy and silver (the matador's is gold),
// facing +z like the torero.
void Figure(FigureKit& f, const std::string& tag, j4HierarchyBase* body)
{
    const auto name = [&](const char* part) { return std::string(part) + tag; };
    f.Blob(name("Peon_Jacket").c_str(), body, {0, 1.22f, 0}, {0.2f, 0.26f, 0.13f}, kNavy, nullptr, 8, 5);
    f.Blob(name("Peon_Hips").c_str(), body, {0, 0.93f, 0}, {0.17f, 0.13f, 0.12f}, kSilver, nullptr, 8, 4);
    for (const float side : {1.0f, -1.0f}) {
        const std::string leg = name(side > 0 ? "Peon_Leg_R" : "Peon_Leg_L");
        const float x = side * 0.095f;
        f.Limb((leg + "_Thigh").c_str(), body, {x, 0.92f, 0}, {x, 0.5f, 0.01f}, 0.08f, 0.065f, kSilver);
        f.Limb((leg + "_Stocking").c_str(), body, {x, 0.52f, 0.01f}, {x, 0.06f, 0}, 0.06f, 0.042f, kPink);
        f.Limb((leg + "_Slipper").c_str(), body, {x, 0.05f, -0.04f}, {x, 0.035f, 0.13f}, 0.045f, 0.035f, kBlack);
        const std::string arm = name(side > 0 ? "Peon_Arm_R" : "Peon_Arm_L");
        f.Limb(arm.c_str(), body, {side * 0.25f, 1.4f, 0}, {side * 0.26f, 0.85f, 0.04f}, 0.055f, 0.04f, kNavy);
    }
    f.Blob(name("Peon_Face").c_str(), body, {0, 1.67f, 0.01f}, {0.085f, 0.11f, 0.095f}, kSkin, nullptr, 8, 5);
    f.Blob(name("Peon_Hair").c_str(), body, {0, 1.71f, -0.025f}, {0.092f, 0.085f, 0.095f}, kBlack, nullptr, 8, 4);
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
            auto* body = kit.Add<j4Transform>("Torero688", peon);
            FigureKit paint(kit, "Peon_Paint" + tag);
            Figure(paint, tag, body);
            Part(kit, "Esclavina", tag, body, {0, 1.3f, 0.15f}, 0.6f, 0.25f, 200, 60, 120);
            auto* hat = kit.Add<j4Transform>("Montera1", body);
            hat->Translate = {0, 1.75f, 0};
            paint.Blob(("MonteraShape" + tag).c_str(), hat, {0, 0, 0}, {0.12f, 0.05f, 0.1f}, kBlack, nullptr, 8, 4);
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
