// The torero's figure: the root "Matador" with the body, collision boxes,
// neck and hat, arms holding the banderillas and the sword, footprints, the
// cape collar, the alternative body and three blend meshes of 14 targets;
// the clip manager "Rirezi" holds every clip the torero plays, each swinging
// his right arm (the placing of the banderillas raises both, the thrust of
// the sword the right one). The burladero exits, which carry him round the
// boards into the ring, and the kill's clips have root-motion curves.
// Distances in metres; he faces +z with his feet on y = 0, +x is his right
// (the right arm's side) and a positive yaw turns him toward +x.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/FigureKit.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "gamedata/Torero.h"

namespace gamedata {

namespace {

constexpr const char* kClips[] = {
    "Capote_Right", "Capote_Left", "Capote_Back", "Banderillas_Neutro", "Neutro_Front_Right", "Neutro_Side_Right",
    "Neutro_Pecho_Right", "Neutro_Front_Left", "Neutro_Side_Left", "Neutro_Pecho_Left", "Walk_Capote_Forward",
    "Walk_Capote_Backward", "Walk_Capote_Right", "Walk_Capote_Left", "Walk_Capote_Back_Forward",
    "Walk_Capote_Back_Backward", "Walk_Capote_Back_Right", "Walk_Capote_Back_Left", "Run_Capote_Forward",
    "Run_Capote_Backward", "Run_Capote_Right", "Run_Capote_Left", "Veronica_Right", "Veronica_Left",
    "Belmontina_Right", "Belmontina_Left", "Navarra_Right", "Navarra_Left", "Chicuelina_Right",
    "Chicuelina_Left", "Gaonera_Right", "Gaonera_Left", "Delantal_Right", "Delantal_Left",
    "Larga_Cordobesa_Right", "Larga_Cordobesa_Left", "Larga_Right", "Larga_Left", "Farol_Right", "Farol_Left",
    "Portagayola_Right", "Portagayola_Left", "Capotazo_Right", "Capotazo_Left", "Cite_Capote_Right",
    "Cite_Capote_Left", "Cite_Capote_Back", "Mariposa_Right", "Mariposa_Left", "Quite_Right", "Quite_Left",
    "Desarme_Right", "Desarme_Left", "Olivo", "Cogida_Front", "Cogida_Back", "Cogida_Right", "Cogida_Left",
    "Cogida_Atras_Front", "Cogida_Atras_Back", "Cogida_Atras_Right", "Cogida_Atras_Left", "Cogida_Front_Right",
    "Cogida_Front_Left", "Cogida_Back_Right", "Cogida_Back_Left", "Cogida_Right_Right", "Cogida_Right_Left",
    "Cogida_Left_Right", "Cogida_Left_Left", "Knees_Walk_Right", "Knees_Walk_Left", "Knees_Walk_Forward",
    "Knees_Walk_Backward", "Knees_Rotate_Right", "Knees_Rotate_Left", "Arrodillarse",
    "Walk_Banderillas_Forward_Alone", "Walk_Banderillas_Backward", "Walk_Banderillas_Right",
    "Walk_Banderillas_Left", "Run_Banderillas_Forward_Alone", "Run_Banderillas_Backward",
    "Run_Banderillas_Right", "Run_Banderillas_Left", "Walk_Banderillas_Forward", "Run_Banderillas_Forward",
    "Banderillas_Right_Low", "Banderillas_Right_Medium", "Banderillas_Right_High", "Banderillas_Left_Low",
    "Banderillas_Left_Medium", "Banderillas_Left_High", "Cite_Banderillas_Right", "Cite_Banderillas_Pie_Right",
    "Cite_Banderillas_Salto_Right", "Cite_Banderillas_Left", "Cite_Banderillas_Pie_Left",
    "Cite_Banderillas_Salto_Left", "Walk_Muleta_Right_Forward", "Walk_Muleta_Left_Forward",
    "Walk_Muleta_Right_Backward", "Walk_Muleta_Left_Backward", "Walk_Muleta_Right_Right",
    "Walk_Muleta_Left_Right", "Walk_Muleta_Right_Left", "Walk_Muleta_Left_Left", "Run_Muleta_Right_Forward",
    "Run_Muleta_Left_Forward", "Run_Muleta_Right_Backward", "Run_Muleta_Left_Backward",
    "Run_Muleta_Right_Right", "Run_Muleta_Left_Right", "Run_Muleta_Right_Left", "Run_Muleta_Left_Left",
    "Cite_Front_Right", "Cite_Side_Right", "Cite_Pecho_Right", "Cite_Front_Left", "Cite_Side_Left",
    "Cite_Pecho_Left", "Cruzar_Cite_Right", "Cruzar_Cite_Left", "Vuelta_Right", "Vuelta_Left",
    "Telefono_Right", "Telefono_Left", "Derechazo", "Natural", "Testud_Left", "Desprecio", "Tiron_Right",
    "Tiron_Left", "Pedresina", "Doblon_Right", "Doblon_Left", "Abanico_Right", "Abanico_Left",
    "Doblon_Pecho_Right", "Doblon_Pecho_Left", "Pecho_Right", "Pecho_Left", "Molinete_Right", "Molinete_Left",
    "Trincherazo", "Kikiriki", "Matar",
    // The cloth changes.
    "Capote_Backward", "Capote_Forward", "Cambiar_Muleta_Right_Left", "Cambiar_Muleta_Left_Right",
    // The kill, the knees, the burladeros and the school's catches.
    "Matar_Posicionarse", "Matar_Posicionarse_Neutro", "Matar_Principio", "Matar_Principio_Neutro",
    "Matar_Matar", "Arrodillado", "Levantarse", "Capote_Burladero_Normal_Right", "Capote_Burladero_Apurado_Right",
    "Capote_Burladero_Normal_Left", "Capote_Burladero_Apurado_Left", "Capote_Burladero_Quieto",
    "Capote_Burladero_Out_Right", "Capote_Burladero_Out_Left", "Banderillas_Burladero_Normal_Right",
    "Banderillas_Burladero_Apurado_Right", "Banderillas_Burladero_Normal_Left",
    "Banderillas_Burladero_Apurado_Left", "Banderillas_Burladero_Quieto", "Banderillas_Burladero_Out_Right",
    "Banderillas_Burladero_Out_Left", "Muleta_Burladero_Normal_Right_Right", "Muleta_Burladero_Normal_Right_Left",
    "Muleta_Burladero_Normal_Left_Right", "Muleta_Burladero_Normal_Left_Left", "Muleta_Burladero_Quieto_Right",
    "Muleta_Burladero_Quieto_Left", "Muleta_Burladero_Out_Right_Right", "Muleta_Burladero_Out_Right_Left",
    "Muleta_Burladero_Out_Left_Right", "Muleta_Burladero_Out_Left_Left", "Cogida_Escuela_Right",
    "Cogida_Escuela_Left", "Cogida_Escuela_Front", "Cogida_Escuela_Back", "Cogida_Escuela_Atras_Right",
    "Cogida_Escuela_Atras_Left", "Cogida_Escuela_Atras_Front", "Cogida_Escuela_Atras_Back",
    "Cogida_Escuela_Right_Right", "Cogida_Escuela_Right_Left", "Cogida_Escuela_Front_Right",
    "Cogida_Escuela_Back_Right", "Cogida_Escuela_Left_Right", "Cogida_Escuela_Left_Left",
    "Cogida_Escuela_Front_Left", "Cogida_Escuela_Back_Left",
    // The teacher's demonstrations.
    "Banderillas_Escuela", "Neutro_Escuela"};

// How far a clip carries him: keys over the clip's length (fractions),
// each with the side (+ along his x), forward and yaw (+ toward his x)
// reached.
struct MotionKey {
    float at;
    float side, forward, yaw;
};
using MotionPath = std::vector<MotionKey>;

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The start of the kill's approach: forward and to his x side.
constexpr float kKillStep = 0.6f;
constexpr float kKillSideStep = 0.5f;
// Going in with the sword: from the kill point to 1.33 before the bull's
// node, the blade then in the withers.
constexpr float kKillRun = 3.0f;

// The clip's root motion, or none. Behind a burladero he faces the barrier;
// an exit steps clear of the boards to its side, turns about to face the
// ring and walks into it before the state ends (the exit records end at 0.8
// of the clip). The kill: squaring up turns him a quarter to his x side,
// where the bull must stand, before 0.9 of the clip; the start of the
// approach carries him a step forward and half a step to his x side, onto
// the kill point 4.33 ahead of the bull a little off its line, before 0.7;
// going in carries him three metres at the bull, over the horns to the
// withers, before 0.8. The passes keep his feet planted.
std::optional<MotionPath> MotionOf(std::string_view clip)
{
    constexpr float kQuarterTurn = 1.5707964f;
    if (clip == "Matar_Posicionarse") return MotionPath{{0.0f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.75f, 0, 0, kQuarterTurn}};
    if (clip == "Matar_Principio") return MotionPath{{0.0f, 0, 0, 0}, {0.6f, kKillSideStep, kKillStep, 0}};
    if (clip == "Matar_Matar") return MotionPath{{0.0f, 0, 0, 0}, {0.3f, 0, 0.2f, 0}, {0.7f, 0, kKillRun, 0}};
    if (clip.find("_Burladero_Out_") == std::string_view::npos) return std::nullopt;
    const float left = EndsWith(clip, "_Left") ? 1.0f : -1.0f;
    constexpr float kHalfTurn = 3.14159265f;
    return MotionPath{{0.0f, 0, 0, 0},
                      {0.4f, 1.9f * left, 0.0f, 0},
                      {0.55f, 1.9f * left, -0.3f, kHalfTurn * left},
                      {0.78f, 1.9f * left, -2.6f, kHalfTurn * left}};
}

// How far a banderilla's point lies from the shoulder it hangs from.
constexpr float kBanderillaReach = 1.05f;

// While the banderillas go in, each raised arm also turns in about the
// vertical until the two points meet in the middle (1.05 × sin 0.24 is the
// shoulders' 0.25 out), and each stick turns back about the raised arm's
// upward axis to point straight back: the two sticks lie together and meet
// the withers in the same moment, whichever way the bull crosses, and the
// charge takes the pair (it takes the second stick only if it is in when the
// first is).
constexpr float kPlacingInward = 0.24f;

// The arms' angle about x while the banderillas go in: a little over level
// (a quarter turn forward) for the low pair, more for the medium and high,
// so the points meet the withers 1.3 to 1.5 above the sand.
std::optional<float> PlacingRaise(std::string_view clip)
{
    if (clip.rfind("Banderillas_Right_", 0) != 0 && clip.rfind("Banderillas_Left_", 0) != 0) return std::nullopt;
    if (EndsWith(clip, "_Low")) return -1.54f;
    if (EndsWith(clip, "_Medium")) return -1.60f;
    if (EndsWith(clip, "_High")) return -1.66f;
    return std::nullopt;
}

// Going in with the sword the right arm comes up nearly level and holds
// there: the blade, which hangs from the fist, then points ahead a little
// down at the height of the withers.
constexpr float kThrustRaise = -1.5f;
// The sword's turn about x in the fist: the blade runs down the hanging arm
// and a little behind it, so the raised arm points it ahead.
constexpr float kSwordInFist = 1.6f;

// A placing clip plays five times slower than the fight, from the run's
// release some four metres before the bull: three quarters of it (where the
// torero's control comes back) is over as the bull meets the sticks, and he
// runs on out of its way instead of turning on the spot as it passes.
constexpr float kPlacingSeconds = 0.7f;

float ClipSeconds(std::size_t index)
{
    if (IsPaseClip(kClips[index])) {
        return PaseSeconds(kClips[index]);
    }
    return PlacingRaise(kClips[index]) ? kPlacingSeconds : 1.0f + 0.1f * static_cast<float>(index % 5);
}

constexpr const char* kMotionChannels[6] = {"translateX", "translateY", "translateZ",
                                            "rotateX",    "rotateY",    "rotateZ"};
constexpr const char* kTransformAttributes[6] = {"TranslateX", "TranslateY", "TranslateZ",
                                                 "RotateX",    "RotateY",    "RotateZ"};

constexpr Vector4D kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4D kGold{0.96f, 0.78f, 0.25f, 1.0f};
constexpr Vector4D kJacket{0.9f, 0.7f, 0.2f, 1.0f};
constexpr Vector4D kPink{0.98f, 0.6f, 0.72f, 1.0f};
constexpr Vector4D kBlack{0.08f, 0.07f, 0.07f, 1.0f};
constexpr Vector4D kSkin{0.9f, 0.7f, 0.55f, 1.0f};

class ToreroBuilder {
public:
    ToreroBuilder(j4SceneGraph& scene, const ToreroOptions& options) : kit_(scene), options_(options) {}

