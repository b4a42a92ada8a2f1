// "BullRings\": the 22 ring graphs, each read as the group "BULLRING" of the
// game scene, and "BitMaps\SandCircles.GRF" (built by its own function).
// A ring holds the stands with their people, the president's box and the
// band, the sand, the barrier with its collision copies, five burladeros and
// their marks, the gates with the gatekeeper and their clips, the camera
// places, the origins of the actors, the picador's way out and the clip the
// ceremonies play. The rings differ in colour, in size and in category.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/CorridaLayout.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

bool BuildSandCircles(DataSink& sink);

namespace {

using namespace corrida;

constexpr float kHalfPi = 1.5707963f;
constexpr float kPi = 3.14159265f;

struct Colour {
    std::uint8_t r, g, b;
};

std::vector<std::uint8_t> Flat(int width, int height, Colour c, int shadeRows = 0)
{
    std::vector<std::uint8_t> bgra;
    bgra.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        const int shade = y < shadeRows ? 30 : 0;
        for (int x = 0; x < width; ++x) {
            bgra.push_back(static_cast<std::uint8_t>(std::max(0, c.b - shade)));
            bgra.push_back(static_cast<std::uint8_t>(std::max(0, c.g - shade)));
            bgra.push_back(static_cast<std::uint8_t>(std::max(0, c.r - shade)));
            bgra.push_back(255);
        }
    }
    return bgra;
}

std::uint32_t Attribute(j4Base& node, const char* name, std::uint32_t fallback)
{
    const std::int32_t index = node.FindAttribute(name);
    return index >= 0 ? static_cast<std::uint32_t>(index) : fallback;
}

// Builds one ring graph.
class RingBuilder {
public:
    RingBuilder(j4Graph& graph, int index) : kit_(graph), index_(index) {}

