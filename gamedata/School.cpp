// The school family: the training cart, the pase banners, the pupil's and
// teacher's body textures and the overlay of banner, score meter and
// curtain. Shapes are boxes and flat quads; the cart's clips move the lad,
// the wheel and the horns on real curves.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "gamedata/SchoolGraph.h"

namespace gamedata {

namespace {

using BL = SchoolBannerLayout;
using Colour = std::array<std::uint8_t, 4>;

constexpr float kPi = 3.14159265f;
constexpr float kRadiansToDegrees = 180.0f / kPi;

// The same box as triangle strips, the way the collision shapes are
// stored: the four sides in one strip of ten vertices, the top and the
// bottom in one of four each (the list holds (first, count) pairs ended by
// a count of 0).
j4Mesh* StripBox(GraphKit& kit, const char* name, j4HierarchyBase* parent, Vector3D centre, Vector3D half)
{
    auto* mesh = kit.Add<j4Mesh>(name, parent);
    mesh->PrimitiveType = PrimitiveTriangleStrip;
    const float x0 = centre.x - half.x, x1 = centre.x + half.x;
    const float y0 = centre.y - half.y, y1 = centre.y + half.y;
    const float z0 = centre.z - half.z, z1 = centre.z + half.z;
    const Vector3D ring[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    std::vector<Vector3D> points;
    // The fifth pass repeats corner 0 to close the strip, giving points 0 to 9 in pairs of bottom
    // and top.
    for (int k = 0; k <= 4; ++k) {
        const Vector3D& c = ring[k % 4];
        points.push_back({c.x, y0, c.z});
        points.push_back({c.x, y1, c.z});
    }
    // The caps get points of their own, top 10 to 13 and bottom 14 to 17, in the zigzag order a
    // strip needs.
    for (float y : {y1, y0}) {
        points.insert(points.end(), {{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}});
    }
    mesh->Allocate(static_cast<std::int32_t>(points.size()), 1);
    mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        mesh->Colors[i] = {1, 1, 1, 1};
    }
    mesh->ComputeBounds();
    mesh->SetIndexListCount(1);
    // Strips of 10, 4 and 4 points make 8 + 2 + 2 = 12 triangles. The offsets are fixed numbers,
    // so a change to the points above needs a change here.
    const std::uint32_t strips[8] = {0, 10, 10, 4, 14, 4, 0, 0};
    mesh->AllocateIndexList(8, 0);
    mesh->SetIndexList(strips, 0, 8);
    return mesh;
}

std::vector<std::uint8_t> FlatBgra(int width, int height, Colour rgba)
{
    std::vector<std::uint8_t> bgra;
    bgra.reserve(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        // Blue and red change places to suit GraphKit::Texture: {196, 150, 96, 255} is stored as
        // 96, 150, 196, 255.
        bgra.insert(bgra.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});
    }
    return bgra;
}

FrameImage Flat(int width, int height, Colour rgba)
{
    FrameImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i) {
        // Channels stay in red, green, blue, alpha order for the image entries; bytes from
        // FlatBgra here would swap red and blue.
        image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    }
    return image;
}

j4Shader* Shader(GraphKit& kit, const char* name, j4Texture* texture, bool blended)
{
    j4Shader* shader = kit.UnlitShader(name, texture);
    shader->HasTransparency = blended;
    return shader;
}

// One clip's motion: the lad's bob and turn, the wheel's roll and the
// horns' pitch (positive lowers them), each from its start value to its end.
struct CartClip {
    const char* name;
    float length;
    float ladBob;      // height of the lad's step, 0: standing
    float ladTurn;     // the lad's lean into a turn
    // The clips loop, so a whole number brings the wheel back to the pose it started from; a part
    // turn would jump.
    float wheelTurns;  // wheel revolutions over the clip
    float hornsFrom, hornsTo;
};

// Radians about x: 0.35 is about 20 degrees down, and -0.25 below about 14 degrees up. Abajo ends
// at kHornsDown and Arriba starts there, so the horns do not jump when one follows the other.
constexpr float kHornsDown = 0.35f;
constexpr float kHornsUp = -0.25f;

