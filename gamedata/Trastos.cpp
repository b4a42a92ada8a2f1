// The cloths. Each holds "Trapo_Main" (set on the torero's root every frame)
// with the cloth under it (its hand locators and two side meshes), the cloth
// locator "Trapo_Locator" (a ground marker as its one child) under an
// untransformed parent, and the clip manager "Trapo_Anim" with the cloth's
// copy of every clip the torero plays with it, stored as "C_"/"M_" and the
// clip's name. The clips swing the cloth; the muleta's also carry it out to
// the side of the hand that holds it, and the capote's pases to the pase's
// side: the bull charges the point between the hands (beyond the outer hand
// in a capote pase), and a cloth held in front would bring it onto the
// torero.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Clip.h"
#include "engine/motion/j4Joint.h"
#include "engine/render/j4ClusterMesh.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4SceneGraph.h"
#include "gamedata/Families.h"
#include "gamedata/GraphArchive.h"
#include "gamedata/SceneKit.h"
#include "gamedata/Torero.h"
#include "gamedata/Trastos.h"

namespace gamedata {

namespace {

constexpr const char* kCapoteClips[] = {
    "Capote_Right", "Capote_Left", "Capote_Back", "Walk_Capote_Forward", "Walk_Capote_Backward",
    "Walk_Capote_Right", "Walk_Capote_Left", "Walk_Capote_Back_Forward", "Walk_Capote_Back_Backward",
    "Walk_Capote_Back_Right", "Walk_Capote_Back_Left", "Run_Capote_Forward", "Run_Capote_Backward",
    "Run_Capote_Right", "Run_Capote_Left", "Cite_Capote_Right", "Cite_Capote_Left", "Cite_Capote_Back",
    "Veronica_Right", "Veronica_Left", "Belmontina_Right", "Belmontina_Left", "Navarra_Right", "Navarra_Left",
    "Chicuelina_Right", "Chicuelina_Left", "Gaonera_Right", "Gaonera_Left", "Delantal_Right", "Delantal_Left",
    "Larga_Cordobesa_Right", "Larga_Cordobesa_Left", "Larga_Right", "Larga_Left", "Farol_Right", "Farol_Left",
    "Portagayola_Right", "Portagayola_Left", "Capotazo_Right", "Capotazo_Left", "Mariposa_Right",
    "Mariposa_Left", "Quite_Right", "Quite_Left", "Desarme_Right", "Desarme_Left", "Arrodillarse",
    "Cogida_Front", "Cogida_Back", "Cogida_Right", "Cogida_Left", "Cogida_Front_Right", "Cogida_Front_Left",
    "Cogida_Back_Right", "Cogida_Back_Left", "Cogida_Right_Right", "Cogida_Right_Left", "Cogida_Left_Right",
    "Cogida_Left_Left", "Banderillas_Left_Low", "Banderillas_Left_Medium", "Banderillas_Left_High",
    "Banderillas_Right_Low", "Banderillas_Right_Medium", "Banderillas_Right_High", "Cite_Banderillas_Right",
    "Cite_Banderillas_Left",
    // The cloth changes.
    "Capote_Backward", "Capote_Forward",
    // The teacher's demonstrations.
    "Arrodillado"};

constexpr const char* kMuletaClips[] = {
    "Banderillas_Neutro", "Neutro_Front_Right", "Neutro_Side_Right", "Neutro_Pecho_Right", "Neutro_Front_Left",
    "Neutro_Side_Left", "Neutro_Pecho_Left", "Walk_Muleta_Right_Forward", "Walk_Muleta_Left_Forward",
    "Walk_Muleta_Right_Backward", "Walk_Muleta_Left_Backward", "Walk_Muleta_Right_Right",
    "Walk_Muleta_Left_Right", "Walk_Muleta_Right_Left", "Walk_Muleta_Left_Left", "Run_Muleta_Right_Forward",
    "Run_Muleta_Left_Forward", "Run_Muleta_Right_Backward", "Run_Muleta_Left_Backward",
    "Run_Muleta_Right_Right", "Run_Muleta_Left_Right", "Run_Muleta_Right_Left", "Run_Muleta_Left_Left",
    "Cite_Front_Right", "Cite_Side_Right", "Cite_Pecho_Right", "Cite_Front_Left", "Cite_Side_Left",
    "Cite_Pecho_Left", "Cruzar_Cite_Right", "Cruzar_Cite_Left", "Vuelta_Right", "Vuelta_Left",
    "Telefono_Right", "Telefono_Left", "Derechazo", "Natural", "Testud_Left", "Desprecio", "Tiron_Right",
    "Tiron_Left", "Pedresina", "Doblon_Right", "Doblon_Left", "Abanico_Right", "Abanico_Left",
    "Doblon_Pecho_Right", "Doblon_Pecho_Left", "Pecho_Right", "Pecho_Left", "Molinete_Right", "Molinete_Left",
    "Trincherazo", "Kikiriki", "Matar", "Arrodillarse",
    // The cloth changes.
    "Cambiar_Muleta_Right_Left", "Cambiar_Muleta_Left_Right",
    // The teacher's demonstrations.
    "Matar_Posicionarse", "Matar_Posicionarse_Neutro", "Matar_Principio", "Matar_Principio_Neutro", "Matar_Matar"};

constexpr float kClipSeconds = 1.0f;

// How far out to the torero's right (+x) or left the muleta is held.
constexpr float kMuletaSide = 1.2f;

// A capote pase holds the cloth out at arm's length to the pase's side,
// reached within the first 0.15 of the clip: the bull, which charges the
// point beyond the outer hand, then runs well wide of the torero.
constexpr float kCapoteSide = 1.2f;
constexpr float kCapoteOut = 0.15f;

// The muleta's side in a clip: the hand the clip names first (the
// right-hand and the natural pases by their names); none in the clips that
// name no hand or change hands.
float MuletaSide(std::string_view clip)
{
    if (clip == "Derechazo") {
        return kMuletaSide;
    }
    if (clip == "Natural") {
        return -kMuletaSide;
    }
    if (clip.starts_with("Cambiar_Muleta")) {
        return 0.0f;
    }
    const std::size_t right = clip.find("Right");
    const std::size_t left = clip.find("Left");
    if (right == left) {
        return 0.0f;  // neither
    }
    return right < left ? kMuletaSide : -kMuletaSide;
}

// The capote's side in a pase clip: the side it names; none in the other
// clips.
float CapoteSide(std::string_view clip)
{
    if (!IsPaseClip(clip)) {
        return 0.0f;
    }
    return clip.ends_with("_Right") ? kCapoteSide : clip.ends_with("_Left") ? -kCapoteSide : 0.0f;
}

class ClothBuilder {
public:
    ClothBuilder(j4SceneGraph& scene, bool muleta, const ClothOptions& options)
        : kit_(scene), muleta_(muleta), options_(options)
    {
    }