    void Build();

private:
    j4Transform* Place(const char* name, j4HierarchyBase* parent, Vector3D at, Vector3D rotate = {0, 0, 0})
    {
        auto* node = kit_.Add<j4Transform>(name, parent);
        node->Translate = at;
        node->Rotate = rotate;
        return node;
    }
    j4Shader* Shader(const std::string& name, Colour colour, int shadeRows = 2)
    {
        j4Texture* texture = kit_.Texture((name + "_tex").c_str(), 8, 8, Flat(8, 8, colour, shadeRows));
        return kit_.UnlitShader((name + "_sh").c_str(), texture);
    }
    // A burladero's texture, read bottom row first up the quad: a dark
    // foot, red boards, a white band along the top.
    j4Shader* BurladeroShader(const std::string& name)
    {
        std::vector<std::uint8_t> bgra;
        for (int y = 0; y < 8; ++y) {
            const Colour c = y == 0 ? Colour{90, 30, 25} : y >= 6 ? Colour{235, 228, 205} : Colour{175, 35, 30};
            for (int x = 0; x < 8; ++x) {
                bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
            }
        }
        return kit_.UnlitShader((name + "_sh").c_str(), kit_.Texture((name + "_tex").c_str(), 8, 8, bgra));
    }
    // The shelters' marks on the sand, white under their yellow vertex colour.
    j4Shader* MarkShader()
    {
        if (mark_ == nullptr) {
            mark_ = Shader("Burladero_Marca", {255, 255, 255}, 0);
        }
        return mark_;
    }
    // A box-like panel: an upright quad of width w and height h.
    j4Mesh* Panel(const std::string& name, j4HierarchyBase* parent, float w, float h, Colour colour)
    {
        return kit_.Quad(name.c_str(), parent, -w / 2, 0, w / 2, h, 0, {0, 0}, {1, 1}, Shader(name, colour));
    }
    // A closed wall of kWallPanels panels round the ring's centre, facing it.
    j4Mesh* BullWall(const std::string& name, j4HierarchyBase* parent, float r, float h, Colour colour)
    {
        constexpr std::uint32_t kWallPanels = 32;
        auto* mesh = kit_.Add<j4Mesh>(name.c_str(), parent);
        mesh->Allocate(kWallPanels * 2, 1);
        std::vector<Vector3D> points;
        for (std::uint32_t i = 0; i < kWallPanels; ++i) {
            const float a = 2 * kPi * (static_cast<float>(i) + 0.5f) / kWallPanels;  // no edge on an axis
            points.push_back({r * std::cos(a), 0.0f, r * std::sin(a)});
            points.push_back({r * std::cos(a), h, r * std::sin(a)});
        }
        mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
        for (std::uint32_t i = 0; i < kWallPanels * 2; ++i) {
            const Vector3D& p = points[i];
            mesh->Normals[i] = {-p.x / r, 0.0f, -p.z / r};
            mesh->Colors[i] = {1, 1, 1, 1};
        }
        mesh->ComputeBounds();
        std::vector<std::uint32_t> triangles;
        for (std::uint32_t i = 0; i < kWallPanels; ++i) {
            const std::uint32_t a = 2 * i, b = 2 * i + 1, c = (2 * i + 2) % (2 * kWallPanels),
                                d = (2 * i + 3) % (2 * kWallPanels);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(static_cast<std::int32_t>(triangles.size()), 0);
        mesh->SetIndexList(triangles.data(), 0, static_cast<std::int32_t>(triangles.size()));
        mesh->Shaders[0].Assign(Shader(name, colour));
        return mesh;
    }
    // A manager driving attribute of target by clips {name, from, to}, each
    // kGateClipSeconds long.
    struct ClipRow {
        const char* name;
        float from;
        float to;
    };
    void Manager(const char* name, j4Transform* target, const char* attribute, std::uint32_t fallback,
                 const std::vector<ClipRow>& clips, float seconds);

    GraphKit kit_;
    int index_;
    j4Shader* mark_ = nullptr;
};

void RingBuilder::Manager(const char* name, j4Transform* target, const char* attribute, std::uint32_t fallback,
                          const std::vector<ClipRow>& clips, float seconds)
{
    auto* manager = kit_.AddLoose<j4AnimationManager>(name);
    manager->NumberClips = static_cast<std::int32_t>(clips.size());
    manager->NumberOutputs = 1;
    manager->ResetArrays();
    manager->ConnectedNodeIDs[0] = target->NodeID;
    manager->Clips->ConnectedAttrArray[0] = Attribute(*target, attribute, fallback);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const ClipRow& row = clips[i];
        j4AnimationCurve* curve = kit_.LinearCurve(std::string(row.name) + "_crv", {0.0f, seconds}, {row.from, row.to});
        manager->Clips->ClipArray[i].Assign(kit_.Clip(row.name, seconds, false, {&curve, 1}));
    }
}

