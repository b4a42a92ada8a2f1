// The tools on the generated cloths: loading and its failures, where the
// cloth locator goes, shadows, and the banderillas' two parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/j4BoundingBox.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/GBanderillas.h"
#include "game/torero/GTrapo.h"
#include "gamedata/Families.h"
#include "gamedata/Trastos.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

// The camera graph as the main graph and one cloth as the group graph.
struct ClothScene {
    // The files are written before anything is loaded, and the main graph comes before the group
    // graph. The muleta flag picks both the cloth file and the group name, which have to match.
    // The checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow; after a failure group may be null.
    explicit ClothScene(bool muleta, const gamedata::ClothOptions& options = {})
    {
        gamedata::Options data;
        gamedata::DataSink sink(dir.Path(), data);
        EXPECT_TRUE(gamedata::BuildCameraGraph(sink));
        EXPECT_TRUE(gamedata::WriteCloth(sink, muleta, muleta ? gamedata::kMuletaFile : gamedata::kCapoteFile, options));
        scene.SetFolder(dir.File("Data.txt").c_str());
        EXPECT_NE(scene.LoadGraph("Misc\\MO_Camera.GRF"), nullptr);
        group = scene.LoadGroupGraph(muleta ? gamedata::kMuletaFile : gamedata::kCapoteFile, true, 0,
                                     muleta ? "MULETA" : "CAPOTE");
        EXPECT_NE(group, nullptr);
        // Away from the origin, so a cloth placed without regard to its anchor gives wrong
        // numbers. The expected positions in the tests below build on this point.
        anchor->Translate = {2.0f, 0.0f, 3.0f};
    }
    // Declared first and so removed last, after the scene that loaded from it. The tests declare
    // their tool after the fixture, so the tool goes before the scene and the anchor.
    testkit::TempDir dir;
    GJ4Scene scene;
    j4Graph* group = nullptr;
    testkit::Counted<j4Transform> anchor = testkit::NewNode<j4Transform>("Matador");
};

// Counts how often a node is entered as a caster: 0 means no shadow, 1 is right, and 2 would mean
// it was registered twice.
std::size_t Pairs(GJ4ShadowSceneGraph& g, j4HierarchyBase* caster)
{
    return static_cast<std::size_t>(std::count(g.casters.begin(), g.casters.end(), caster));
}