    void Build()
    {
        auto* main = Transform("Trapo_Main", nullptr, {0, 0, 0});
        const Vector2D uv0{0, 0}, uv1{1, 1};
        // The cloth swings about the line of the hands and carries them.
        auto* cloth = kit_.Transform("Trapo_Cloth", main, {0.0f, 1.1f, 0.35f});
        Transform("Trapo_Locator_Left", cloth, {-0.5f, 0.0f, 0.0f});
        Transform("Trapo_Locator_Right", cloth, {0.5f, 0.0f, 0.0f});
        // The capote is magenta on its face and yellow on its back; the
        // muleta red on both. Side 1 faces forward, side 2 back.
        const char* prefix = muleta_ ? "Muleta" : "Capote";
        if (Keep("Trapo_Side1")) {
            kit_.Quad("Trapo_Side1", cloth, -0.55f, -0.8f, 0.55f, 0.0f, 0.01f, uv0, uv1,
                      Flat(std::string(prefix) + "_Face", muleta_ ? kRed : kMagenta));
        }
        if (Keep("Trapo_Side2")) {
            kit_.Quad("Trapo_Side2", cloth, 0.55f, -0.8f, -0.55f, 0.0f, -0.01f, uv1, uv0,
                      Flat(std::string(prefix) + "_Back", muleta_ ? kRed : kYellow));
        }
        // Added last: a graph read back lists a node's children last first.
        ContactShape(main, cloth);
        auto* parent = kit_.Add<j4Transform>("Trapo_Locator_Parent");
        if (auto* locator = Transform("Trapo_Locator", parent, {0, 0, 0})) {
            kit_.Quad("Trapo_Locator_Mark", locator, -0.1f, -0.1f, 0.1f, 0.1f, 0.0f, uv0, uv1,
                      Flat(std::string(prefix) + "_Mark", kMark));
        }
        if (Keep("Trapo_Anim")) {
            Manager(cloth);
        }
    }

private:
    bool Keep(const char* name) const { return options_.Keeps(name); }