    void Build()
    {
        bodyShader_ = kit_.UnlitShader("Torero_sh", kit_.Texture("Torero_tex", kToreroJacketSide, kToreroJacketSide,
                                                                 ToreroJacketTexels()));
        auto* root = Node("Matador", nullptr, {0, 0, 0});
        auto* surface = Node("Matador_Surface", root, {0, 0, 0});
        auto* body = Node("Torero389", surface, {0, 0, 0});
        if (body != nullptr) {
            if (Keep("ToreroShape389_Orig")) ToreroJacket(figure_, body, bodyShader_);
            ToreroBody(figure_, body);
        }
        for (const char* blend : {"Matador1_778", "Matador1_1450", "Matador1_1158"}) {
            if (!Keep(blend)) continue;
            auto* mesh = kit_.AddLoose<j4BlendMesh>(blend);
            mesh->SetNumberTargets(14);
        }
        CollisionBox("Torero_Collision_Wide", root, 0.6f);
        for (int i = 1; i <= 6; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Robocollision%d", i);
            CollisionBox(name, root, 0.15f);
        }
        auto* neck = Full("Rotate_Neck", root, kToreroNeck);
        if (neck != nullptr) ToreroHead(figure_, neck);
        auto* hat = Full("Montera1", neck, kToreroMontera);
        if (auto* montera = Node("montera", hat != nullptr ? static_cast<j4HierarchyBase*>(hat) : root, {0, 0, 0})) {
            ToreroMontera(figure_, montera);
        }
        auto* right = Full("Brazo_Der", root, kToreroRightShoulder);
        auto* left = Full("Brazo_Izq", root, {-kToreroRightShoulder.x, kToreroRightShoulder.y, kToreroRightShoulder.z});
        j4HierarchyBase* rightParent = right != nullptr ? static_cast<j4HierarchyBase*>(right) : root;
        j4HierarchyBase* leftParent = left != nullptr ? static_cast<j4HierarchyBase*>(left) : root;
        if (right != nullptr) ToreroArm(figure_, right, "Right");
        if (left != nullptr) ToreroArm(figure_, left, "Left");
        // Each banderilla node is the stick's point, a hand's length past the
        // fist, so a hanging arm holds it pointing at the sand.
        j4Transform* stickRight = Node("Banderilla_Right", rightParent, {0, -kBanderillaReach, 0});
        j4Transform* stickLeft = Node("Banderilla_Left", leftParent, {0, -kBanderillaReach, 0});
        Banderilla(stickRight, "Banderilla_Right");
        Banderilla(stickLeft, "Banderilla_Left");
        // The sword in the right fist, brought in before his middle so that
        // it goes in along the line he runs at the bull.
        auto* sword = Node("Espada", rightParent, {-0.25f, -0.55f, 0.1f});
        if (sword != nullptr) sword->SetRotate(Vector3D{kSwordInFist, 0.0f, 0.0f});
        Node("Espada_Aim", sword != nullptr ? static_cast<j4HierarchyBase*>(sword) : root, {0, 0, 0.8f});
        Node("Footprint_Right", root, {0.12f, 0, 0});
        Node("Footprint_Left", root, {-0.12f, 0, 0});
        Node("Esclavina", root, {0, 1.4f, 0});
        if (auto* alt = Node("Matojo", root, {0, 0, 0})) Mesh("polySurfaceShape6_Orig", alt, 0.3f, 1.5f);
        if (Keep("Rirezi") && right != nullptr) Manager(right, left, stickRight, stickLeft);
        Motion();
    }