void ExpectNear(const Vector3D& a, const Vector3D& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(GTrasto, MakeNamePrefixes)
{
    GCapote capote;
    GMuleta muleta;
    GBanderillas banderillas;
    // None of the tools is loaded here: the prefix depends on the kind of tool and not on a graph.
    EXPECT_EQ(capote.MakeName("Veronica_Right"), "C_Veronica_Right");
    EXPECT_EQ(muleta.MakeName("Natural"), "M_Natural");
    EXPECT_EQ(banderillas.MakeName("Natural"), "");
}

TEST(GTrasto, BeforeLoad)
{
    GCapote capote;
    capote.SetVisible(true);
    EXPECT_FALSE(capote.IsLoaded());
    EXPECT_TRUE(capote.IsVisible());  // no side meshes
    EXPECT_FALSE(capote.UnloadAllClips());
    EXPECT_FALSE(capote.LoadClip("Veronica_Right"));
    capote.SetClipDirectory("CLIPS");  // nothing to give it to
    // Freezing needs no graph: it succeeds and is remembered on an unloaded tool.
    EXPECT_TRUE(capote.Freeze());
    EXPECT_TRUE(capote.IsFrozen());
    capote.Update();  // frozen and without an anchor: nothing
    GBanderillas banderillas;
    EXPECT_FALSE(banderillas.IsLoaded());
    EXPECT_FALSE(banderillas.IsVisible());
}

TEST(GTrasto, ClothLoadVariants)
{
    // drop leaves the node out of the generated cloth, retype keeps its name but gives it another
    // type. Both are passed on to the cloth options in this order.
    struct Case {
        const char* drop;
        const char* retype;
        bool loads;
    };
    const Case cases[] = {
        {"", "", true},
        {"Trapo_Locator", "", false},
        {"Trapo_Locator_Left", "", false},
        {"Trapo_Locator_Right", "", false},
        {"Trapo_Main", "", false},
        {"Trapo_Anim", "", false},
        {"Trapo_Side1", "", false},
        {"Trapo_Side2", "", false},
        {"", "Trapo_Main", false},
        {"", "Trapo_Locator", false},
    };
    // Each case builds its own scene and capote, so nothing left by a failed load can reach the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.drop) + c.retype);
        ClothScene fixture(false, {c.drop, c.retype});
        GCapote capote;
        capote.SetAnchor(fixture.anchor.get());
        EXPECT_EQ(capote.Load(&fixture.scene, "CAPOTE", fixture.group), c.loads);
        EXPECT_EQ(capote.IsLoaded(), c.loads);
        if (c.loads) {
            // A loaded cloth starts hidden, although the same query gives true before a load, when
            // there are no side meshes to ask.
            EXPECT_FALSE(capote.IsVisible());
            EXPECT_FALSE(capote.IsLocatorVisible());
            capote.SetVisible(true);
            EXPECT_TRUE(capote.IsVisible());
            // Has to come before LoadClip, which is given just the short clip name. A name without
            // a clip gives false and leaves the cloth loaded.
            capote.SetClipDirectory(fixture.dir.File("Trastos/MO_Capote_01.GRF").c_str());
            EXPECT_TRUE(capote.LoadClip("Veronica_Right"));
            EXPECT_FALSE(capote.LoadClip("No_Such_Clip"));
        }
    }
}

TEST(GTrasto, ClothLocatorPlacement)
{
    // The hands stand 1.0 apart, 0.35 ahead of the anchor; with the offset
    // -0.12 the locator lies 0.38 from the left hand toward the right.
    const Vector3D underAnchor{2.0f, 0.0f, 3.0f};
    // The hands are at x 1.5 and 2.5, so their middle is the anchor's 2.0. The offset of -0.12
    // gives 1.88, which is 0.38 from the left hand, and z is 3.0 + 0.35.
    const Vector3D between{1.88f, 0.0f, 3.35f};
    // The tools are given its address, so it is declared outside the blocks and outlives both of
    // them.
    float dt = 0.1f;

    {
        ClothScene fixture(false);
        GCapote capote;
        capote.SetAnchor(fixture.anchor.get());
        ASSERT_TRUE(capote.Load(&fixture.scene, "CAPOTE", fixture.group));
        capote.SetHandOffset(-0.12f);
        capote.SetLocatorSpeed(1.4f);
        capote.SetFrameStep(&dt);
        j4Transform* locator = capote.GetLocator()->GetNode();

        capote.Update();  // flag clear: on the ground under him
        ExpectNear(GetNodePosition(locator), underAnchor);
        capote.SetPlaceBetweenHands(true);
        capote.Update();  // trails at 1.4 units per second
        const Vector3D step = GetNodePosition(locator);
        // One frame covers 1.4 * 0.1 = 0.14. The next check wants the remaining distance shorter
        // by the same amount, which holds only if the step goes straight at the target.
        EXPECT_NEAR(Vector3D::Length(step - underAnchor), 0.14f, 1e-4f);
        EXPECT_NEAR(Vector3D::Length(between - step), Vector3D::Length(between - underAnchor) - 0.14f, 1e-4f);
        // The whole way is sqrt(0.12² + 0.35²) = 0.37, so the third step of 0.14 already arrives.
        // The extra frames show that the locator stops there and does not overshoot.
        for (int i = 0; i < 5; ++i) capote.Update();
        ExpectNear(GetNodePosition(locator), between);
        capote.SetPlaceBetweenHands(false);
        capote.Update();  // jumps back
        ExpectNear(GetNodePosition(locator), underAnchor);
        capote.SetLocatorSpeed(0.0f);
        capote.SetPlaceBetweenHands(true);
        capote.Update();  // speed 0 jumps to the target
        ExpectNear(GetNodePosition(locator), between);
        // Frozen: nothing moves.
        capote.Freeze();
        // The speed is still 0, so an unfrozen cloth would jump to the new place in a single
        // Update; staying put can only come from the freeze.
        fixture.anchor->Translate = {5.0f, 0.0f, 5.0f};
        capote.Update();
        ExpectNear(GetNodePosition(locator), between);
    }
    {
        ClothScene fixture(true);
        GMuleta muleta;
        muleta.SetAnchor(fixture.anchor.get());
        ASSERT_TRUE(muleta.Load(&fixture.scene, "MULETA", fixture.group));
        muleta.SetHandOffset(-0.12f);
        muleta.SetFrameStep(&dt);
        j4Transform* locator = muleta.GetLocator()->GetNode();
        muleta.SetPlaceBetweenHands(false);  // the muleta ignores it
        muleta.Update();
        // No locator speed was set on this muleta, and it is at its target after one Update.
        ExpectNear(GetNodePosition(locator), between);
        muleta.SetKillPlacement(true);  // one unit ahead of him
        muleta.Update();
        // The kill placement drops the hand offset: x is the anchor's own 2.0, and z is 3.0 + 1.0.
        ExpectNear(GetNodePosition(locator), {2.0f, 0.0f, 4.0f});
    }
}

