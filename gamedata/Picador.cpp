// The picador family: a low-polygon horse with its rider, every node the
// picador's model binds, a camera on his camera mark, and two clip managers
// whose clips swing the horse's legs and body and the rider's lean. The walks
// and turns carry root-motion curves at the speeds of the picador's records.
// Distances in metres; the horse faces +z with its hooves on y = 0, so +x is
// his left.
#include "gamedata/Picador.h"

#include <string>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Camera.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4FullTransform.h"
#include "engine/render/j4LODGroup.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/Families.h"
#include "gamedata/FigureKit.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

namespace {

// How a clip moves the figure: legs lift (radians) on a walking beat, the
// horse's body pitches and rolls, the rider leans; and, for the walks and
// turns, the root motion per second (side, forward, yaw).
struct ClipShape {
    const char* name;
    float seconds;
    bool loop;
    float legs;
    float pitch;
    float roll;
    float lean;
    bool rootMotion;
    Vector3D perSecond;  // x side, y forward, z yaw
};

// Walk speeds are the records' top speeds (units per 1/25 s) per second;
// a turn is 0.418777 rad/s with 0.70288 units/s forward.
constexpr float kForward = 0.017f * 25.0f;
constexpr float kBackward = 0.01f * 25.0f;
constexpr float kSide = 0.01f * 25.0f;
constexpr float kTurnRate = 0.418777f;
constexpr float kTurnForward = 0.70288f;

const ClipShape kShapes[] = {
    {"Quieto", 2.0f, true, 0.0f, 0.02f, 0.0f, 0.03f, false, {0, 0, 0}},
    {"Walk_Right", 1.2f, true, 0.3f, 0.02f, -0.05f, 0.03f, true, {-kSide, 0, 0}},
    {"Walk_Left", 1.2f, true, 0.3f, 0.02f, 0.05f, 0.03f, true, {kSide, 0, 0}},
    {"Walk_Forward", 1.0f, true, 0.35f, 0.03f, 0.0f, 0.04f, true, {0, kForward, 0}},
    {"Walk_Backward", 1.2f, true, 0.3f, -0.03f, 0.0f, -0.03f, true, {0, -kBackward, 0}},
    {"Giro_Right", 1.5f, true, 0.3f, 0.0f, -0.08f, 0.05f, true, {0, kTurnForward, -kTurnRate}},
    {"Giro_Left", 1.5f, true, 0.3f, 0.0f, 0.08f, 0.05f, true, {0, kTurnForward, kTurnRate}},
    {"Cite_Front", 1.2f, false, 0.2f, -0.1f, 0.0f, 0.15f, false, {0, 0, 0}},
    {"Cite_Side", 1.2f, false, 0.2f, -0.1f, 0.06f, 0.15f, false, {0, 0, 0}},
    // While he aims the rider sits still: his lean swings the lance's point,
    // four metres out, by about four times as much.
    {"Aim_Ini", 0.5f, true, 0.0f, 0.0f, 0.0f, 0.01f, false, {0, 0, 0}},
    {"Aim_Medium", 1.0f, true, 0.05f, 0.02f, 0.0f, 0.01f, false, {0, 0, 0}},
    {"Embestida_Front", 0.8f, false, 0.25f, 0.15f, 0.0f, -0.2f, false, {0, 0, 0}},
    {"Embestida_Medium", 0.8f, false, 0.25f, 0.1f, 0.2f, -0.15f, false, {0, 0, 0}},
    {"Embestida_Back", 0.8f, false, 0.25f, -0.1f, 0.1f, 0.2f, false, {0, 0, 0}},
    {"Levantada_Front", 1.5f, false, 0.5f, -0.6f, 0.0f, 0.3f, false, {0, 0, 0}},
    {"Levantada_Medium", 1.5f, false, 0.5f, -0.5f, 0.15f, 0.25f, false, {0, 0, 0}},
    {"Levantada_Back", 1.5f, false, 0.5f, -0.4f, -0.15f, 0.2f, false, {0, 0, 0}},
    {"Picando_Front", 1.0f, true, 0.1f, 0.05f, 0.0f, 0.25f, false, {0, 0, 0}},
    {"Picando_Side", 1.0f, true, 0.1f, 0.05f, 0.08f, 0.25f, false, {0, 0, 0}},
    {"Picando_Back", 1.0f, true, 0.1f, 0.0f, -0.08f, 0.2f, false, {0, 0, 0}},
};

constexpr const char* kMotionChannels[6] = {"translateX", "translateY", "translateZ",
                                            "rotateX",    "rotateY",    "rotateZ"};
constexpr const char* kTransformAttributes[6] = {"TranslateX", "TranslateY", "TranslateZ",
                                                 "RotateX",    "RotateY",    "RotateZ"};

class PicadorBuilder {
public:
    explicit PicadorBuilder(j4SceneGraph& scene) : kit_(scene) {}