    static constexpr const char* kMotionNode = "Matador_Motion";

private:
    bool Keep(const char* name) const { return options_.Keeps(name); }

    j4Transform* Node(const char* name, j4HierarchyBase* parent, Vector3D at)
    {
        return kit_.Transform(name, parent, at, options_);
    }
    j4Transform* Full(const char* name, j4HierarchyBase* parent, Vector3D at)
    {
        return kit_.Transform(name, parent, at, options_, true);
    }
    void Mesh(const char* name, j4HierarchyBase* parent, float halfWidth, float height)
    {
        if (!Keep(name)) return;
        kit_.Quad(name, parent, -halfWidth, 0.0f, halfWidth, height, 0.0f, {0, 0}, {1, 1}, bodyShader_);
    }
    // A banderilla: a wooden stick of 0.6 running from its point (the node)
    // up the node's y axis to the grip, wrapped in two bands of coloured
    // paper below the grip. Its first 0.4 is what the bull's shoulders take.
    // The stick is the node's one mesh (what the horns and the cart's back
    // touch); the paper sits under a transform of its own.
    void Banderilla(j4Transform* point, const std::string& name)
    {
        if (point == nullptr) return;
        constexpr Vector4D kWood{0.55f, 0.4f, 0.22f, 1.0f};
        constexpr Vector4D kRed{0.8f, 0.1f, 0.12f, 1.0f};
        constexpr Vector4D kYellow{0.95f, 0.8f, 0.15f, 1.0f};
        kit_.Box((name + "Stick").c_str(), point, {0, 0.3f, 0}, {0.02f, 0.3f, 0.02f}, figure_.Paint(kWood), kWood);
        auto* paper = kit_.Add<j4Transform>((name + "Paper").c_str(), point);
        kit_.Box((name + "PaperRed").c_str(), paper, {0, 0.5f, 0}, {0.045f, 0.07f, 0.045f}, figure_.Paint(kRed), kRed);
        kit_.Box((name + "PaperYellow").c_str(), paper, {0, 0.34f, 0}, {0.045f, 0.07f, 0.045f}, figure_.Paint(kYellow), kYellow);
    }
    void CollisionBox(const char* name, j4HierarchyBase* parent, float half)
    {
        if (auto* node = Node(name, parent, {0, 0.9f, 0})) {
            // What the game tests for contact: never drawn.
            j4Mesh* shape = kit_.Quad((std::string(name) + "Shape").c_str(), node, -half, -0.9f, half, 0.9f, 0.0f,
                                      {0, 0}, {1, 1}, figure_.Paint());
            shape->Visible = 0;
        }
    }
    // Every clip swings the right arm forward and back about x and keeps the
    // left one down, except the placing of the banderillas: both arms come
    // up level with the shoulders and hold there, the points reaching over
    // the bull's withers; and the sword's thrust, the right arm alone.
    void Manager(j4Transform* right, j4Transform* left, j4Transform* stickRight, j4Transform* stickLeft)
    {
        // Outputs: each arm's turn about x, then each arm's turn about y,
        // then each stick's turn about z (the sticks only with both arms).
        const bool both = left != nullptr && stickRight != nullptr && stickLeft != nullptr;
        auto* manager = both ? kit_.ClipManager("Rirezi", std::size(kClips),
                                                {{right, "RotateX"},
                                                 {left, "RotateX"},
                                                 {right, "RotateY"},
                                                 {left, "RotateY"},
                                                 {stickRight, "RotateZ"},
                                                 {stickLeft, "RotateZ"}})
                             : kit_.ClipManager("Rirezi", std::size(kClips), {{right, "RotateX"}});
        for (std::size_t i = 0; i < std::size(kClips); ++i) {
            const std::string name = kClips[i];
            const float seconds = ClipSeconds(i);
            std::vector<j4AnimationCurve*> curves;
            const std::vector<float> at = {0.0f, 0.3f * seconds, 0.9f * seconds, seconds};
            const auto still = [&](const char* suffix) {
                return kit_.FlatCurve(name + suffix, {0.0f, seconds}, {0.0f, 0.0f});
            };
            const auto held = [&](const char* suffix, float value) {
                return kit_.FlatCurve(name + suffix, at, {0.0f, value, value, 0.0f});
            };
            const std::optional<float> raise = PlacingRaise(name);
            if (raise) {
                curves.push_back(held("_crv", *raise));
                if (both) curves.push_back(held("_left_crv", *raise));
            } else if (name == "Matar_Matar") {
                curves.push_back(held("_crv", kThrustRaise));
                if (both) curves.push_back(still("_left_crv"));
            } else {
                curves.push_back(
                    kit_.SwingCurve(name + "_crv", seconds, 0.0f, -0.4f - 0.05f * static_cast<float>(i % 7)));
                if (both) curves.push_back(still("_left_crv"));
            }
            if (both && raise) {
                curves.push_back(held("_turn_crv", -kPlacingInward));
                curves.push_back(held("_left_turn_crv", kPlacingInward));
                curves.push_back(held("_stick_crv", kPlacingInward));
                curves.push_back(held("_left_stick_crv", -kPlacingInward));
            } else if (both) {
                for (const char* suffix : {"_turn_crv", "_left_turn_crv", "_stick_crv", "_left_stick_crv"}) {
                    curves.push_back(still(suffix));
                }
            }
            manager->Clips->ClipArray[i].Assign(kit_.Clip(name, seconds, false, curves));
        }
    }

