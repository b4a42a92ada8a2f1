// The bull model: its node contract, set-up steps, targets and collision
// records, the frame's time step, the per-frame decision and the ring tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/GTimer.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullStats.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "gamedata/BullGraph.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeTorero.h"

namespace {

constexpr float kPi = 3.14159265f;

class NullTimer : public GTimer {
public:
    GTimer* CreateTimer(const GFunctor&) override { return nullptr; }
    uint32_t Start(uint32_t) override { return 0; }
    void Stop(uint32_t) override {}
};

// Counts fight events by id.
class FightLog : public GObserver {
public:
    FightLog()
    {
        for (std::uint32_t id = 0x400000; id <= 0x40000B; ++id) {
            Observe(id);
        }
    }
    void Notify(const GEvent& event) override { ids.push_back(event.GetId()); }
    int Count(std::uint32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    std::vector<std::uint32_t> ids;
};

// The generated bull in memory, in a scene whose main graph holds a ring of
// radius 20 (a plain mesh, optionally with an opening) and a torero.
class BullScene {
public:
    explicit BullScene(const char* missing = nullptr, bool openRing = false) : random(3)
    {
        scene.graph = new GJ4ShadowSceneGraph;
        scene.graph->BindAttributeTable();
        scene.loaded = true;
        ring = Transform("Barreras_Collision");
        wall = Ring(20.0f, openRing);
        ring->AppendChild(wall);
        body = Transform("Torero");
        lure = Transform("Capote");
        placement = Transform("Toriles");
        for (auto [graph, name] : {std::pair{gamedata::MakeBullGraph(), "BULL"},
                                   std::pair{gamedata::MakeBullStepsGraph(), "BULLSTEPS"}}) {
            graph->SetName(name);
            if (missing != nullptr) {
                if (j4Base* node = graph->FindNode(NameToID(missing))) {
                    graph->RemoveNode(node, nullptr);
                }
            }
            graph->AddRef();
            scene.AttachGraph(graph.get(), true);
            graphs.push_back(graph.get());
        }
        bull = std::make_unique<GBull>(random);
        loaded = bull->Load(&scene, "BULL", nullptr);
    }
    ~BullScene() { bull.reset(); }

    j4Transform* Transform(const char* name)
    {
        auto* node = new j4Transform;
        node->BindAttributeTable();
        node->SetName(name);
        scene.graph->AddNode(node);
        scene.graph->AppendChild(node);
        node->Release();
        return node;
    }

    // 48 panels of a wall 2 high; open: the two panels around +z missing.
    j4Mesh* Ring(float radius, bool open)
    {
        auto* mesh = new j4Mesh;
        mesh->BindAttributeTable();
        mesh->SetName(open ? "Open_Wall" : "Wall");
        constexpr int kPanels = 48;
        mesh->Allocate(kPanels * 2, 1);
        std::vector<Vector3D> points;
        for (int i = 0; i < kPanels; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / kPanels;
            points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
            points.push_back({radius * std::cos(a), 2.0f, radius * std::sin(a)});
        }
        mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
        mesh->ComputeBounds();
        std::vector<std::uint32_t> t;
        for (std::uint32_t i = 0; i < kPanels; ++i) {
            if (open && (i == 11 || i == 12)) {
                continue;  // the panels either side of +z (a = pi/2)
            }
            const std::uint32_t a = 2 * i, b = 2 * i + 1, c = (2 * i + 2) % (2 * kPanels), d = (2 * i + 3) % (2 * kPanels);
            t.insert(t.end(), {a, c, b, b, c, d});
        }
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(static_cast<std::int32_t>(t.size()), 0);
        mesh->SetIndexList(t.data(), 0, static_cast<std::int32_t>(t.size()));
        scene.graph->AddNode(mesh);
        mesh->Release();
        return mesh;
    }

    void Refresh()
    {
        std::vector<j4Graph*> all = graphs;
        all.push_back(scene.graph);
        for (j4Graph* g : all) {
            g->Visit(
                [](j4HierarchyBase* node, void*) {
                    if (node->IsA(j4TypeTransform)) {
                        static_cast<j4Transform*>(node)->UpdateLocalMatrix();
                    }
                    return true;
                },
                nullptr);
            j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
            g->UpdateWorldTransform(Matrix4D::Identity, box, true);
        }
    }

    void Place(j4Transform* node, float x, float z, float yaw = 0.0f)
    {
        node->SetTranslate({x, 0.0f, z});
        node->SetRotate({0.0f, yaw, 0.0f});
    }