// Row i fills slot i of the manager's ClipArray, so moving a row renumbers the clips.
constexpr CartClip kCartClips[] = {
    {"Neutro", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"Giro_Izq", 0.8f, 0.04f, 0.25f, 0.0f, 0.0f, 0.0f},
    {"Giro_Der", 0.8f, 0.04f, -0.25f, 0.0f, 0.0f, 0.0f},
    {"Medio", 0.6f, 0.06f, 0.0f, 1.0f, 0.0f, 0.0f},
    {"Abajo", 0.5f, 0.06f, 0.0f, 1.0f, 0.0f, kHornsDown},
    {"Arriba", 0.5f, 0.06f, 0.0f, 1.0f, kHornsDown, kHornsUp},
};

void CartManager(GraphKit& kit, j4Transform* lad, j4Transform* wheel, j4Transform* head)
{
    // These are outputs 0 to 3. The curves array below must keep the same order, since curve and
    // output are paired by position.
    auto* manager = kit.ClipManager("Carreton_Anim", std::size(kCartClips),
                                    {{lad, "TranslateY"}, {lad, "RotateY"}, {wheel, "RotateX"}, {head, "RotateX"}});
    for (std::size_t i = 0; i < std::size(kCartClips); ++i) {
        const CartClip& c = kCartClips[i];
        const std::string base = std::string(c.name) + "_";
        const float l = c.length;
        // For Medio (0.6 long, bob 0.06) the LadStep keys fall at 0, 0.15, 0.3, 0.45 and 0.6: two
        // steps in a clip. Its inner keys have equal neighbours and so slope 0, which rounds the
        // tops. The wheel runs from 0 to 2 pi at one even slope.
        j4AnimationCurve* const curves[] = {
            kit.LinearCurve(base + "LadStep", {0, l / 4, l / 2, 3 * l / 4, l}, {0, c.ladBob, 0, c.ladBob, 0}),
            kit.LinearCurve(base + "LadTurn", {0, l / 2, l}, {0, c.ladTurn, 0}),
            kit.LinearCurve(base + "Wheel", {0, l}, {0, c.wheelTurns * 2 * kPi}),
            kit.LinearCurve(base + "Horns", {0, l}, {c.hornsFrom, c.hornsTo}),
        };
        manager->Clips->ClipArray[i].Assign(kit.Clip(c.name, l, true, curves));
    }
}

bool WriteCart(DataSink& sink)
{
    Ref<j4SceneGraph> scene = MakeCartGraph();
    return WriteSceneFile(sink, kCartFile, *scene);
}

bool WriteBannerPack(DataSink& sink)
{
    const std::string path = sink.Prepare(kBannerPackFile);
    if (path.empty()) {
        return false;
    }
    // The calls below add entries to the file at this path, so an earlier pack is cleared first.
    // The error_code form does not throw, and its result is not looked at.
    std::error_code error;
    std::filesystem::remove(path, error);
    if (!AddTgaEntry(path, "T_Banner_Invisible.tga", Flat(BL::kBannerWidth, BL::kBannerHeight, {0, 0, 0, 0}))) {
        return sink.Fail(kBannerPackFile, "cannot write T_Banner_Invisible.tga");
    }
    // 31 entries, 000 to 030, to match the 31 colours of BannerColour. A name takes 16 characters
    // and its terminator, within the 32 of the buffer.
    for (int banner = 0; banner <= 30; ++banner) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "T_Banner_%03d.tga", banner);
        if (!AddTgaEntry(path, entry, Flat(BL::kBannerWidth, BL::kBannerHeight, BannerColour(banner)))) {
            return sink.Fail(kBannerPackFile, std::string("cannot write ") + entry);
        }
    }
    return true;
}

bool WriteSchoolTextures(DataSink& sink)
{
    const std::string path = sink.Prepare(kSchoolTexturesFile);
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    const bool ok = AddTgaEntry(path, "t_alumno.tga", Flat(64, 64, kPupilColour)) &&
                    AddTgaEntry(path, "t_maestro.tga", Flat(64, 64, kTeacherColour));
    return ok || sink.Fail(kSchoolTexturesFile, "cannot write the body textures");
}

