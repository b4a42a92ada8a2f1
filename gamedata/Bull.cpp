// The bull family: "Bulls\MO_Bull_01.grf", a low-polygon bull of every node
// the bull's model binds, and "Misc\MO_Pisadas_Toro.GRF", the smoke under its
// hooves. Distances in metres; the bull faces +z with its hooves on y = 0.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/BullGraph.h"
#include "gamedata/Families.h"
#include "gamedata/FigureKit.h"
#include "gamedata/GraphArchive.h"

namespace gamedata {

namespace {

// The hidden parts' colour.
constexpr Vector4D kBullColour{0.18f, 0.12f, 0.1f, 1.0f};
// The hide's vertex colour: the coat texture as it is, shaded by the light.
constexpr Vector4D kHide{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4D kHorn{0.93f, 0.88f, 0.72f, 1.0f};
constexpr Vector4D kHoof{0.08f, 0.07f, 0.06f, 1.0f};
constexpr Vector4D kMuzzle{0.3f, 0.26f, 0.24f, 1.0f};

j4BlendMesh* Blend(GraphKit& kit, const char* name, int weights)
{
    auto* blend = kit.AddLoose<j4BlendMesh>(name);
    blend->SetNumberTargets(weights);
    return blend;
}

// A clip lasts one cycle of its row's motion, 2 s for a clip that stays.
float ClipLength(const BullClipRecord& row)
{
    if (row.motionRate.y != 0.0f && row.cycleMotion.y != 0.0f) {
        return std::fabs(row.cycleMotion.y / row.motionRate.y);
    }
    if (row.motionRate.z != 0.0f && row.cycleMotion.z != 0.0f) {
        return std::fabs(row.cycleMotion.z / row.motionRate.z);
    }
    return 2.0f;
}

}  // namespace

BullJoints BullSkeleton(GraphKit& kit, j4HierarchyBase* bull)
{
    BullJoints j;
    j.hips = kit.Transform("Bull_cadera", bull, {0, 1.0f, -0.6f});
    kit.Transform("Bull_espalda01", bull, {0, 1.15f, 0});
    j.shoulders = kit.Transform("Bull_hombros", bull, {0, 1.1f, 0.6f});
    j.neck = kit.Transform("Rotate_Cuello", j.shoulders, {0, 0.1f, 0.2f});
    // The head 1.4 ahead of "Bull": a torero on the kill point (4.33 ahead,
    // a little to the side) is then within the 3.0 at which the bull waits
    // for the sword.
    j.head = kit.Transform("Bull_cabeza", j.neck, {0, -0.1f, 0.6f});
    kit.Transform("Bull_hocico", j.head, {0, -0.15f, 0.3f});
    j.tail = kit.Transform("Bull_cola", j.hips, {0, 0.1f, -0.3f});
    const char* legs[4] = {"Pata_BL", "Pata_BR", "Pata_FL", "Pata_FR"};
    const char* feet[4] = {"Footprint_BL", "Footprint_BR", "Footprint_FL", "Footprint_FR"};
    for (int i = 0; i < 4; ++i) {
        j4Transform* top = i < 2 ? j.hips : j.shoulders;
        auto* leg = kit.Transform(legs[i], top, {(i % 2 == 0) ? 0.25f : -0.25f, 0, 0});
        j.legs[i] = leg;
        kit.Transform(feet[i], leg, {0, 0.02f - top->Translate.y, 0});
    }
    return j;
}

j4Mesh* BullHide(FigureKit& figure, j4HierarchyBase* parent, const char* name, j4Shader* coat)
{
    return figure.Blob(name, parent, {0, 1.0f, 0}, {0.35f, 0.4f, 1.0f}, kHide, coat, 12, 7);
}

void BullForehand(FigureKit& figure, const BullJoints& j, j4Shader* coat)
{
    figure.Blob("Bull_Morrillo", j.shoulders, {0, 0.2f, 0.05f}, {0.3f, 0.28f, 0.45f}, kHide, coat, 8, 5);
    figure.Limb("Bull_Neck", j.neck, {0, 0, -0.1f}, {0, -0.05f, 0.45f}, 0.26f, 0.2f, kHide, coat, 8);
    figure.Limb("Bull_Head", j.head, {0, 0.08f, -0.1f}, {0, -0.2f, 0.32f}, 0.18f, 0.12f, kHide, coat, 8);
    figure.Blob("Bull_Muzzle", j.head, {0, -0.21f, 0.33f}, {0.12f, 0.09f, 0.07f}, kMuzzle, nullptr, 6, 4);
    for (const float side : {1.0f, -1.0f}) {
        figure.Limb(side > 0 ? "Bull_Horn_R" : "Bull_Horn_L", j.head, {side * 0.4f, 0.2f, 0.05f},
                    {side * 0.5f, 0.45f, 0.42f}, 0.075f, 0.0f, kHorn, nullptr, 6);
        figure.Blob(side > 0 ? "Bull_Eye_R" : "Bull_Eye_L", j.head, {side * 0.16f, 0.02f, 0.12f},
                    {0.03f, 0.04f, 0.04f}, kHoof, nullptr, 4, 3);
    }
}

void BullLegsAndTail(FigureKit& figure, const BullJoints& j, j4Shader* coat)
{
    const char* legs[4] = {"Pata_BL", "Pata_BR", "Pata_FL", "Pata_FR"};
    for (int i = 0; i < 4; ++i) {
        const float top = (i < 2 ? j.hips : j.shoulders)->Translate.y;
        const std::string leg = std::string(legs[i]) + "_Shape";
        figure.Limb(leg.c_str(), j.legs[i], {0, 0, 0}, {0, 0.1f - top, 0}, 0.1f, 0.065f, kHide, coat, 6);
        figure.Limb((leg + "_Hoof").c_str(), j.legs[i], {0, 0.1f - top, 0.01f}, {0, 0.005f - top, 0.03f}, 0.07f,
                    0.075f, kHoof, nullptr, 6);
    }
    figure.Limb("Bull_Tail", j.tail, {0, 0, 0}, {0, -0.65f, -0.2f}, 0.035f, 0.025f, kHide, coat, 4);
    figure.Blob("Bull_Tail_Tuft", j.tail, {0, -0.7f, -0.21f}, {0.05f, 0.1f, 0.05f}, kHoof, nullptr, 4, 3);
}

Ref<j4SceneGraph> MakeBullGraph(const std::vector<BullClipRecord>& table)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    GraphKit kit(*scene);
    std::vector<std::uint8_t> coat(4 * 4 * 4);
    for (std::size_t i = 0; i < coat.size(); i += 4) {
        coat[i] = 38;  // a black-brown coat
        coat[i + 1] = 45;
        coat[i + 2] = 60;
        coat[i + 3] = 255;
    }
    j4Shader* skin = kit.UnlitShader("Bull_Skin_Shader", kit.Texture("Bull_Skin", 4, 4, coat));