void RingBuilder::Build()
{
    // Sizes and colours vary from ring to ring.
    const float radius = kSandHalfSize - 2.0f + static_cast<float>(index_ % 4);
    const Colour barrier{150, 40, 30};

    // The sand: a flat quad on the ground.
    auto* sand = Place("Sand", nullptr, {0, 0, 0}, {-kHalfPi, 0, 0});
    kit_.Quad("SandShape", sand, -kSandHalfSize, -kSandHalfSize, kSandHalfSize, kSandHalfSize, 0, {0, 0}, {1, 1},
              Shader("Sand", {196, 150, 96}, 0));

    // The stands: the people on four textures of ten columns each, one
    // texture to each quarter of the stand (each quarter an index list with
    // its own shader), so that every picture the audience uploads shows.
    auto* stands = Place("People_1", nullptr, {0, 2.5f, -radius - 4.0f});
    {
        auto* people = kit_.Add<j4Mesh>("People_1Shape", stands);
        people->Allocate(16, 1);
        Vector3D corners[16];
        Vector2D uvs[16];
        for (int t = 0; t < 4; ++t) {
            const float x0 = -radius + radius * 0.5f * static_cast<float>(t);
            const float x1 = x0 + radius * 0.5f;
            const Vector3D quad[4] = {{x0, 0, 0}, {x1, 0, 0}, {x0, 4.0f, 0}, {x1, 4.0f, 0}};
            const Vector2D quadUvs[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            for (int v = 0; v < 4; ++v) {
                corners[4 * t + v] = quad[v];
                uvs[4 * t + v] = quadUvs[v];
            }
        }
        people->SetVertexPositions(corners, 16);
        people->SetTextureCoords(uvs, 0, 16);
        for (int v = 0; v < 16; ++v) {
            people->Normals[v] = {0, 0, 1};
            people->Colors[v] = {1, 1, 1, 1};
        }
        people->ComputeBounds();
        people->SetIndexListCount(4);
        for (int t = 0; t < 4; ++t) {
            const Colour stone{static_cast<std::uint8_t>(140 + 5 * t), 130, 110};
            char name[32];
            std::snprintf(name, sizeof name, "People_tex%d", t);
            j4Texture* texture = kit_.Texture(name, kPeopleTextureWidth, kPeopleTextureHeight,
                                              Flat(kPeopleTextureWidth, kPeopleTextureHeight, stone));
            std::snprintf(name, sizeof name, t == 0 ? "People_sh" : "People_sh%d", t);
            auto* shader = kit_.AddLoose<j4Shader>(name);
            shader->RefractionIndex = 0.0f;
            shader->Color = {1, 1, 1, 1};
            shader->TextureMaps[j4Shader::BaseMap].Texture.Assign(texture);
            const std::uint32_t first = static_cast<std::uint32_t>(4 * t);
            const std::uint32_t triangles[6] = {first, first + 1, first + 2, first + 2, first + 1, first + 3};
            people->AllocateIndexList(6, t);
            people->SetIndexList(triangles, t, 6);
            people->Shaders[static_cast<std::size_t>(t)].Assign(shader);
        }
    }

    auto* box = Place("Presidente", nullptr, {6.0f, 5.0f, -radius - 3.5f});
    kit_.Quad("PresidenteShape", box, -1, 0, 1, 2, 0, {0, 0}, {1, 1}, Shader("Presidente", {200, 190, 160}, 0));
    auto* band = Place("Orchestra", nullptr, {-6.0f, 5.0f, -radius - 3.5f});
    kit_.Quad("OrchestraShape", band, -1.5f, 0, 1.5f, 2, 0, {0, 0}, {1, 1}, Shader("Orchestra", {120, 30, 30}, 0));

    // The stands' shadow volume: the space their shade fills, from the
    // stands over the barrier onto the sand beside it. The shadow pass
    // counts it into the stencil (its front faces up, its back faces down),
    // so it is closed, and it is never drawn as it stands: hidden.
    auto* volume = Place("Volume_Shadow", nullptr, {0, 0, -radius - 1.0f});
    volume->Visible = 0;
    kit_.Box("Volume_ShadowShape", volume, {0, 3.0f, 0}, {radius, 3.5f, 3.0f}, Shader("Volume_ShadowShape", {40, 40, 40}));

    // The category marks of the bigger rings.
    if (index_ % 3 != 0) {
        char name[32];
        // Some rings carry two marks: the first of 1, 2, 3 counts.
        std::snprintf(name, sizeof name, "Category_%d", index_ % 3);
        Place(name, nullptr, {0, 0, 0});
        if (index_ % 3 == 2) {
            Place("Category_3", nullptr, {0, 0, 0});
        }
    }

    Place("Torero_Origen", nullptr, {0, 0, 4.0f});
    Place("Bull_Origen", nullptr, {0, 0, -radius + 2.0f}, {0, 3.1415927f, 0});
    // The picador's way out of the horses' gate and to his place.
    // A graph file hands a node its children newest link first, so they are
    // made last to first: loaded, child 0 is the way out of the gate (its
    // first mark his home), child 1 the way to his place.
    auto* exit = Place("Salida_Picador", nullptr, {radius - 1.0f, 0, 0});
    auto* to = Place("Salida_Picador_Sitio", exit, {0, 0, 0});
    auto* out = Place("Salida_Picador_Puerta", exit, {0, 0, 0});
    for (int i = 2; i >= 0; --i) {
        char name[48];
        std::snprintf(name, sizeof name, "Salida_Picador_Puerta_%d", i + 1);
        Place(name, out, {static_cast<float>(-2 * i), 0, 0});
        std::snprintf(name, sizeof name, "Salida_Picador_Sitio_%d", i + 1);
        Place(name, to, {static_cast<float>(-4 - 2 * i), 0, static_cast<float>(2 * i)});
    }

    // The television cameras stand high in the stands over the ring's four
    // corners. The fight camera moves to the nearest one whenever the torero
    // is close to the barrier, and from there it must still see him and the
    // bull charging him from the middle: so they stand far enough out and
    // high enough that a torero right under one, against the barrier, and a
    // bull in the middle of the ring are both in its view.
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Camera_Tv%d", n);
        const float a = (static_cast<float>(n) - 0.5f) * kHalfPi;
        const float out = (radius + 8.0f) * 1.4142136f;
        Place(name, nullptr, {out * std::cos(a), 14.0f, out * std::sin(a)});
    }
    Place("Camera_Orchestra_Pos", nullptr, {-6.0f, 5.5f, -radius + 2.0f});
    Place("Camera_President_Pos", nullptr, {6.0f, 5.5f, -radius + 2.0f});
    // The first tercio opens from here with the torero at the first
    // burladero; on his side of the ring, so that the corner the fight
    // camera first goes to is the one over him.
    Place("Camera_Torero_Pos", nullptr, {6.0f, 1.8f, 10.0f});

    // The barrier, its collision copies and the burladeros in front of it.
    auto* barriers = Place("Barreras", nullptr, {0, 0, 0});
    auto* collision = Place("Barreras_Collision", nullptr, {0, 0, 0});
    auto* bullCollision = Place("Barreras_Collision_Bull", nullptr, {0, 0, 0});
    auto* burladeros = Place("Burladeros", nullptr, {0, 0, 0});
    auto* marks = Place("Burladeros_Marcas", nullptr, {0, 0, 0});
    for (int side = 0; side < 4; ++side) {
        const float a = static_cast<float>(side) * kHalfPi;
        const Vector3D at{radius * std::sin(a), 0, radius * std::cos(a)};
        char name[48];
        std::snprintf(name, sizeof name, "Barrera_%d", side + 1);
        auto* piece = Place(name, barriers, at, {0, a, 0});
        Panel(std::string(name) + "Shape", piece, 2 * radius * 0.75f, 1.4f, barrier);
        // The collision copies face the sand: segment probes from inside the
        // ring (the torero's, the shadows') meet their front side.
        std::snprintf(name, sizeof name, "Barrera_Collision_%d", side + 1);
        auto* hit = Place(name, collision, at, {0, a + kPi, 0});
        Panel(std::string(name) + "Shape", hit, 2 * radius * 0.75f, 1.4f, barrier);
    }
    // The bull's boards are one closed wall just inside the barrier: the
    // bull turns off it, and its ring-entry test (probes ahead, behind and
    // to each side from where it stands) meets it from anywhere in the ring.
    BullWall("Barreras_Collision_BullShape", bullCollision, radius * 0.97f, 1.4f, barrier);
    for (int b = 0; b < 5; ++b) {
        const float a = 0.6f + static_cast<float>(b) * 1.25f;
        const float r = radius - 1.0f;
        const Vector3D at{r * std::sin(a), 0, r * std::cos(a)};
        char name[64];
        std::snprintf(name, sizeof name, "Burladero_%d", b + 1);
        auto* shelter = Place(name, burladeros, at, {0, a, 0});
        // A red screen with a white band along its top, standing out from
        // the barrier behind it.
        kit_.Quad((std::string(name) + "Shape").c_str(), shelter, -0.9f, 0, 0.9f, 1.6f, 0, {0, 0}, {1, 1},
                  BurladeroShader(std::string(name) + "Shape"));
        std::snprintf(name, sizeof name, "Burladero_Marcas_%d", b + 1);
        auto* group = Place(name, marks, {0, 0, 0});
        const int count = b % 2 == 0 ? 3 : 2;
        for (int m = 0; m < count; ++m) {
            // The ends lie a metre to each side behind the shelter; each mark
            // faces the way in, away from the ring, as a torero walking in does
            // (the shelter is offered to one facing along an end's mark).
            const float along = count == 2 ? (m == 0 ? -1.0f : 1.0f) : static_cast<float>(m - 1);
            const Vector3D mark{at.x + along * std::cos(a) + 0.5f * std::sin(a), 0,
                                at.z - along * std::sin(a) + 0.5f * std::cos(a)};
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d", b + 1, m + 1);
            auto* node = Place(name, group, mark, {0, a, 0});
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d_Dir", b + 1, m + 1);
            // The marker: a patch on the sand, dark until the torero is
            // offered this shelter and it blinks.
            auto* marker = Place(name, node, {0, 0, 1.0f});
            marker->Visible = 0;
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d_DirShape", b + 1, m + 1);
            kit_.Box(name, marker, {0, 0.02f, 0}, {0.25f, 0.02f, 0.25f}, MarkShader(), {1.0f, 0.85f, 0.1f, 1.0f});
        }
    }

    // The picador waiting outside: a blend mesh the first tercio drives.
    {
        auto* mesh = kit_.AddLoose<j4BlendMesh>("Picador_Fuera_01");
        (void)mesh;
    }

    // The gates, the gatekeeper and their clips.
    auto* pen = Place("Toriles_Puerta", nullptr, {0, 0, -radius});
    Panel("Toriles_PuertaShape", pen, 2.0f, 2.0f, {120, 80, 40});
    auto* horses = Place("Caballos_Puerta", nullptr, {radius, 0, 0}, {0, kHalfPi, 0});
    Panel("Caballos_PuertaShape", horses, 2.5f, 2.2f, {120, 80, 40});
    auto* keeper = Place("Torilero_Main", nullptr, {1.5f, 0, -radius + 0.5f});
    Panel("Torilero_MainShape", keeper, 0.5f, 1.75f, {30, 30, 60});
    Place("Torilero_Toriles", nullptr, {1.5f, 0, -radius + 0.5f});
    Place("Torilero_Caballos", nullptr, {radius - 0.5f, 0, 1.5f}, {0, -kHalfPi, 0});
    auto* surface = Place("Torilero_Surface", nullptr, {0, 0, 0});
    Panel("Torilero_SurfaceShape", surface, 4.0f, 0.1f, {196, 150, 96});
    const float seconds = kGateClipSeconds;
    Manager("Torilero", keeper, "RotateY", 20, {{"Torilero_Abriendo", 0.0f, 1.2f}, {"Torilero_Cerrando", 1.2f, 0.0f}},
            seconds);
    Manager("Toriles", pen, "RotateY", 20, {{"Toriles_Abriendo", 0.0f, 1.5f}, {"Toriles_Cerrando", 1.5f, 0.0f}},
            seconds);
    Manager("Caballos", horses, "RotateY", 20,
            {{"Caballos_Abriendo", kHalfPi, kHalfPi + 1.5f}, {"Caballos_Cerrando", kHalfPi + 1.5f, kHalfPi}},
            seconds);

    // The ceremonies' clips move a marker across the ring.
    auto* parade = Place("Ceremonias_Marca", nullptr, {0, 0, -radius});
    Manager(kCeremonyManager, parade, "TranslateZ", 17,
            {{"Paseillo", -radius, radius},
             {"VueltaRuedo", -radius, radius},
             {"EntregaPremios", 0.0f, 1.0f},
             {"SalidaMulillas", 0.0f, -radius},
             {"SalidaHombros", 0.0f, -radius}},
            kCeremonySeconds);
    kit_.Graph().RebuildLists();
}

}  // namespace

bool BuildBullrings(DataSink& sink)
{
    const std::vector<std::string>& rings = sink.GetOptions().tables.bullRings;
    if (rings.empty()) {
        return sink.Fail("BullRings\\", "no ring table given");
    }
    int index = 0;
    for (const std::string& ring : rings) {
        const std::string file = "BullRings\\" + ring;
        Ref<j4Graph> graph(new j4Graph);
        graph->BindAttributeTable();
        {
            RingBuilder builder(*graph, index++);
            builder.Build();
        }
        if (!SaveGraphFile(sink, file, *graph)) {
            return false;
        }
    }
    return BuildSandCircles(sink);
}

}  // namespace gamedata