bool WriteSchoolBanner(DataSink& sink)
{
    Ref<j4SceneGraph> scene = MakeSchoolBannerGraph();
    // The archive has to be there before telon.tga is added to it, so a failed save ends the step.
    if (!SaveGraphFile(sink, kSchoolBannerFile, *scene)) {
        return false;
    }
    // The curtain's picture goes into the same archive.
    return AddTgaEntry(sink.Prepare(kSchoolBannerFile), "telon.tga",
                       Flat(BL::kCurtainSide, BL::kCurtainSide, BL::kCurtain)) ||
           sink.Fail(kSchoolBannerFile, "cannot write telon.tga");
}

bool WriteTentadero(DataSink& sink)
{
    Ref<j4Graph> graph = MakeTentaderoGraph();
    return SaveGraphFile(sink, kTentaderoFile, *graph);
}

// A closed wall of four upright quads facing the centre, square around it.
void Wall(GraphKit& kit, const char* name, j4HierarchyBase* parent, float half, float height, j4Shader* shader)
{
    for (int side = 0; side < 4; ++side) {
        // Sides 1 to 4 stand at +z, +x, -z and -x. A side is 2 * half wide, so neighbours meet at
        // the corners.
        const float a = static_cast<float>(side) * kPi * 0.5f;
        char piece[64];
        std::snprintf(piece, sizeof piece, "%s_%d", name, side + 1);
        auto* node = kit.Transform(piece, parent, {half * std::sin(a), 0, half * std::cos(a)});
        // Quads face +z; turned by a + pi they face the centre.
        node->Rotate = {0, a + kPi, 0};
        std::snprintf(piece, sizeof piece, "%s_%dShape", name, side + 1);
        kit.Quad(piece, node, -half, 0, half, height, 0, {0, 0}, {1, 1}, shader);
    }
}

}  // namespace