// The bull charges the muleta's locator, between the hands: the hand that
// holds the muleta carries it out to that side, clear of the torero (+x is
// his right).
TEST(GTrasto, TheMuletaIsHeldOutOnTheSideOfItsHand)
{
    // The sign of side is the expected direction from the torero, and 0 means in front of him.
    // Walk_Muleta_Left_Right is expected on the left, so the last word of a clip name does not
    // tell the side.
    const struct {
        const char* clip;
        float side;
    } cases[] = {{"Derechazo", 1.0f},         {"Neutro_Front_Right", 1.0f},     {"Natural", -1.0f},
                 {"Neutro_Side_Left", -1.0f}, {"Walk_Muleta_Left_Right", -1.0f}, {"Matar", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        ClothScene fixture(true);
        GMuleta muleta;
        muleta.SetAnchor(fixture.anchor.get());
        ASSERT_TRUE(muleta.Load(&fixture.scene, "MULETA", fixture.group));
        muleta.SetHandOffset(-0.12f);
        muleta.SetClipDirectory(fixture.dir.File("Trastos/MO_Muleta_01.GRF").c_str());
        ASSERT_TRUE(muleta.LoadClip(c.clip));
        muleta.PlayClip(c.clip);
        // The graph runs a second: the clip fades in and holds its side.
        for (int frame = 1; frame <= 25; ++frame) {
            // Sets the clip back to 0.9 each frame while the graph's time runs from 0.04 to 25 *
            // 0.04 = 1.0. The fade can finish while the pose stays the same.
            muleta.SetClipTime(c.clip, 0.9f);
            fixture.group->SetTime(0.04f * static_cast<float>(frame));
        }
        // Starts inside out, with the minimum above the maximum, so the first point merged in sets
        // the bounds. The test does not read the result.
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        muleta.Update();
        // Brings the world transforms up to date between the two Updates, so the second one places
        // the locator by the pose that the clip has reached.
        fixture.scene.graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
        muleta.Update();
        const float side = GetNodePosition(muleta.GetLocator()->GetNode()).x - fixture.anchor->Translate.x;
        if (c.side > 0.0f) {
            // The hands at rest are only 0.5 to either side and the offset is -0.12, so a distance
            // above 1 has to come from the clip's pose.
            EXPECT_GT(side, 1.0f);
        } else if (c.side < 0.0f) {
            EXPECT_LT(side, -1.0f);
        } else {
            EXPECT_NEAR(side, -0.12f, 1e-4f);  // in front of him
        }
    }
}

TEST(GTrasto, ClothShadowsOnceAndUnload)
{
    ClothScene fixture(false);
    GJ4ShadowSceneGraph& shadows = *fixture.scene.graph;
    auto* side1 = static_cast<j4HierarchyBase*>(fixture.scene.FindNode("Trapo_Side1", fixture.group));
    // Held by pointer so that the test can destroy the capote while the scene and its shadow graph
    // live on.
    auto capote = std::make_unique<GCapote>();
    capote->SetAnchor(fixture.anchor.get());
    ASSERT_TRUE(capote->Load(&fixture.scene, "CAPOTE", fixture.group));
    // Load has already entered the shadow casters. The two explicit calls below succeed but add
    // nothing.
    EXPECT_EQ(Pairs(shadows, side1), 1u);
    EXPECT_TRUE(capote->AddShadowCasters(&fixture.scene));
    EXPECT_TRUE(capote->AddShadowCasters(&fixture.scene));
    EXPECT_EQ(Pairs(shadows, side1), 1u);
    // Casters and anchors are kept as two lists of equal length, so an entry has to be added to or
    // removed from both together.
    EXPECT_EQ(shadows.casters.size(), shadows.anchors.size());
    capote.reset();  // leaving the tercio takes its shadows away
    EXPECT_EQ(Pairs(shadows, side1), 0u);
}

// A group holding only the named banderilla nodes.
testkit::Counted<j4Graph> BanderillasGroup(bool right, bool left)
{
    auto group = testkit::NewNode<j4Graph>("RIREZI");
    for (const auto& [want, name] : {std::pair{right, "Banderilla_Right"}, std::pair{left, "Banderilla_Left"}}) {
        if (!want) continue;
        auto node = testkit::NewNode<j4Transform>(name);
        testkit::AddNode(*group, node);
        group->AppendChild(node.get());
    }
    group->RebuildLists();
    return group;
}

TEST(GTrasto, Banderillas)
{
    ClothScene fixture(false);  // for its scene
    GJ4ShadowSceneGraph& shadows = *fixture.scene.graph;
    struct Case {
        bool right, left, loads;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        // Labels the case by its parts: 3 for both, 2 for the right one only, 1 for the left one
        // only.
        SCOPED_TRACE(c.right * 2 + c.left);
        auto group = BanderillasGroup(c.right, c.left);
        // Counted against the state before the load, so casters the scene may already hold do not
        // matter.
        const std::size_t before = shadows.casters.size();
        GBanderillas tool;
        EXPECT_EQ(tool.Load(&fixture.scene, "RIREZI", group.get()), c.loads);
        EXPECT_EQ(tool.IsLoaded(), c.loads);
        EXPECT_FALSE(tool.IsVisible());
        if (c.loads) {
            // One caster for each of the two parts, entered by Load itself; the repeated call
            // below leaves the count alone.
            EXPECT_EQ(shadows.casters.size(), before + 2);
            tool.AddShadowCasters(&fixture.scene);
            EXPECT_EQ(shadows.casters.size(), before + 2);
            tool.SetVisible(true);
            EXPECT_TRUE(tool.IsVisible());
            EXPECT_EQ(tool.GetPart(GBanderillas::kRight)->GetNode(), fixture.scene.FindNode("Banderilla_Right", group.get()));
            tool.Unload();
            EXPECT_EQ(shadows.casters.size(), before);
        } else {
            // A load that finds only one part fails as a whole and leaves no shadow behind for the
            // part it did find.
            EXPECT_EQ(shadows.casters.size(), before);
        }
        // Succeeds even with nothing left to release, both after Unload and after a failed load.
        EXPECT_TRUE(tool.ReleaseParts());
        tool.SetVisible(true);
        // Without parts the banderillas stay invisible even when told to show, unlike an unloaded
        // capote, which reports true.
        EXPECT_FALSE(tool.IsVisible());
    }
}

}  // namespace