    // "Matador_Motion" holds one "<clip>_Curves" node per moving clip with
    // its six channel curves; the archive writes them as "CRV_<clip>".
    void Motion()
    {
        auto* motion = kit_.Add<j4Transform>(kMotionNode);
        for (std::size_t i = 0; i < std::size(kClips); ++i) {
            const std::optional<MotionPath> path = MotionOf(kClips[i]);
            if (!path) continue;
            const float seconds = ClipSeconds(i);
            const std::string name = kClips[i];
            auto* holder = kit_.Add<j4Transform>((name + "_Curves").c_str(), motion);
            for (int k = 0; k < 6; ++k) {
                auto* curve = kit_.AddLoose<j4AnimationCurve>((name + "_" + kMotionChannels[k]).c_str());
                curve->SetKeyCount(static_cast<int>(path->size()));
                for (std::size_t n = 0; n < path->size(); ++n) {
                    const MotionKey& key = (*path)[n];
                    const float value = k == 0 ? key.side : k == 2 ? key.forward : k == 4 ? key.yaw : 0.0f;
                    curve->Keys.Times()[n] = key.at * seconds;
                    curve->Keys.Values()[n] = value;
                    curve->Keys.InSlopes()[n] = 0.0f;
                    curve->Keys.OutSlopes()[n] = 0.0f;
                }
                holder->Connect(curve, static_cast<std::uint32_t>(curve->FindAttribute("CurrentValue")),
                                static_cast<std::uint32_t>(holder->FindAttribute(kTransformAttributes[k])), 0, 0,
                                1.0f);
            }
        }
    }