// The name in `without` leaves out one of the four position transforms made near the end; the
// other nodes are not tested against it.
Ref<j4Graph> MakeTentaderoGraph(std::string_view without)
{
    using TL = TentaderoLayout;
    Ref<j4Graph> graph(new j4Graph);
    graph->BindAttributeTable();
    // The kit is declared after the handle, so it is destroyed first on return: its counts go back
    // while the graph still stands.
    GraphKit kit(*graph);
    j4Shader* sandShader = kit.UnlitShader("Tentadero_Sand", kit.Texture("Tentadero_SandTex", 4, 4, FlatBgra(4, 4, {196, 150, 96, 255})));
    j4Shader* wallShader = kit.UnlitShader("Tentadero_Wall", kit.Texture("Tentadero_WallTex", 4, 4, FlatBgra(4, 4, {220, 210, 190, 255})));
    j4Shader* woodShader = kit.UnlitShader("Tentadero_Wood", kit.Texture("Tentadero_WoodTex", 4, 4, FlatBgra(4, 4, {150, 40, 30, 255})));

    auto* sand = kit.Transform("Sand", nullptr, {0, 0, 0});
    // A quarter turn about x lays the quad, which faces +z, flat with its face up.
    sand->Rotate = {-kPi * 0.5f, 0, 0};
    kit.Quad("SandShape", sand, -TL::kRadius, -TL::kRadius, TL::kRadius, TL::kRadius, 0, {0, 0}, {1, 1}, sandShader);

    auto* walls = kit.Transform("Barreras", nullptr, {0, 0, 0});
    Wall(kit, "Barrera", walls, TL::kRadius, 1.4f, woodShader);
    auto* barrier = kit.Transform("Barreras_Collision", nullptr, {0, 0, 0});
    Wall(kit, "Barrera_Collision", barrier, TL::kRadius, 1.4f, woodShader);
    barrier->Visible = 0;
    auto* enclosure = kit.Transform("Carcel_Personaje", nullptr, {0, 0, 0});
    Wall(kit, "Carcel", enclosure, TL::kEnclosure, 2.0f, wallShader);
    enclosure->Visible = 0;

    // Two burladeros on the -x side, each with its two end marks (a graph
    // file hands children back newest first, so they are made last first).
    auto* marks = kit.Transform("Burladeros_Marcas", nullptr, {0, 0, 0});
    for (int b = 1; b >= 0; --b) {
        const float z = b == 0 ? -4.0f : 4.0f;
        char name[48];
        std::snprintf(name, sizeof name, "Burladero_%d", b + 1);
        // Shelter 1 stands at z -4 and shelter 2 at z 4, one unit in from the -x wall. The quarter
        // turn about y makes the quad face +x, into the ring.
        auto* shelter = kit.Transform(name, walls, {-TL::kRadius + 1.0f, 0, z});
        shelter->Rotate = {0, kPi * 0.5f, 0};
        std::snprintf(name, sizeof name, "Burladero_%dShape", b + 1);
        kit.Quad(name, shelter, -0.9f, 0, 0.9f, 1.6f, 0, {0, 0}, {1, 1}, woodShader);
        std::snprintf(name, sizeof name, "Burladero_Marcas_%d", b + 1);
        auto* group = kit.Transform(name, marks, {0, 0, 0});
        for (int m = 1; m >= 0; --m) {
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d", b + 1, m + 1);
            // Half a unit further in than the shelter and 1 to either side of its middle, just
            // past its ends at 0.9. Shelter 1 has marks at z -5 and -3, shelter 2 at 3 and 5.
            auto* mark = kit.Transform(name, group, {-TL::kRadius + 1.5f, 0, z + (m == 0 ? -1.0f : 1.0f)});
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d_Dir", b + 1, m + 1);
            // The marker: a patch on the sand, dark until the torero is
            // offered this shelter and it blinks.
            auto* marker = kit.Transform(name, mark, {0, 0, 1.0f});
            marker->Visible = 0;
            std::snprintf(name, sizeof name, "Burladero_Marca_%d_%d_DirShape", b + 1, m + 1);
            // A patch 0.5 square and 0.04 high, resting on the ground. No shader is passed; the
            // yellow is held in the vertex colours.
            kit.Box(name, marker, {0, 0.02f, 0}, {0.25f, 0.02f, 0.25f}, nullptr, {1.0f, 0.85f, 0.1f, 1.0f});
        }
    }

    auto* path = kit.Transform("Camera_Script", nullptr, {0, 0, 0});
    const Vector3D stops[3] = {{-6.0f, 2.0f, -4.0f}, {-6.0f, 2.0f, 4.0f}, {-3.0f, 2.5f, -5.0f}};
    // Last first again, so that Camera_Script_1 is handed back first from a file; stops[i] goes
    // with number i + 1.
    for (int i = 2; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "Camera_Script_%d", i + 1);
        kit.Transform(name, path, stops[i]);
    }

    struct Position {
        const char* name;
        float z;
        // Radians about y. The cart is modelled with its horns towards +z, so a turn of pi points
        // them to -z.
        float turn;
    };
    for (const Position& at : {Position{"Alumno_Pos", 0.0f, 0.0f}, Position{"Carreton_Pos", TL::kCartZ, kPi},
                               Position{"Carreton_Pos_Near", TL::kNearZ, kPi}, Position{"Torero_Script", 0.0f, 0.0f}}) {
        if (without != at.name) kit.Transform(at.name, nullptr, {0, 0, at.z})->Rotate = {0, at.turn, 0};
    }
    graph->RebuildLists();
    return graph;
}

std::array<std::uint8_t, 4> BannerColour(int banner)
{
    // Anything below 0 counts as 0, and past 30 the colours start again: 31 gives the colour of 0.
    const int b = banner < 0 ? 0 : banner % 31;
    // For b from 0 to 30 red climbs from 30 to 240, green falls from 220 to 40 and blue stays
    // below 220, so the casts lose nothing. Banner 5 is (65, 190, 85). Red alone tells the 31
    // colours apart.
    return {static_cast<std::uint8_t>(30 + 7 * b), static_cast<std::uint8_t>(220 - 6 * b),
            static_cast<std::uint8_t>(60 + ((b * 37) % 160)), 255};
}

