// The bullring on the generated rings: what Load binds and what makes it
// fail, the categories, the picador's outside mesh, loading again after a
// release that keeps the people, the gates and their end events, the sand
// circles, and the burladeros with their marks and occupants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4MD4Hasher.h"
#include "game/shell/GJ4AnimController.h"
#include "engine/render/j4BlendMesh.h"
#include "framework/GObserver.h"
#include "game/corrida/GAudience.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GBurladero.h"
#include "game/corrida/GPresident.h"
#include "game/records/GBullRingNames.h"
#include "game/shell/GJ4AnimatedTexture.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Texture.h"
#include "CorridaFixture.h"

namespace {

using corridatest::CorridaWorld;

class GateEvents : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        codes.push_back(static_cast<const GBullRingBullFightEvent&>(event).GetCode());
    }
    std::vector<std::uint32_t> codes;
};

class BullRingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.LoadScene()) << world.quiet.Text(); }
    void SetUpRing(GBullRing& r)
    {
        r.SetDataPath(&world.paths);
        r.SetApplication(&world.app);
        r.SetCloseUpViewport(&world.closeUp);
        r.SetCameraObject(world.camera);
        r.SetSoundManager(&world.sounds);
    }
    bool LoadRing(GBullRing& r)
    {
        SetUpRing(r);
        return r.Load(&world.scene, nullptr, nullptr);
    }
    // Runs frames until the ring reports a gate (at most 10 s).
    void RunGate(GBullRing& r)
    {
        for (int i = 0; i < 700 && r.GetPendingGate() != 0; ++i) {
            world.Frame();
            r.Update();
        }
    }

    CorridaWorld world;
};

TEST_F(BullRingTest, LoadBindsTheRingAndItsPeople)
{
    GBullRing ring;
    EXPECT_FALSE(ring.IsLoaded());
    ASSERT_TRUE(LoadRing(ring)) << world.quiet.Text();
    EXPECT_TRUE(ring.IsLoaded());
    ASSERT_NE(ring.GetAudience(), nullptr);
    EXPECT_TRUE(ring.GetAudience()->IsLoaded());
    EXPECT_EQ(ring.GetPresident()->SetCount(), 2u);
    EXPECT_EQ(ring.GetOrchestra()->SetCount(), 1u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NE(ring.GetCamera(i), nullptr) << i;
    }
    EXPECT_EQ(ring.GetCamera(7), nullptr);
    EXPECT_EQ(ring.GetCamera(-1), nullptr);
    EXPECT_EQ(ring.GetCamera(8), nullptr);
    EXPECT_EQ(ring.GetBurladeroList()->Size(), 5u);
    EXPECT_STREQ(ring.GetPicadorOutsideMesh()->NodeName.Text(), "Picador_Fuera_01");
    // The camera object waits at the torero's camera place.
    const Vector3D at = ring.GetCamera(6)->GetPosition();
    EXPECT_EQ(world.camera->GetPosition().z, at.z);
    // Sand, burladeros and barriers go to the shadows.
    GJ4ShadowSceneGraph* shadows = world.scene.graph;
    EXPECT_EQ(shadows->ground, ring.GetSand()->GetNode());
    EXPECT_EQ(shadows->occluder, ring.GetBarrierCollision()->GetNode());
    EXPECT_EQ(shadows->groundMeshes.size(), 5u + 4u);
    // Without one of the four set-up references the ring is not loaded.
    ring.SetCameraObject(nullptr);
    EXPECT_FALSE(ring.IsLoaded());
    EXPECT_TRUE(ring.Unload(true));
}

// The stands carry four textures of ten groups each: a group of every one
// of them shows its picture in its own texture.
TEST_F(BullRingTest, EveryStandTextureTakesItsGroupsPictures)
{
    GBullRing ring;
    ASSERT_TRUE(LoadRing(ring)) << world.quiet.Text();
    GAudience* audience = ring.GetAudience();
    ASSERT_NE(audience, nullptr);
    for (int t = 0; t < 4; ++t) {
        GJ4AnimatedTexture* still = audience->Group(10 * t).sets.front()->At(0);
        ASSERT_NE(still, nullptr) << t;
        EXPECT_EQ(still->stage, t);
        EXPECT_TRUE(still->ShowFrame(0)) << "texture " << t;
    }
    EXPECT_TRUE(ring.Unload(true));
}