    // The corrida's set-up, the bull at (x, z) heading yaw.
    bool Complete(float x = 0.0f, float z = 0.0f, float yaw = 0.0f)
    {
        GBull& b = *bull;
        b.CreateStats(1);
        b.SetTorero(&torero);
        b.ClearSetupBit(0x400);
        b.SetClock(&baseTime);
        b.SetTimer(&timer);
        ringObject = std::make_unique<GJ4ObjBase>(ring);
        b.AddObstacle(ringObject.get());
        bodyObject = std::make_unique<GJ4ObjBase>(body);
        lureObject = std::make_unique<GJ4ObjBase>(lure);
        b.AddCollisionObject(bodyObject.get(), 10);
        b.RegisterTarget(bodyObject.get(), lureObject.get(), 1);
        Place(placement, x, z, yaw);
        b.PlaceAt(placement);
        Refresh();
        return b.IsLoaded();
    }

    testkit::FakeClock clock;
    plat::Rand15Generator random;
    GJ4Scene scene;
    std::vector<j4Graph*> graphs;
    j4Transform* ring = nullptr;
    j4Mesh* wall = nullptr;
    j4Transform* body = nullptr;
    j4Transform* lure = nullptr;
    j4Transform* placement = nullptr;
    GW32BaseTime baseTime;
    NullTimer timer;
    testkit::FakeTorero torero;
    std::unique_ptr<GJ4ObjBase> ringObject, bodyObject, lureObject;
    std::unique_ptr<GBull> bull;
    bool loaded = false;
};

TEST(GBull, NodeContractStopsAtTheFirstGroupWithAMissingNode)
{
    {
        BullScene whole;
        ASSERT_TRUE(whole.loaded) << whole.bull->LoadError();
        // Binding, events, controller and blackboard are done; the corrida's
        // seven steps remain.
        EXPECT_EQ(whole.bull->SetupMask(), 0x1fe0u);
        EXPECT_FALSE(whole.bull->IsLoaded());
    }
    struct Case {
        const char* missing;
        const char* message;
    } cases[] = {
        {"Bull_cabeza", "Node not found"},
        {"Footprint_FR", "Node not found"},
        {"Bull_Character", "Node not found"},
        {"Complexion_16", "Blend Shapes not found"},
        {"Cuernos_Config_206", "Blend Shapes not found"},
        {"Banderilla_10", "Banderillas not found"},
        {"Espada", "Banderillas not found"},
        {"NoCollisionShape2", "Invalid Collision Shapes not found"},
        {"PorsinocollisionShape6", "Second-chance collisions boxes not found"},
    };
    for (const Case& c : cases) {
        BullScene s(c.missing);
        EXPECT_FALSE(s.loaded) << c.missing;
        EXPECT_EQ(s.bull->LoadError(), c.message) << c.missing;
        EXPECT_EQ(s.bull->SetupMask(), GBull::kSetupMask) << c.missing;
        EXPECT_EQ(s.bull->GetNode(), nullptr) << c.missing;
    }
}

TEST(GBull, SetUpTargetsCollisionsAndWeights)
{
    BullScene s;
    ASSERT_TRUE(s.loaded);
    GBull& b = *s.bull;
    EXPECT_FALSE(b.Frame()) << "no frame while the set-up is pending";
    EXPECT_NE(b.GetFootprintNode(3), nullptr);
    EXPECT_EQ(b.GetFootprintNode(4), nullptr);
    EXPECT_EQ(b.GetFootprintNode(-1), nullptr);
    ASSERT_TRUE(s.Complete());
    EXPECT_EQ(b.GetFootprintNode(0), nullptr) << "only while the set-up is pending";

    // Targets: kind 1 with the same lure is refused, another lure replaces.
    GJ4ObjBase other(s.placement);
    EXPECT_FALSE(b.RegisterTarget(s.bodyObject.get(), s.lureObject.get(), 1));
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 1));
    EXPECT_EQ(b.Targets().at(1).lure, s.placement);
    // Kind 3 twice: the second is 4; a third is refused.
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_TRUE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_EQ(b.Targets().count(4), 1u);
    EXPECT_FALSE(b.RegisterTarget(s.bodyObject.get(), &other, 3));
    EXPECT_FALSE(b.RegisterTarget(nullptr, &other, 2));