Ref<j4SceneGraph> MakeCartGraph()
{
    using CL = CartLayout;
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    GraphKit kit(*scene);
    std::vector<std::uint8_t> wood = FlatBgra(4, 4, {150, 100, 50, 255});
    j4Shader* woodShader = kit.UnlitShader("Carreton_Wood", kit.Texture("Carreton_WoodTex", 4, 4, wood));
    std::vector<std::uint8_t> linen = FlatBgra(4, 4, {230, 225, 210, 255});
    j4Shader* ladShader = kit.UnlitShader("Mozo_Shirt", kit.Texture("Mozo_ShirtTex", 4, 4, linen));
    std::vector<std::uint8_t> horn = FlatBgra(4, 4, {235, 230, 200, 255});
    j4Shader* hornShader = kit.UnlitShader("Cuernos_Horn", kit.Texture("Cuernos_HornTex", 4, 4, horn));

    auto* cart = kit.Transform("Carreton", nullptr, {0, 0, 0});
    auto* body = kit.Transform("Carrito", cart, {0, 0, 0});
    kit.Box("CarritoShape", body, {0, 0.6f, 0}, {0.3f, 0.2f, 0.5f}, woodShader);
    // The transform is the axle, 0.25 above the ground, and the box is centred on it, so the
    // RotateX curve spins the wheel in place instead of swinging it round the cart.
    auto* wheel = kit.Transform("Rueda", cart, {0, 0.25f, 0.45f});
    kit.Box("RuedaShape", wheel, {0, 0, 0}, {0.05f, 0.25f, 0.25f}, woodShader);
    auto* lad = kit.Transform("Mozo", cart, {0, 0, -0.9f});
    kit.Box("MozoShape", lad, {0, 0.85f, 0}, {0.2f, 0.85f, 0.15f}, ladShader);
    kit.Transform("Bull_Shoulder", cart, {0, 0.9f, 0.3f});
    // The horns and their collision shape both hang below this node, so the pitch from the clips
    // moves them together.
    auto* head = kit.Transform("Bull_Head", cart, {0, 0.95f, 0.6f});
    kit.Box("CuernosShape", head, {0, 0.1f, 0.1f}, {CL::kHornsHalfX, 0.06f, 0.06f}, hornShader);
    auto* horns = kit.Transform("Carreton_Collision", head, {0, 0, 0});
    // kHornsZ is measured from the cart, while the head above this shape stands at z 0.6; the
    // subtraction brings it into the head's space.
    StripBox(kit, "Carreton_CollisionShape", horns, {0, 0.1f, CL::kHornsZ - 0.6f}, {CL::kHornsHalfX, 0.08f, 0.08f});
    auto* back = kit.Transform("Valid_Back", cart, {0, CL::kBackY, 0});
    StripBox(kit, "Valid_BackShape", back, {0, 0, 0}, {CL::kBackHalfX, CL::kBackHalfY, CL::kBackHalfZ});
    kit.Transform("Ayuda_Matar", cart, {0, 0.9f, 0.1f});
    // A child of the cart and not of an animated part, so the clips leave it still. Its box spans
    // y 0 to 1.2 and z -1.1 to 0.7.
    auto* whole = kit.Transform("Todoelcarreton_Collision", cart, {0, 0, 0});
    StripBox(kit, "Todoelcarreton_CollisionShape", whole, {0, 0.6f, -0.2f}, {0.45f, 0.6f, 0.9f});
    // Hidden collision shapes: drawn by nobody.
    horns->Visible = 0;
    back->Visible = 0;
    whole->Visible = 0;

    // The lad, wheel and head must exist by now, because ClipManager records their IDs and
    // attribute numbers.
    CartManager(kit, lad, wheel, head);
    scene->RebuildLists();
    return scene;
}