TEST_F(BullRingTest, EachRequiredNodeMissingFailsTheLoad)
{
    const char* required[] = {"People_1Shape",   "PresidenteShape",      "OrchestraShape",
                              "Volume_Shadow",   "Torero_Origen",        "Bull_Origen",
                              "Salida_Picador",  "Camera_Tv1",           "Camera_Tv4",
                              "Camera_Orchestra_Pos", "Camera_President_Pos", "Camera_Torero_Pos",
                              "Sand",            "SandShape",            "Burladeros",
                              "Barreras",        "Barreras_Collision",   "Barreras_Collision_Bull",
                              "Picador_Fuera_01", "Burladeros_Marcas",   "Torilero",
                              "Toriles",         "Caballos",             "Torilero_Main",
                              "Torilero_Toriles", "Torilero_Caballos"};
    for (const char* name : required) {
        j4Base* node = world.ringGraph->FindNode(NameToID(name));
        ASSERT_NE(node, nullptr) << name;
        node->SetName("Gone");
        {
            GBullRing ring;
            EXPECT_FALSE(LoadRing(ring)) << name;
            EXPECT_FALSE(ring.IsLoaded()) << name;
            EXPECT_TRUE(ring.Unload(true));
        }
        node->SetName(name);
    }
    // A node of the wrong kind counts as missing.
    j4Base* sandShape = world.ringGraph->FindNode(NameToID("SandShape"));
    j4Base* sand = world.ringGraph->FindNode(NameToID("Sand"));
    sand->SetName("SandShape");
    sandShape->SetName("Sand");
    GBullRing ring;
    EXPECT_FALSE(LoadRing(ring));
}

TEST_F(BullRingTest, CategoryIsTheFirstMarkFound)
{
    // The rings carry no mark, Category_1, or Category_2 and Category_3 by
    // their place in the list.
    struct Case {
        std::size_t ring;
        int category;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        CorridaWorld other;
        ASSERT_TRUE(other.LoadScene(std::string(kBullRingNames[c.ring]).c_str()));
        GBullRing ring;
        ring.SetDataPath(&other.paths);
        ring.SetApplication(&other.app);
        ASSERT_TRUE(ring.Load(&other.scene, nullptr, nullptr)) << c.ring;
        EXPECT_EQ(ring.GetCategory(), c.category) << c.ring;
    }
}

TEST_F(BullRingTest, TheFirstCollectedPicadorMeshWins)
{
    // A second mesh with the text inside its name, in the main graph, which
    // is collected first.
    auto* mesh = new j4BlendMesh;
    mesh->BindAttributeTable();
    mesh->SetName("Horse_Picador_Fuera_B");
    world.scene.graph->AddNode(mesh);
    mesh->Release();
    GBullRing ring;
    ASSERT_TRUE(LoadRing(ring));
    EXPECT_EQ(ring.GetPicadorOutsideMesh(), mesh);
}

TEST_F(BullRingTest, LoadingAgainKeepsThePeople)
{
    GBullRing ring;
    ASSERT_TRUE(LoadRing(ring));
    GAudience* audience = ring.GetAudience();
    GPresident* president = ring.GetPresident();
    GOrchestra* band = ring.GetOrchestra();
    ASSERT_TRUE(ring.Unload(false));
    EXPECT_FALSE(ring.IsLoaded());
    EXPECT_EQ(ring.GetSand(), nullptr);
    EXPECT_EQ(ring.GetAudience(), audience);
    ASSERT_TRUE(LoadRing(ring));
    EXPECT_EQ(ring.GetAudience(), audience);
    EXPECT_EQ(ring.GetPresident(), president);
    EXPECT_EQ(ring.GetOrchestra(), band);
    // The ground list is filled afresh, not doubled.
    EXPECT_EQ(world.scene.graph->groundMeshes.size(), 9u);
    // The event source was given back and taken again.
    GBullRing second;
    EXPECT_FALSE(LoadRing(second));
    ASSERT_TRUE(ring.Unload(true));
    EXPECT_EQ(ring.GetAudience(), nullptr);
}