    void Build()
    {
        riderShader_ = Flat("Picador_sh", 40, 70, 150);
        woodShader_ = Flat("Vara_sh", 60, 120, 170);
        markerShader_ = Flat("Vara_Target_sh", 255, 220, 0);

        auto* main = kit_.Transform("Picador_Main", nullptr, {0, 0, 0});
        auto* horseSurface = kit_.Transform("Horse_Surface", main, {0, 0, 0});
        auto* lod = kit_.Add<j4LODGroup>("lodGroup1", horseSurface);
        const float threshold = 40.0f;
        lod->SetThresholds(&threshold, 1);
        auto* horseMesh = kit_.Transform("Caballo_Picador_400", lod, {0, 0, 0});
        // A bay horse under its quilted padding (the peto), which hangs low
        // round the body and is thickest on the right flank, where the bull
        // hits; the neck and head stand out ahead, a blindfold over the eyes.
        figure_.Blob("Caballo_Picador_400Shape", horseMesh, {0, 1.25f, 0}, {0.35f, 0.4f, 0.95f}, kBay, nullptr, 10, 6);
        figure_.Limb("Caballo_Picador_400Neck", horseMesh, {0, 1.45f, 0.75f}, {0, 1.95f, 1.1f}, 0.2f, 0.14f, kBay);
        figure_.Limb("Caballo_Picador_400Head", horseMesh, {0, 2.0f, 1.05f}, {0, 1.8f, 1.62f}, 0.14f, 0.09f, kBay);
        figure_.Limb("Caballo_Picador_400Blindfold", horseMesh, {0, 1.98f, 1.2f}, {0, 1.93f, 1.35f}, 0.155f, 0.14f,
                     kCloth);
        figure_.Blob("Caballo_Picador_400Peto", horseMesh, {-0.04f, 1.08f, 0.15f}, {0.42f, 0.42f, 0.95f}, kPadding,
                     nullptr, 10, 5);
        figure_.Limb("Caballo_Picador_400Tail", horseMesh, {0, 1.5f, -0.9f}, {0, 0.8f, -1.1f}, 0.07f, 0.03f, kDark);
        auto* farMesh = kit_.Transform("Caballo_Picador_100", lod, {0, 0, 0});
        figure_.Blob("Caballo_Picador_100Shape", farMesh, {0, 1.3f, 0.2f}, {0.35f, 0.5f, 1.2f}, kPadding, nullptr, 8, 4);

        static const char* const kLegs[4] = {"Horse_Leg_BL", "Horse_Leg_BR", "Horse_Leg_FL", "Horse_Leg_FR"};
        for (int i = 0; i < 4; ++i) {
            const float x = (i % 2 == 0) ? 0.22f : -0.22f;
            const float z = i < 2 ? -0.75f : 0.75f;
            legs_[i] = kit_.Transform(kLegs[i], horseSurface, {x, 0.9f, z});
            figure_.Limb((std::string(kLegs[i]) + "Shape").c_str(), legs_[i], {0, 0, 0}, {0, -0.82f, 0}, 0.085f,
                         0.055f, kBay);
            figure_.Limb((std::string(kLegs[i]) + "Hoof").c_str(), legs_[i], {0, -0.82f, 0}, {0, -0.9f, 0.03f}, 0.06f,
                         0.07f, kDark);
        }
        body_ = horseSurface;

        // What the game tests for contact: never drawn.
        auto* wide = kit_.Add<j4FullTransform>("Picador_Collision_Wide", main);
        kit_.Box("Picador_Collision_WideShape", wide, {0, 1.2f, 0.1f}, {0.7f, 1.2f, 1.5f}, figure_.Paint())->Visible = 0;
        auto* narrow = kit_.Add<j4FullTransform>("Picador_Collision_Narrow", main);
        kit_.Box("Picador_Collision_NarrowShape", narrow, {0, 1.2f, 0.1f}, {0.4f, 0.9f, 1.1f}, figure_.Paint())
            ->Visible = 0;

        rider_ = kit_.Transform("Picador", main, {0, 1.65f, -0.1f});
        auto* riderSurface = kit_.Transform("Picador_Surface", rider_, {0, 0, 0});
        auto* riderMesh = kit_.Transform("Picador300", riderSurface, {0, 0, 0});
        // The rider: a jacket of lights over his armoured legs, the face
        // and the wide round hat.
        figure_.Blob("Picador300Shape", riderMesh, {0, 0.5f, 0}, {0.2f, 0.3f, 0.15f}, kJacket, nullptr, 8, 5);
        for (const float side : {1.0f, -1.0f}) {
            figure_.Limb(side > 0 ? "Picador300Leg_L" : "Picador300Leg_R", riderMesh, {side * 0.14f, 0.22f, 0.05f},
                         {side * 0.34f, -0.5f, 0.05f}, 0.08f, 0.06f, kArmour);
            figure_.Limb(side > 0 ? "Picador300Arm_L" : "Picador300Arm_R", riderMesh, {side * 0.22f, 0.72f, 0},
                         {side * 0.25f, 0.4f, 0.15f}, 0.05f, 0.04f, kJacket);
        }
        figure_.Blob("Picador300Head", riderMesh, {0, 0.9f, 0.01f}, {0.09f, 0.11f, 0.1f}, kSkin, nullptr, 8, 5);
        auto* hat = kit_.Transform("Sombrero", rider_, {0, 0.98f, 0});
        figure_.Limb("SombreroShape", hat, {0, 0.02f, 0}, {0, 0.04f, 0}, 0.3f, 0.3f, kHat, nullptr, 10);
        figure_.Limb("SombreroCrown", hat, {0, 0.04f, 0}, {0, 0.16f, 0}, 0.12f, 0.1f, kHat, nullptr, 8);
        stirrups_[0] = kit_.Add<j4FullTransform>("Cazo_izq", rider_);
        stirrups_[0]->Translate = {0.32f, -0.55f, 0.05f};
        kit_.Box("Cazo_izqShape", stirrups_[0], {0, 0, 0}, {0.06f, 0.05f, 0.12f}, woodShader_);
        stirrups_[1] = kit_.Add<j4FullTransform>("Cazo_der1", rider_);
        stirrups_[1]->Translate = {-0.32f, -0.55f, 0.05f};
        kit_.Box("Cazo_der1Shape", stirrups_[1], {0, 0, 0}, {0.06f, 0.05f, 0.12f}, woodShader_);

        // The lance in his right hand: yaw joint, pitch joint, then the pole,
        // its point at the end (tip mode 1 keeps the point at the end; aiming
        // pushes it 0.75 along its own Y, which runs along the pole). At rest
        // the pole points out to his right, where the bull comes for the
        // padded flank: the aim's yaw range (-0.8 to 1.05) then swings it from
        // behind that side to ahead of it, and the front zone's opening yaw of
        // 1.0 points it a little to the right of straight ahead.
        auto* shoulder = kit_.Transform("Vara_Hombro", rider_, {-0.25f, 0.48f, 0.1f});
        shoulder->Rotate = {0, -1.5707964f, 0};
        auto* yaw = kit_.Transform("Vara_AimY", shoulder, {0, 0, 0});
        auto* pitch = kit_.Transform("Vara_AimX", yaw, {0, 0, 0});
        auto* lance = kit_.Transform("Rotate_Vara", pitch, {0, 0, 0});
        kit_.Box("Rotate_VaraShape", lance, {0, 0, 1.0f}, {0.02f, 0.02f, 2.0f}, woodShader_);
        auto* end = kit_.Transform("Vara_Punta", lance, {0, 0, 3.0f});
        auto* puya = kit_.Transform("Puya", end, {0, 0, 0});
        puya->Rotate = {1.5707964f, 0, 0};
        kit_.Box("PuyaShape", puya, {0, 0.1f, 0}, {0.02f, 0.1f, 0.02f}, riderShader_);
        kit_.Transform("Picador_Aim", main, {0.5f, 1.0f, 3.0f});
        // What the fight camera looks at while he is in the ring, from
        // behind the horse: a point ahead on his right, between him and the
        // bull he cites there, so that he, his lance's marker and the bull
        // are in view. A TV camera put on it looks back at him.
        auto* cameraRef = kit_.Transform("Static_Camera_Ref", main, {-2.0f, 1.5f, 5.0f});
        cameraRef->Rotate = {0, -0.38f, 0};
        auto* camera = kit_.Add<j4Camera>("Picador_Camera", cameraRef);
        camera->SetHorizontalFOV(50.0f);
        // The lance's target marker is placed in world space, flat on what
        // the lance points at: a bright yellow plate half a metre across,
        // seen from the fight camera ten metres off.
        auto* target = kit_.Transform("Vara_Target", nullptr, {0, 0, 0});
        kit_.Box("Vara_TargetShape", target, {0, 0, 0}, {0.25f, 0.25f, 0.02f}, markerShader_);

        Managers();
        Motion();
    }

private:
    j4Shader* Flat(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::vector<std::uint8_t> texels(4 * 4 * 4);
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = b;
            texels[i + 1] = g;
            texels[i + 2] = r;
            texels[i + 3] = 255;
        }
        return kit_.UnlitShader(name, kit_.Texture((std::string(name) + "_tex").c_str(), 4, 4, texels));
    }