Ref<j4SceneGraph> MakeSchoolBannerGraph()
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    // This is the name of the camera shape, not of its transform, and must match the name passed
    // to Add below.
    scene->ActiveCameraName.Assign("Banner_CameraShape");
    GraphKit kit(*scene);
    // The camera looks down -z at the overlay's frame (x -4 to 4, y -3 to 3
    // at z = 0) from a distance that makes the frame the view exactly.
    constexpr float d = 10.0f;
    auto* rig = kit.Transform("Banner_Camera", nullptr, {0, 0, d});
    auto* camera = kit.Add<j4Camera>("Banner_CameraShape", rig);
    // With half sizes 4 and 3 at distance 10, 2 atan 0.4 is about 43.6 degrees and 2 atan 0.3
    // about 33.4. atan gives radians, hence the factor.
    const float horizontal = 2.0f * std::atan(BL::kViewHalfWidth / d) * kRadiansToDegrees;
    const float vertical = 2.0f * std::atan(BL::kViewHalfHeight / d) * kRadiansToDegrees;
    camera->HorizontalFOV = horizontal;
    camera->VerticalFOV = vertical;
    camera->AspectRatio = horizontal / vertical;
    // Half the frame at distance 1, which is also the near plane set below: 4 / 10 = 0.4 across
    // and 3 / 10 = 0.3 up.
    camera->XMax = BL::kViewHalfWidth / d;
    camera->XMin = -camera->XMax;
    camera->YMax = BL::kViewHalfHeight / d;
    camera->YMin = -camera->YMax;
    camera->ZNear = 1.0f;
    camera->ZFar = 100.0f;
    camera->Active = true;

    // The curtain first, so the banner and the meter draw over it.
    auto* curtain = kit.Transform("Telon", nullptr, {0, 0, 0});
    // Transparent at first, so no curtain shows until the texture gets other texels; the telon.tga
    // entry has the same side length.
    j4Texture* curtainTexture =
        kit.Texture("Telon_Tex", BL::kCurtainSide, BL::kCurtainSide, FlatBgra(BL::kCurtainSide, BL::kCurtainSide, {0, 0, 0, 0}));
    // v is 1 at the bottom edge and 0 at the top because texel row 0 is the top row.
    kit.Quad("TelonShape", curtain, -BL::kViewHalfWidth, -BL::kViewHalfHeight, BL::kViewHalfWidth,
             BL::kViewHalfHeight, 0.0f, {0, 1}, {1, 0}, Shader(kit, "Telon_Sh", curtainTexture, true));

    auto* banner = kit.Transform("Banner_Pase", nullptr, {0, 0, 0.1f});
    j4Texture* bannerTexture = kit.Texture("Banner_PaseTex", BL::kBannerWidth, BL::kBannerHeight,
                                           FlatBgra(BL::kBannerWidth, BL::kBannerHeight, BL::kBannerStart));
    kit.Quad("Banner_PaseShape", banner, BL::kBanner[0], BL::kBanner[1], BL::kBanner[2], BL::kBanner[3], 0.0f, {0, 1},
             {1, 0}, Shader(kit, "Banner_PaseSh", bannerTexture, true));

    // The meter's bar: texels 0 to 15 empty, 16 to 31 full, clamped at the
    // edges. The quad shows u from 0.5 at its left to -0.5 at its right, so
    // the texture's U offset (score × 0.01) fills it from the left: at 0 all
    // of it samples the empty half, at 1 all of it the full half.
    std::vector<std::uint8_t> bar;
    for (int y = 0; y < BL::kMeterHeight; ++y) {
        for (int x = 0; x < BL::kMeterWidth; ++x) {
            const Colour c = x < BL::kMeterWidth / 2 ? BL::kMeterEmpty : BL::kMeterFull;
            bar.insert(bar.end(), {c[2], c[1], c[0], c[3]});
        }
    }
    auto* meter = kit.Transform("POWER", nullptr, {0, 0, 0.1f});
    j4Texture* meterTexture = kit.Texture("POWER_Tex", BL::kMeterWidth, BL::kMeterHeight, bar);
    // Switches the offset on for this texture. At a score of 50 the offset is 0.5 and u runs from
    // 1 to 0, so the left half shows full and the right half empty.
    meterTexture->UseOffsetScale = true;
    kit.Quad("POWERShape", meter, BL::kMeter[0], BL::kMeter[1], BL::kMeter[2], BL::kMeter[3], 0.0f, {0.5f, 0},
             {-0.5f, 1}, Shader(kit, "POWER_Sh", meterTexture, false));
    meter->Visible = 0;
    scene->RebuildLists();
    return scene;
}

bool BuildSchool(DataSink& sink)
{
    // The chain stops at the first failure: later files are not written, and those already written
    // stay.
    return WriteCart(sink) && WriteBannerPack(sink) && WriteSchoolTextures(sink) && WriteSchoolBanner(sink) &&
           WriteTentadero(sink);
}

}  // namespace gamedata