TEST_F(BullRingTest, GatesReportTheEndOfTheKeepersClip)
{
    GBullRing ring;
    ASSERT_TRUE(LoadRing(ring));
    GateEvents events;
    ASSERT_TRUE(events.Observe(kEventBullRing));
    j4AnimationManager* keeper = ring.GetGateController(0)->GetManager();
    j4AnimationManager* pen = ring.GetGateController(1)->GetManager();

    struct Step {
        std::vector<std::pair<int, bool>> calls;
        std::vector<std::uint32_t> codes;
    };
    const Step steps[] = {
        {{{1, true}}, {0x101}},
        {{{1, false}}, {0x1}},
        {{{2, true}, {1, false}}, {0x1}},  // only the last is reported
        {{{2, true}}, {0x102}},
    };
    for (const Step& step : steps) {
        events.codes.clear();
        for (const auto& [gate, open] : step.calls) {
            EXPECT_TRUE(ring.AnimateGate(gate, open));
        }
        ring.Update();
        EXPECT_TRUE(events.codes.empty());  // the clip is still running
        RunGate(ring);
        EXPECT_EQ(events.codes, step.codes);
        for (int i = 0; i < 10; ++i) {
            ring.Update();  // reported once
        }
        EXPECT_EQ(events.codes, step.codes);
    }
    // The gate's own clip ran beside the keeper's.
    EXPECT_GE(pen->FindClip("Toriles_Cerrando"), 0);

    // Gates 0 and 3 change nothing.
    const Vector3D keeperAt = ring.GetGatekeeper()->GetPosition();
    for (const int gate : {0, 3}) {
        EXPECT_FALSE(ring.AnimateGate(gate, true));
        EXPECT_FALSE(ring.PlaceGatekeeper(gate));
        EXPECT_EQ(ring.GetPendingGate(), 0u);
    }
    EXPECT_EQ(ring.GetGatekeeper()->GetPosition().x, keeperAt.x);
    for (int i = 0; i < keeper->NumberClips; ++i) {
        EXPECT_FALSE(keeper->ActiveArray[i]);
    }
    // Gate 2 puts the keeper at his mark there.
    EXPECT_TRUE(ring.PlaceGatekeeper(2));
    EXPECT_EQ(ring.GetGatekeeper()->GetPosition().z, world.Node<j4Transform>("Torilero_Caballos")->Translate.z);
}

TEST_F(BullRingTest, SandCirclesFollowTheIndex)
{
    GBullRing ring;
    EXPECT_FALSE(ring.LoadSandCircles(world.Data("BitMaps\\SandCircles.GRF").c_str()));  // nothing bound
    ASSERT_TRUE(LoadRing(ring));
    const std::string archive = world.Data("BitMaps\\SandCircles.GRF");
    EXPECT_TRUE(ring.LoadSandCircles(archive.c_str()));
    EXPECT_EQ(ring.GetSandCircleIndex(), 1);
    EXPECT_EQ(ring.GetSandTexture()->Width, 64);
    // Index 0: a random choice among the three, drawn from the ring's
    // generator.
    plat::Rand15Generator random(7);
    GBullRing seeded(random);
    ASSERT_TRUE(ring.Unload(true));
    ASSERT_TRUE(LoadRing(seeded));
    seeded.SetSandCircleIndex(0);
    plat::Rand15Generator copy(7);
    // What the load drew before (the crowd's columns) is drawn again.
    for (int i = 0; i < 4 * 100; ++i) {
        copy.Next();
    }
    const int expected = copy.Next() % 3 + 1;
    EXPECT_TRUE(seeded.LoadSandCircles(archive.c_str()));
    EXPECT_EQ(seeded.GetSandCircleIndex(), expected);
    EXPECT_FALSE(seeded.LoadSandCircles((archive + ".missing").c_str()));
}