    void Managers()
    {
        const std::size_t clips = std::size(kShapes);
        // The horse: four legs on a diagonal beat, the body's pitch and roll.
        j4AnimationManager* horse = kit_.ClipManager("Picador_Anim_Caballo", clips,
                                                     {{legs_[0], "RotateX"},
                                                      {legs_[1], "RotateX"},
                                                      {legs_[2], "RotateX"},
                                                      {legs_[3], "RotateX"},
                                                      {body_, "RotateX"},
                                                      {body_, "RotateZ"}});
        // The rider: his lean and sway, the stirrups swinging with the horse.
        j4AnimationManager* rider = kit_.ClipManager("Picador_Anim_Jinete", clips,
                                                     {{rider_, "RotateX"},
                                                      {rider_, "RotateZ"},
                                                      {stirrups_[0], "RotateX"},
                                                      {stirrups_[1], "RotateX"}});
        for (std::size_t i = 0; i < clips; ++i) {
            const ClipShape& s = kShapes[i];
            const std::string h = std::string("Caballo_") + s.name + "_";
            j4AnimationCurve* const horseCurves[] = {
                kit_.SwingCurve(h + "BL", s.seconds, 0.0f, s.legs), kit_.SwingCurve(h + "BR", s.seconds, s.legs, 0.0f),
                kit_.SwingCurve(h + "FL", s.seconds, s.legs, 0.0f), kit_.SwingCurve(h + "FR", s.seconds, 0.0f, s.legs),
                kit_.SwingCurve(h + "Pitch", s.seconds, 0.0f, s.pitch),
                kit_.SwingCurve(h + "Roll", s.seconds, 0.0f, s.roll)};
            horse->Clips->ClipArray[i].Assign(kit_.Clip(s.name, s.seconds, s.loop, horseCurves));
            const std::string r = std::string("Jinete_") + s.name + "_";
            j4AnimationCurve* const riderCurves[] = {
                kit_.SwingCurve(r + "Lean", s.seconds, 0.0f, s.lean),
                kit_.SwingCurve(r + "Sway", s.seconds, 0.0f, -s.roll * 0.5f),
                kit_.SwingCurve(r + "StirrupL", s.seconds, 0.0f, s.legs * 0.3f),
                kit_.SwingCurve(r + "StirrupR", s.seconds, s.legs * 0.3f, 0.0f)};
            rider->Clips->ClipArray[i].Assign(kit_.Clip("P_" + std::string(s.name), s.seconds, s.loop, riderCurves));
        }
    }