    // Collision records: 10 and 30 start enabled, the rest not; a second
    // object of a category joins its record.
    for (int category : {30, 20, 80, 10}) {
        EXPECT_TRUE(b.AddCollisionObject(&other, category));
    }
    EXPECT_FALSE(b.AddCollisionObject(nullptr, 10));
    ASSERT_EQ(b.CollisionRecords().size(), 4u);
    EXPECT_EQ(b.CollisionRecords()[0].objects.size(), 2u);
    for (const GBullCollisionRecord& r : b.CollisionRecords()) {
        const bool enabled = r.category == 10 || r.category == 30;
        EXPECT_EQ(r.objects.back().enabled, enabled ? 1 : 0) << r.category;
    }

    // Selecting the kill picks the torero and raises the kill flag.
    b.SelectTarget(2);
    b.SelectTarget(4);
    EXPECT_EQ(b.CurrentTargetKind(), 1);
    EXPECT_EQ(b.PreviousTargetKind(), 2);
    EXPECT_TRUE(b.KillFlag());

    // Weights: the complexion pair sets the fraction; a longer horn list
    // than the blend's 11 weights is refused.
    struct Fraction {
        std::vector<float> weights;
        float expected;
    } fractions[] = {
        {{1.0f, 0.0f}, 1.0f},
        {{0.2f, 0.6f}, 0.3f},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f}, 0.5f},
        {{4.0f, 0.0f}, 1.0f},
        {{0.1f, 0.1f, 0.1f}, 0.5f},  // not a pair: unchanged from the last
    };
    float last = 0.5f;
    for (const Fraction& f : fractions) {
        b.ApplyComplexion(f.weights);
        const float expected = f.weights.size() == 2 ? f.expected : last;
        EXPECT_NEAR(b.WeightFraction(), expected, 1e-6f);
        last = b.WeightFraction();
    }
    b.ApplyHornWeights(std::vector<float>(11, 0.25f));
    b.ApplyHornWeights(std::vector<float>(12, 0.75f));
    auto* horns = static_cast<j4BlendMesh*>(s.graphs[0]->FindNode(NameToID("Cuernos_Config_206")));
    EXPECT_FLOAT_EQ(horns->WeightArray[10], 0.25f);
}

TEST(GBull, FramesWarmUpMeasureTheHeadAndScaleTheStep)
{
    BullScene s;
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(s.Complete());
    GBull& b = *s.bull;
    for (int i = 0; i < 6; ++i) {
        s.clock.Advance(16);
        EXPECT_TRUE(b.Frame());
    }
    EXPECT_NEAR(b.HeadOffset(), 1.2f, 1e-3f);
    EXPECT_EQ(b.Blackboard()->GetCode(), BULL_MOVE) << "an inactive bull never decides";

    b.Activate();
    struct Case {
        float scale;
        std::uint32_t ms;
        float step;
    } cases[] = {{1.0f, 200, 0.084f}, {5.0f, 200, 0.04f}, {1.0f, 16, 0.016f}};
    for (const Case& c : cases) {
        b.SetTimeScale(c.scale);
        s.clock.Advance(c.ms);
        b.Frame();
        EXPECT_NEAR(b.Blackboard()->timeStep, c.step * b.Stats()->speedFactor, 1e-5f) << c.scale << " " << c.ms;
    }
}

TEST(GBull, GateWatchSendsAtGateOncePerSetGate)
{
    // Bull at the ring's centre facing +z.
    {
        BullScene closed;
        ASSERT_TRUE(closed.Complete());
        EXPECT_TRUE(closed.bull->IsGateAhead());
        EXPECT_TRUE(closed.bull->SetGate(nullptr));
        EXPECT_FALSE(closed.bull->IsGateWatchArmed());
    }
    BullScene open(nullptr, true);
    ASSERT_TRUE(open.Complete());
    EXPECT_FALSE(open.bull->IsGateAhead()) << "the opening lies straight ahead";
    EXPECT_FALSE(open.bull->SetGate(nullptr));
    EXPECT_TRUE(open.bull->IsGateWatchArmed());

    FightLog log;
    GBull& b = *open.bull;
    b.Activate();
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            open.clock.Advance(16);
            b.Frame();
            open.Refresh();
        }
    };
    frames(6);
    EXPECT_EQ(log.Count(BULL_FIGHT_AT_GATE), 0);
    // Off to the side of the opening, every segment meets the wall.
    open.Place(b.GetNode(), 6.0f, 0.0f, 0.0f);
    open.Refresh();
    ASSERT_TRUE(b.IsGateAhead());
    frames(30);
    EXPECT_EQ(log.Count(BULL_FIGHT_AT_GATE), 1);
    EXPECT_FALSE(b.IsGateWatchArmed());

    // With no boards the test is false.
    open.ring->RemoveChild(open.wall);
    EXPECT_FALSE(b.IsGateAhead());
}

}  // namespace