// ------------------------------------------------------------- burladeros

class Occupant : public GBurladeroNotifier {
public:
    void OnBurladeroNotice(std::int32_t a, std::int32_t b) override { notices.push_back({a, b}); }
    std::vector<std::pair<int, int>> notices;
};

TEST_F(BullRingTest, BurladerosTieToTheFirstAndCountTheirOccupants)
{
    GBullRing ring;
    ASSERT_TRUE(LoadRing(ring));
    world.scene.Update();  // world matrices
    GBurladeroList* list = ring.GetBurladeroList();
    GBurladero* first = list->At(0);
    // Marks: three, two, three, two, three; ends are the first and last.
    EXPECT_EQ(first->marks.size(), 3u);
    EXPECT_EQ(list->At(1)->marks.size(), 2u);
    const Matrix4D& a = first->marks.front()->WorldTransformMatrix;
    const Matrix4D& b = first->marks.back()->WorldTransformMatrix;
    const Vector3D midway{(a.m[12] + b.m[12]) / 2, (a.m[13] + b.m[13]) / 2, (a.m[14] + b.m[14]) / 2};
    EXPECT_EQ(first->NearestMark(midway), first->marks.front());
    EXPECT_EQ(first->NearestMark({b.m[12], b.m[13], b.m[14]}), first->marks.back());
    EXPECT_EQ(list->FindNearest({a.m[12], a.m[13], a.m[14]}), first);

    // Two shelters at the same distance: the earlier wins.
    GBurladeroList pair;
    j4Transform* group = world.Node<j4Transform>("Burladero_Marcas_1");
    auto* twin = world.Node<j4HierarchyBase>("Burladeros_Marcas");
    (void)twin;
    ASSERT_TRUE(pair.Build(world.Node<j4HierarchyBase>("Burladeros_Marcas")));
    pair.Build(world.Node<j4HierarchyBase>("Burladeros_Marcas"));  // the same five again
    EXPECT_EQ(pair.Size(), 10u);
    EXPECT_EQ(pair.FindNearest({a.m[12], a.m[13], a.m[14]}), pair.At(0));
    EXPECT_FALSE(pair.Build(nullptr));
    GBurladeroList empty;
    EXPECT_EQ(empty.FindNearest({0, 0, 0}), nullptr);
    EXPECT_FALSE(empty.Build(group->GetChild(0)));  // a mark: no burladero below it
    GBurladero lone;
    lone.marks.push_back(first->marks.front());
    EXPECT_EQ(lone.NearestMark({0, 0, 0}), nullptr);

    Occupant x, y, z;
    GBurladero shelter;
    const struct {
        GBurladeroNotifier* who;
        bool added;
        bool full;
    } joins[] = {{&x, true, false}, {&x, false, false}, {&y, true, true}, {&z, true, false}};
    for (const auto& join : joins) {
        EXPECT_EQ(shelter.AddOccupant(join.who), join.added);
        EXPECT_EQ(shelter.IsFull(), join.full);
    }
    EXPECT_TRUE(shelter.NotifyOthers(1, 2, &y));
    EXPECT_EQ(x.notices, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(y.notices.empty());
    EXPECT_EQ(z.notices.size(), 1u);
    EXPECT_TRUE(shelter.RemoveOccupant(&z));
    EXPECT_FALSE(shelter.RemoveOccupant(&z));
    EXPECT_TRUE(shelter.IsFull());
    EXPECT_TRUE(shelter.RemoveOccupant(&x));
    shelter.NotifyOthers(3, 4, nullptr);
    EXPECT_EQ(x.notices.size(), 1u);  // gone, not told
    EXPECT_EQ(y.notices, (std::vector<std::pair<int, int>>{{3, 4}}));
}

}  // namespace