    auto* bull = kit.Transform("Bull", nullptr, {0, 0, 0});
    const BullJoints joints = BullSkeleton(kit, bull);
    j4Transform* const* legNodes = joints.legs;
    j4Transform* neck = joints.neck;
    j4Transform* head = joints.head;
    j4Transform* tail = joints.tail;
    j4Transform* shoulders = joints.shoulders;

    // The figure: the hide (the surface's shape), its shadow, the forehand
    // and its horns' span, the legs and tail.
    FigureKit figure(kit, "Bull_Paint");
    auto* surface = kit.Transform("Bull_Surface", bull, {0, 0, 0});
    BullHide(figure, surface, "Bull_Shape1132_Orig", skin);
    auto* shadow = kit.Transform("Bull_370", bull, {0, 0, 0});
    BullHide(figure, shadow, "Bull_370Shape", skin);
    BullForehand(figure, joints, skin);
    auto* horns = kit.Transform("Cuernos", head, {0, 0, 0});
    // The horns' span: what the game tests for contact, drawn in their colour.
    kit.Box("CuernosShape", horns, {0, 0.2f, 0.05f}, {0.45f, 0.08f, 0.08f}, figure.Paint(kHorn), kHorn);
    BullLegsAndTail(figure, joints, skin);
    auto* box = kit.Transform("Collision_Box", bull, {0, 0, 0});
    // The parts the game tests for contact and hides: shapes unchanged.
    j4Shader* hidden = figure.Paint();
    kit.Box("Collision_BoxShape", box, {0, 1.0f, 0}, {0.4f, 0.5f, 1.1f}, hidden, kBullColour);
    kit.Transform("Camera_Bull", bull, {0, 2.0f, -4.0f});
    auto* bandGroup = kit.Transform("Banderillas_Target", shoulders, {0, 0.3f, 0});
    auto* bandShape = kit.Transform("Banderillas_TargetShape", bandGroup, {0, 0, 0});
    kit.Box("Banderillas_TargetMesh", bandShape, {0, 0, 0}, {0.3f, 0.1f, 0.3f}, hidden, kBullColour);
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "Banderilla_" + std::to_string(i);
        kit.Transform(name.c_str(), shoulders, {0.03f * static_cast<float>(i - 5), 0.35f, 0});
    }
    kit.Transform("Espada", shoulders, {0, 0.4f, 0});
    auto* invalid = kit.Transform("NoCollisionShapes", bull, {0, 0, 0});
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "NoCollisionShape" + std::to_string(i);
        auto* shape = kit.Transform(name.c_str(), invalid, {0, 0, -0.8f + 0.4f * static_cast<float>(i)});
        kit.Box((name + "Mesh").c_str(), shape, {0, 1.0f, 0}, {0.3f, 0.3f, 0.2f}, hidden, kBullColour);
    }
    // Second chances 1-4 on the flanks, where a cloth passes; 5 and 6 over
    // the horns.
    auto* chances = kit.Transform("PorsinocollisionShapes", bull, {0, 0, 0});
    const Vector3D spots[6] = {{0.6f, 1.0f, 0.6f}, {-0.6f, 1.0f, 0.6f}, {0.6f, 1.0f, -0.2f},
                               {-0.6f, 1.0f, -0.2f}, {0.3f, 1.4f, 1.3f}, {-0.3f, 1.4f, 1.3f}};
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "PorsinocollisionShape" + std::to_string(i);
        auto* shape = kit.Transform(name.c_str(), chances, spots[i - 1]);
        kit.Box((name + "Mesh").c_str(), shape, {0, 0, 0}, {0.2f, 0.3f, 0.3f}, hidden, kBullColour);
    }

    Blend(kit, "Cuernos_Config_206", 11);
    for (const char* name :
         {"Complexion_610", "Complexion_912", "Complexion_1160", "Complexion_1436", "Complexion_1718", "Complexion_16"}) {
        Blend(kit, name, 2);
    }

    // The animation manager and the clip table's clips. Root motion is the
    // clip table's: no clip moves "Bull" itself. Outputs: the four legs'
    // swing, the neck's roll, the head's nod and the tail's swish.
    auto* manager = kit.ClipManager("Bull_Character", table.size(),
                                    {{legNodes[0], "RotateX"},
                                     {legNodes[1], "RotateX"},
                                     {legNodes[2], "RotateX"},
                                     {legNodes[3], "RotateX"},
                                     {neck, "RotateZ"},
                                     {head, "RotateX"},
                                     {tail, "RotateY"}});
    for (std::size_t i = 0; i < table.size(); ++i) {
        const float length = ClipLength(table[i]);
        const bool walks = table[i].motionRate.y != 0.0f || table[i].motionRate.z != 0.0f;
        // A walking clip lifts each hoof once a step, diagonal pairs in turn;
        // a clip that stays keeps the hooves down and only breathes.
        const float lift = walks ? 0.35f : 0.0f;
        const std::string base = table[i].name + "_";
        j4AnimationCurve* const curves[] = {
            kit.SwingCurve(base + "BL", length, 0.0f, lift),    kit.SwingCurve(base + "BR", length, lift, 0.0f),
            kit.SwingCurve(base + "FL", length, lift, 0.0f),    kit.SwingCurve(base + "FR", length, 0.0f, lift),
            kit.SwingCurve(base + "Neck", length, 0.0f, 0.05f), kit.SwingCurve(base + "Head", length, 0.0f, 0.12f),
            kit.SwingCurve(base + "Tail", length, -0.3f, 0.3f),
        };
        manager->Clips->ClipArray[i].Assign(kit.Clip(table[i].name, length, table[i].loop, curves));
    }
    scene->RebuildLists();
    return scene;
}