    // What the bull's contact tests meet, as the cloth's first child: a
    // deformed mesh whose skin brings a sheet from its rest shape, far below
    // the ring, to where it is. The bull's body test reads the rest shape and
    // so never takes the cloth for the torero; its cloth test deforms it
    // first and meets the sheet. Joints at the sheet's corners make the
    // skin's bounds the sheet's. Never drawn.
    // The sheet is the cloth where the torero holds it in front of him, and
    // its bone is "Trapo_Main", which stays with him: a bull that follows
    // the cloth out to the pase's side passes clear of it, and one that
    // comes in on the torero's hands (a pase begun late, or none) takes the
    // cloth from them.
    void ContactShape(j4Transform* main, j4Transform* cloth)
    {
        constexpr float kRestDepth = 100.0f;
        constexpr float kHalfWidth = 0.55f, kTop = 1.1f, kBottom = 0.3f, kAhead = 0.35f;
        for (const float x : {-kHalfWidth, kHalfWidth}) {
            for (const float y : {kBottom, kTop}) {
                const std::string name = std::string("Trapo_ClothCorner_") + (x < 0.0f ? "Left" : "Right") +
                                         (y < kTop ? "" : "_Top");
                kit_.Add<j4Joint>(name.c_str(), main)->SetTranslate({x, y, kAhead});
            }
        }
        auto* deformed = kit_.Add<j4DeformedMesh>("Trapo_ClothDeformed", cloth);
        deformed->Visible = 0;
        auto* sheet = kit_.AddLoose<j4Mesh>("Trapo_ClothShape");
        sheet->Allocate(4, 1);
        const Vector3D corners[4] = {{-kHalfWidth, kBottom - kRestDepth, 0.0f},
                                     {kHalfWidth, kBottom - kRestDepth, 0.0f},
                                     {-kHalfWidth, kTop - kRestDepth, 0.0f},
                                     {kHalfWidth, kTop - kRestDepth, 0.0f}};
        sheet->SetVertexPositions(corners, 4);
        for (int i = 0; i < 4; ++i) {
            sheet->Normals[i] = {0, 0, 1};
            sheet->Colors[i] = {1, 1, 1, 1};
        }
        sheet->ComputeBounds();
        sheet->SetIndexListCount(1);
        sheet->AllocateIndexList(6, 0);
        const std::uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        sheet->SetIndexList(triangles, 0, 6);
        deformed->OriginalMesh.Assign(sheet);

        auto* skin = kit_.AddLoose<j4ClusterMesh>("Trapo_ClothSkin");
        skin->AllocateTransforms(1);
        skin->pTransformArray[0].Assign(main);
        j4ClusterWeights* weights = skin->Weights();
        weights->BindMatrices[0] = Matrix4D::MakeTranslation(0.0f, kRestDepth, kAhead);
        for (std::uint32_t v = 0; v < 4; ++v) {
            j4ClusterWeightEntry entry;
            entry.VertexIndex = v;
            entry.Count = 1;
            entry.Weights = std::make_unique<float[]>(1);
            entry.Transforms = std::make_unique<std::uint32_t[]>(1);
            entry.Weights[0] = 1.0f;
            entry.Transforms[0] = 0;
            weights->Entries.push_back(std::move(entry));
        }
        weights->NumberDeformedVertices = 4;
        weights->UpdateInfluences(1);
        skin->VerticesAmount = 4;
        skin->OriginalMesh = deformed->NodeID;
    }