    GraphKit kit_;
    FigureKit figure_{kit_, "Torero_Paint"};
    const ToreroOptions& options_;
    j4Shader* bodyShader_ = nullptr;
};

}  // namespace

namespace {

// The capote's pases (those of the first tercio) and the muleta's, by the
// names their clips take, alone or followed by the side or hand.
constexpr std::string_view kCapotePases[] = {"Veronica", "Belmontina",  "Navarra",     "Chicuelina", "Gaonera",
                                             "Delantal", "Larga_Cordobesa", "Larga",   "Farol",      "Portagayola",
                                             "Capotazo", "Mariposa",    "Quite"};
constexpr std::string_view kMuletaPases[] = {"Vuelta",       "Telefono", "Derechazo", "Natural",     "Testud",
                                             "Desprecio",    "Tiron",    "Pedresina", "Doblon",      "Abanico",
                                             "Doblon_Pecho", "Pecho",    "Molinete",  "Trincherazo", "Kikiriki"};

bool NamesOneOf(std::span<const std::string_view> pases, std::string_view clip)
{
    for (std::string_view pase : pases) {
        if (clip == pase || (clip.starts_with(pase) && (clip.substr(pase.size()) == "_Right" ||
                                                        clip.substr(pase.size()) == "_Left"))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsPaseClip(std::string_view clip)
{
    return NamesOneOf(kCapotePases, clip) || NamesOneOf(kMuletaPases, clip);
}

float PaseSeconds(std::string_view clip)
{
    return NamesOneOf(kCapotePases, clip) ? kCapotePaseSeconds : kPaseSeconds;
}

std::vector<std::uint8_t> ToreroJacketTexels()
{
    constexpr int side = kToreroJacketSide;
    std::vector<std::uint8_t> jacket(static_cast<std::size_t>(side * side * 4));
    for (std::size_t i = 0; i < static_cast<std::size_t>(side * side); ++i) {
        const bool braid = (i / side) % 32 < 6 || (i % side) % 32 < 4;
        jacket[i * 4 + 0] = braid ? 40 : 70;    // blue
        jacket[i * 4 + 1] = braid ? 150 : 200;  // green
        jacket[i * 4 + 2] = braid ? 200 : 245;  // red
        jacket[i * 4 + 3] = 255;
    }
    return jacket;
}

j4Mesh* ToreroJacket(FigureKit& figure, j4HierarchyBase* body, j4Shader* jacket)
{
    return figure.Blob("ToreroShape389_Orig", body, {0, 1.22f, 0}, {0.2f, 0.26f, 0.13f}, kWhite, jacket, 10, 6);
}

void ToreroBody(FigureKit& figure, j4HierarchyBase* body)
{
    figure.Blob("Torero_Shirt", body, {0, 1.28f, 0.085f}, {0.07f, 0.14f, 0.06f}, kWhite, nullptr, 6, 4);
    figure.Blob("Torero_Hips", body, {0, 0.93f, 0}, {0.17f, 0.13f, 0.12f}, kGold, nullptr, 8, 4);
    for (const float side : {1.0f, -1.0f}) {
        const std::string leg = side > 0 ? "Torero_Leg_R" : "Torero_Leg_L";
        const float x = side * 0.095f;
        figure.Limb((leg + "_Thigh").c_str(), body, {x, 0.92f, 0}, {x, 0.5f, 0.01f}, 0.08f, 0.065f, kGold);
        figure.Limb((leg + "_Stocking").c_str(), body, {x, 0.52f, 0.01f}, {x, 0.06f, 0}, 0.06f, 0.042f, kPink);
        figure.Limb((leg + "_Slipper").c_str(), body, {x, 0.05f, -0.04f}, {x, 0.035f, 0.13f}, 0.045f, 0.035f,
                    kBlack);
    }
}

void ToreroHead(FigureKit& figure, j4HierarchyBase* neck)
{
    figure.Limb("Torero_Neck", neck, {0, -0.08f, 0}, {0, 0.05f, 0}, 0.05f, 0.05f, kSkin);
    figure.Blob("Torero_Face", neck, {0, 0.12f, 0.01f}, {0.085f, 0.11f, 0.095f}, kSkin, nullptr, 8, 5);
    figure.Limb("Torero_Nose", neck, {0, 0.13f, 0.09f}, {0, 0.1f, 0.135f}, 0.022f, 0.0f, kSkin, nullptr, 4);
    figure.Blob("Torero_Hair", neck, {0, 0.16f, -0.025f}, {0.092f, 0.085f, 0.095f}, kBlack, nullptr, 8, 4);
}

void ToreroMontera(FigureKit& figure, j4HierarchyBase* montera)
{
    figure.Blob("MonteraShape", montera, {0, 0, 0}, {0.12f, 0.05f, 0.1f}, kBlack, nullptr, 8, 4);
    for (const float side : {1.0f, -1.0f}) {
        figure.Blob(side > 0 ? "MonteraLobe_R" : "MonteraLobe_L", montera, {side * 0.1f, 0.02f, -0.01f},
                    {0.06f, 0.05f, 0.06f}, kBlack, nullptr, 6, 3);
    }
}

void ToreroArm(FigureKit& figure, j4HierarchyBase* arm, const std::string& side)
{
    const std::string base = "Torero_Arm_" + side;
    figure.Blob((base + "_Epaulette").c_str(), arm, {0, 0.03f, 0}, {0.075f, 0.05f, 0.075f}, kGold, nullptr, 6, 3);
    figure.Limb((base + "_Upper").c_str(), arm, {0, 0.02f, 0}, {0, -0.3f, 0}, 0.055f, 0.05f, kJacket);
    figure.Limb((base + "_Fore").c_str(), arm, {0, -0.3f, 0}, {0, -0.55f, 0.02f}, 0.05f, 0.04f, kJacket);
    figure.Blob((base + "_Hand").c_str(), arm, {0, -0.6f, 0.02f}, {0.04f, 0.05f, 0.035f}, kSkin, nullptr, 6, 3);
}

bool WriteTorero(DataSink& sink, const char* file, const ToreroOptions& options)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    {
        ToreroBuilder builder(*scene, options);
        builder.Build();
        scene->RebuildLists();
    }
    return WriteSceneFile(sink, file, *scene, ToreroBuilder::kMotionNode);
}

bool BuildTorero(DataSink& sink)
{
    return WriteTorero(sink, kToreroFile);
}

}  // namespace gamedata