    // "Picador_Motion" holds one "<clip>_Curves" node per walk and turn with
    // its six channel curves; the archive writes them as "CRV_<clip>".
    void Motion()
    {
        auto* motion = kit_.Add<j4Transform>(kMotionNode);
        for (const ClipShape& s : kShapes) {
            if (!s.rootMotion) {
                continue;
            }
            auto* holder = kit_.Add<j4Transform>((std::string(s.name) + "_Curves").c_str(), motion);
            const float ends[6] = {s.perSecond.x * s.seconds, 0.0f, s.perSecond.y * s.seconds,
                                   0.0f, s.perSecond.z * s.seconds, 0.0f};
            for (int k = 0; k < 6; ++k) {
                j4AnimationCurve* curve = kit_.LinearCurve(std::string(s.name) + "_" + kMotionChannels[k],
                                                           {0.0f, s.seconds}, {0.0f, ends[k]});
                holder->Connect(curve, static_cast<std::uint32_t>(curve->FindAttribute("CurrentValue")),
                                static_cast<std::uint32_t>(holder->FindAttribute(kTransformAttributes[k])), 0, 0,
                                1.0f);
            }
        }
    }

public:
    static constexpr const char* kMotionNode = "Picador_Motion";

private:
    GraphKit kit_;
    static constexpr Vector4D kBay{0.5f, 0.3f, 0.16f, 1.0f};
    static constexpr Vector4D kDark{0.12f, 0.09f, 0.07f, 1.0f};
    static constexpr Vector4D kPadding{0.85f, 0.78f, 0.58f, 1.0f};
    static constexpr Vector4D kCloth{0.15f, 0.2f, 0.45f, 1.0f};
    static constexpr Vector4D kJacket{0.25f, 0.3f, 0.65f, 1.0f};
    static constexpr Vector4D kArmour{0.78f, 0.72f, 0.55f, 1.0f};
    static constexpr Vector4D kSkin{0.9f, 0.7f, 0.55f, 1.0f};
    static constexpr Vector4D kHat{0.78f, 0.68f, 0.45f, 1.0f};

    FigureKit figure_{kit_, "Picador_Paint"};
    j4Shader* riderShader_ = nullptr;
    j4Shader* woodShader_ = nullptr;
    j4Shader* markerShader_ = nullptr;
    j4Transform* legs_[4] = {};
    j4Transform* body_ = nullptr;
    j4Transform* rider_ = nullptr;
    j4FullTransform* stirrups_[2] = {};
};

}  // namespace

const std::vector<std::string>& PicadorClips()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ClipShape& s : kShapes) {
            list.emplace_back(s.name);
        }
        return list;
    }();
    return names;
}

Ref<j4SceneGraph> MakePicadorGraph()
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    {
        PicadorBuilder builder(*scene);
        builder.Build();
    }
    scene->RebuildLists();
    return scene;
}

bool WritePicador(DataSink& sink, const char* file)
{
    Ref<j4SceneGraph> scene = MakePicadorGraph();
    return WriteSceneFile(sink, file, *scene, PicadorBuilder::kMotionNode);
}

bool BuildPicador(DataSink& sink)
{
    return WritePicador(sink, kPicadorFile);
}

}  // namespace gamedata