Ref<j4SceneGraph> MakeBullStepsGraph()
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    GraphKit kit(*scene);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "SmokeEmitter" + std::to_string(i);
        auto* group = kit.Add<j4Transform>(name.c_str());
        kit.Add<j4Transform>((name + "_Pivot").c_str(), group);
        auto* emitter = kit.Add<j4Emitter>((name + "_Emitter").c_str(), group);
        emitter->Rate = 40.0f;
        emitter->Speed = 0.6f;
        auto* particles = kit.Add<j4ParticleShape>((name + "_Particles").c_str(), group);
        // Room for the puffs of a few seconds of steps: a shape saved with
        // no capacity could never show dust.
        particles->AllocateArrays(256, particles->RenderType, particles->PerParticle);
        emitter->pParticleShape.Assign(particles);
    }
    scene->RebuildLists();
    return scene;
}

bool BuildBull(DataSink& sink)
{
    const std::vector<BullClipRecord>& table = sink.GetOptions().tables.bullClips;
    if (table.empty()) {
        return sink.Fail(kBullFile, "no bull clip table given");
    }
    for (const char* file : {kBullFile, kBullStepsFile}) {
        Ref<j4SceneGraph> scene = file == kBullFile ? MakeBullGraph(table) : MakeBullStepsGraph();
        if (!WriteSceneFile(sink, file, *scene)) {
            return false;
        }
    }
    return true;
}

}  // namespace gamedata
