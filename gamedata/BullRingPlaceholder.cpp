// "BullRings\MO_PRI_BARCELONA.GRF": a placeholder bullring until the real
// rings are built: a disc of sand 40 m across ringed by a red wooden barrier
// 1.4 m high, lit by the camera rig's floodlight.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

// Generates a ring's geometry and textures from a few constants and writes them as a graph
// archive; separately, it writes a fixed help page. Flat paints the pixels, GraphKit turns them
// into textures and unlit shaders, and the disc and the boards are drawn with those. Disc and
// barrier share kSides and kRadius, so changing either constant reshapes both together. The
// scene's lists are rebuilt once the last node is in; then the graph is written, and only
// afterwards cleared.
constexpr int kSides = 32;
constexpr float kRadius = 20.0f;
constexpr float kBarrierHeight = 1.4f;
constexpr float kTwoPi = 6.283185307f;

// Returns size * size opaque texels, row by row, in B, G, R, A byte order. A stripe of 0 or less
// gives a plain colour, and that test comes first so the modulo never divides by zero. With size
// 8, a stripe of 4 darkens rows 0 and 4, a stripe of 3 rows 0, 3 and 6.
std::vector<std::uint8_t> Flat(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b, int stripe)
{
    std::vector<std::uint8_t> bgra;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // A darker row every `stripe` texels gives the eye a grain.
            const bool dark = stripe > 0 && (y % stripe) == 0;
            // Integer percent: the sand's blue of 104 becomes 104 * 80 / 100 = 83 in a dark row.
            const int shade = dark ? 80 : 100;
            bgra.push_back(static_cast<std::uint8_t>(b * shade / 100));
            bgra.push_back(static_cast<std::uint8_t>(g * shade / 100));
            bgra.push_back(static_cast<std::uint8_t>(r * shade / 100));
            bgra.push_back(255);
        }
    }
    return bgra;
}

// A fan of kSides triangles in the ground plane (y = 0), facing up.
void Disc(GraphKit& kit, const char* name, j4Shader* shader)
{
    auto* disc = kit.Add<j4Mesh>(name);
    // The centre is vertex 0 and the rim follows at 1 to kSides; the triangles below count on this
    // order.
    const int count = kSides + 1;
    disc->Allocate(count, 1);
    std::vector<Vector3D> points(count);
    std::vector<Vector2D> uvs(count);
    points[0] = {0, 0, 0};
    uvs[0] = {0.5f, 0.5f};
    for (int i = 0; i < kSides; ++i) {
        const float a = kTwoPi * i / kSides;
        points[i + 1] = {kRadius * std::cos(a), 0, kRadius * std::sin(a)};
        // Maps the disc onto the circle inscribed in the texture: the rim point (20, 0, 0) gets
        // (1, 0.5).
        uvs[i + 1] = {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)};
    }
    disc->SetVertexPositions(points.data(), count);
    disc->SetTextureCoords(uvs.data(), 0, count);
    for (int i = 0; i < count; ++i) {
        disc->Normals[i] = {0, 1, 0};
        disc->Colors[i] = {1, 1, 1, 1};
    }
    disc->ComputeBounds();
    disc->SetIndexListCount(1);
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i < kSides; ++i) {
        // Centre, next rim point, this one: that order turns the face towards +y, matching the
        // normals. The modulo closes the fan, so i = 31 gives {0, 1, 32} instead of reaching for
        // vertex 33.
        triangles.insert(triangles.end(), {0u, std::uint32_t(1 + (i + 1) % kSides), std::uint32_t(1 + i)});
    }
    disc->AllocateIndexList(static_cast<int>(triangles.size()), 0);
    disc->SetIndexList(triangles.data(), 0, static_cast<int>(triangles.size()));
    disc->Shaders[0].Assign(shader);
}

}  // namespace

bool BuildBullRingPlaceholder(DataSink& sink)
{
    const char* file = "BullRings\\MO_PRI_BARCELONA.GRF";
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    {
        GraphKit kit(*scene);
        j4Shader* sand = kit.UnlitShader("SandShader", kit.Texture("SandTexture", 8, 8, Flat(8, 214, 170, 104, 4)));
        j4Shader* wood = kit.UnlitShader("BarrierShader", kit.Texture("BarrierTexture", 8, 8, Flat(8, 150, 28, 24, 3)));
        Disc(kit, "ARENAShape", sand);
        // Each board of the barrier faces the centre.
        const float half = kRadius * std::tan(kTwoPi / kSides / 2.0f);
        for (int i = 0; i < kSides; ++i) {
            // The half step centres each board on a side of the disc. With half = 20 * tan(pi /
            // 32), about 1.97 m, the ends of neighbouring boards just meet.
            const float a = kTwoPi * (i + 0.5f) / kSides;
            char name[32];
            std::snprintf(name, sizeof name, "BARRERA%02d", i);
            auto* board = kit.Add<j4Transform>(name);
            board->Translate = {kRadius * std::sin(a), 0.0f, kRadius * std::cos(a)};
            // Turned by a alone, local +z would point away from the centre; the extra half turn
            // points it inward.
            board->Rotate = {0.0f, a + kTwoPi / 2.0f, 0.0f};
            std::snprintf(name, sizeof name, "BARRERA%02dShape", i);
            kit.Quad(name, board, -half, 0.0f, half, kBarrierHeight, 0.0f, {0, 0}, {1, 1}, wood);
        }
        scene->RebuildLists();
    }
    const std::string path = sink.Prepare(file);
    // An empty path skips the write, so either failure ends in the Fail call below.
    const bool ok = !path.empty() && WriteSceneArchive(*scene, path);
    scene->Clear();
    return ok || sink.Fail(file, "cannot write the graph archive");
}

// The page is literal text, not derived from the key settings, so a changed default key must be
// edited here too.
bool BuildHelp(DataSink& sink)
{
    static constexpr const char* kPage =
        "<!DOCTYPE html>\n"
        "<html><head><meta charset=\"utf-8\"><title>Keys</title></head><body>\n"
        "<h1>Keys</h1>\n"
        "<h2>Menus</h2>\n"
        "<ul><li>Return: start a corrida, or go back to it from the in-game menu</li>\n"
        "<li>Escape: leave the corrida; on the main menu, quit</li></ul>\n"
        "<h2>The torero (default keys, changed in RIREZI.CFG)</h2>\n"
        "<table>\n"
        "<tr><td>Home</td><td>walk forward</td></tr>\n"
        "<tr><td>End</td><td>walk backward</td></tr>\n"
        "<tr><td>Delete</td><td>turn left</td></tr>\n"
        "<tr><td>Page Down</td><td>turn right</td></tr>\n"
        "<tr><td>Insert</td><td>side step left</td></tr>\n"
        "<tr><td>Page Up</td><td>side step right</td></tr>\n"
        "<tr><td>Left Alt</td><td>run, held with a walking key</td></tr>\n"
        "<tr><td>S</td><td>jump</td></tr>\n"
        "<tr><td>A</td><td>move the head</td></tr>\n"
        "<tr><td>Space</td><td>cite</td></tr>\n"
        "<tr><td>X</td><td>change</td></tr>\n"
        "<tr><td>D</td><td>pase</td></tr>\n"
        "<tr><td>W</td><td>align</td></tr>\n"
        "</table>\n"
        "</body></html>\n";
    return sink.WriteText("Help\\index.html", kPage);
}

}  // namespace gamedata