    // Texels (blue, green, red, alpha) of one colour.
    struct Bgr {
        std::uint8_t b, g, r;
    };
    static constexpr Bgr kMagenta{150, 30, 200};
    static constexpr Bgr kYellow{40, 200, 245};
    static constexpr Bgr kRed{30, 25, 200};
    static constexpr Bgr kMark{70, 110, 150};

    // An unlit shader of one flat colour, "<name>_sh" over "<name>_tex".
    j4Shader* Flat(const std::string& name, Bgr colour)
    {
        std::vector<std::uint8_t> texels(16);
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = colour.b;
            texels[i + 1] = colour.g;
            texels[i + 2] = colour.r;
            texels[i + 3] = 255;
        }
        return kit_.UnlitShader((name + "_sh").c_str(), kit_.Texture((name + "_tex").c_str(), 2, 2, texels));
    }

    j4Transform* Transform(const char* name, j4HierarchyBase* parent, Vector3D at)
    {
        return kit_.Transform(name, parent, at, options_);
    }

    // Every clip swings the cloth forward and back about x, each by its
    // own angle; a muleta clip also carries it to its side within the first
    // fifth, a capote pase to the pase's side sooner. A pase clip lasts as
    // long as the torero's.
    void Manager(j4Transform* cloth)
    {
        const std::span<const char* const> clips = muleta_ ? std::span<const char* const>(kMuletaClips)
                                                           : std::span<const char* const>(kCapoteClips);
        auto* manager = kit_.ClipManager("Trapo_Anim", clips.size(), {{cloth, "RotateX"}, {cloth, "TranslateX"}});
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const std::string name = (muleta_ ? "M_" : "C_") + std::string(clips[i]);
            const float swing = 0.2f + 0.05f * static_cast<float>(i % 10);
            const float seconds = IsPaseClip(clips[i]) ? PaseSeconds(clips[i]) : kClipSeconds;
            std::vector<j4AnimationCurve*> curves{kit_.SwingCurve(name + "_crv", seconds, 0.0f, swing)};
            const float side = muleta_ ? MuletaSide(clips[i]) : CapoteSide(clips[i]);
            const float out = muleta_ ? 0.2f : kCapoteOut;
            curves.push_back(kit_.FlatCurve(name + "_side", {0.0f, out * seconds, seconds}, {0.0f, side, side}));
            manager->Clips->ClipArray[i].Assign(kit_.Clip(name, seconds, false, curves));
        }
    }

    GraphKit kit_;
    bool muleta_;
    const ClothOptions& options_;
};

}  // namespace

bool WriteCloth(DataSink& sink, bool muleta, const char* file, const ClothOptions& options)
{
    Ref<j4SceneGraph> scene(new j4SceneGraph);
    scene->BindAttributeTable();
    {
        ClothBuilder builder(*scene, muleta, options);
        builder.Build();
        scene->RebuildLists();
    }
    return WriteSceneFile(sink, file, *scene);
}

bool BuildCloths(DataSink& sink)
{
    return WriteCloth(sink, false, kCapoteFile) && WriteCloth(sink, true, kMuletaFile);
}

}  // namespace gamedata
