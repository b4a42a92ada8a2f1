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

float ClipSeconds(std::size_t index)
{
    return IsPaseClip(kClips[index]) ? kPaseSeconds : 1.0f + 0.1f * static_cast<float>(index % 5);
}

constexpr const char* kMotionChannels[6] = {"translateX", "translateY", "translateZ",
                                            "rotateX",    "rotateY",    "rotateZ"};
constexpr const char* kTransformAttributes[6] = {"TranslateX", "TranslateY", "TranslateZ",
                                                 "RotateX",    "RotateY",    "RotateZ"};

class ToreroBuilder {
public:
    ToreroBuilder(j4SceneGraph& scene, const ToreroOptions& options) : kit_(scene), options_(options) {}

    void Build()
    {
        std::vector<std::uint8_t> skin(256 * 256 * 4);
        for (std::size_t i = 0; i < 256 * 256; ++i) {
            const std::uint8_t shade = static_cast<std::uint8_t>(150 + (i / 256) % 40);
            skin[i * 4 + 0] = static_cast<std::uint8_t>(shade / 3);
            skin[i * 4 + 1] = static_cast<std::uint8_t>(shade / 2);
            skin[i * 4 + 2] = shade;
            skin[i * 4 + 3] = 255;
        }
        bodyShader_ = kit_.UnlitShader("Torero_sh", kit_.Texture("Torero_tex", 256, 256, skin));

        auto* root = Node("Matador", nullptr, {0, 0, 0});
        auto* surface = Node("Matador_Surface", root, {0, 0, 0});
        if (auto* body = Node("Torero389", surface, {0, 0, 0})) Mesh("ToreroShape389_Orig", body, 0.25f, 1.6f);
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
        auto* neck = Full("Rotate_Neck", root, {0, 1.55f, 0});
        auto* hat = Full("Montera1", neck, {0, 0.2f, 0});
        Node("montera", hat != nullptr ? static_cast<j4HierarchyBase*>(hat) : root, {0, 0, 0});
        auto* right = Full("Brazo_Der", root, {0.25f, 1.35f, 0});
        auto* left = Full("Brazo_Izq", root, {-0.25f, 1.35f, 0});
        j4HierarchyBase* rightParent = right != nullptr ? static_cast<j4HierarchyBase*>(right) : root;
        j4HierarchyBase* leftParent = left != nullptr ? static_cast<j4HierarchyBase*>(left) : root;
        // Each banderilla node is the stick's point, a hand's length past the
        // fist, so a hanging arm holds it pointing at the sand.
        Banderilla(Node("Banderilla_Right", rightParent, {0, -kBanderillaReach, 0}), "Banderilla_Right");
        Banderilla(Node("Banderilla_Left", leftParent, {0, -kBanderillaReach, 0}), "Banderilla_Left");
        // The sword in the right fist, brought in before his middle so that
        // it goes in along the line he runs at the bull.
        auto* sword = Node("Espada", rightParent, {-0.25f, -0.55f, 0.1f});
        if (sword != nullptr) sword->SetRotate(Vector3D{kSwordInFist, 0.0f, 0.0f});
        Node("Espada_Aim", sword != nullptr ? static_cast<j4HierarchyBase*>(sword) : root, {0, 0, 0.8f});
        Node("Footprint_Right", root, {0.12f, 0, 0});
        Node("Footprint_Left", root, {-0.12f, 0, 0});
        Node("Esclavina", root, {0, 1.4f, 0});
        if (auto* alt = Node("Matojo", root, {0, 0, 0})) Mesh("polySurfaceShape6_Orig", alt, 0.3f, 1.5f);
        if (Keep("Rirezi") && right != nullptr) Manager(right, left);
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
        kit_.Box((name + "Stick").c_str(), point, {0, 0.3f, 0}, {0.02f, 0.3f, 0.02f}, nullptr, kWood);
        auto* paper = kit_.Add<j4Transform>((name + "Paper").c_str(), point);
        kit_.Box((name + "PaperRed").c_str(), paper, {0, 0.5f, 0}, {0.045f, 0.07f, 0.045f}, nullptr, kRed);
        kit_.Box((name + "PaperYellow").c_str(), paper, {0, 0.34f, 0}, {0.045f, 0.07f, 0.045f}, nullptr, kYellow);
    }
    void CollisionBox(const char* name, j4HierarchyBase* parent, float half)
    {
        if (auto* node = Node(name, parent, {0, 0.9f, 0})) {
            kit_.Quad((std::string(name) + "Shape").c_str(), node, -half, -0.9f, half, 0.9f, 0.0f, {0, 0}, {1, 1},
                      nullptr);
        }
    }
    // Every clip swings the right arm forward and back about x and keeps the
    // left one down, except the placing of the banderillas: both arms come
    // up level with the shoulders and hold there, the points reaching over
    // the bull's withers; and the sword's thrust, the right arm alone.
    void Manager(j4Transform* right, j4Transform* left)
    {
        auto* manager = left != nullptr
                            ? kit_.ClipManager("Rirezi", std::size(kClips), {{right, "RotateX"}, {left, "RotateX"}})
                            : kit_.ClipManager("Rirezi", std::size(kClips), {{right, "RotateX"}});
        for (std::size_t i = 0; i < std::size(kClips); ++i) {
            const std::string name = kClips[i];
            const float seconds = ClipSeconds(i);
            std::vector<j4AnimationCurve*> curves;
            const std::vector<float> at = {0.0f, 0.3f * seconds, 0.9f * seconds, seconds};
            if (const std::optional<float> raise = PlacingRaise(name)) {
                const std::vector<float> arm = {0.0f, *raise, *raise, 0.0f};
                curves.push_back(kit_.FlatCurve(name + "_crv", at, arm));
                if (left != nullptr) curves.push_back(kit_.FlatCurve(name + "_left_crv", at, arm));
            } else if (name == "Matar_Matar") {
                curves.push_back(kit_.FlatCurve(name + "_crv", at, {0.0f, kThrustRaise, kThrustRaise, 0.0f}));
                if (left != nullptr) curves.push_back(kit_.FlatCurve(name + "_left_crv", {0.0f, seconds}, {0.0f, 0.0f}));
            } else {
                curves.push_back(
                    kit_.SwingCurve(name + "_crv", seconds, 0.0f, -0.4f - 0.05f * static_cast<float>(i % 7)));
                if (left != nullptr) curves.push_back(kit_.FlatCurve(name + "_left_crv", {0.0f, seconds}, {0.0f, 0.0f}));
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
    const ToreroOptions& options_;
    j4Shader* bodyShader_ = nullptr;
};

}  // namespace

bool IsPaseClip(std::string_view clip)
{
    // The capote's and the muleta's pases, either hand or side.
    static constexpr std::string_view kPases[] = {
        "Veronica",    "Belmontina", "Navarra",   "Chicuelina", "Gaonera",   "Delantal", "Larga_Cordobesa",
        "Larga",       "Farol",      "Portagayola", "Capotazo", "Mariposa",  "Quite",    "Vuelta",
        "Telefono",    "Derechazo",  "Natural",   "Testud",     "Desprecio", "Tiron",    "Pedresina",
        "Doblon",      "Abanico",    "Doblon_Pecho", "Pecho",   "Molinete",  "Trincherazo", "Kikiriki"};
    for (std::string_view pase : kPases) {
        if (clip == pase || (clip.starts_with(pase) && (clip.substr(pase.size()) == "_Right" ||
                                                        clip.substr(pase.size()) == "_Left"))) {
            return true;
        }
    }
    return false;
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
