/*
 * Puts a bull together in two steps and leaves stepping it to the tests. Constructing BullScene
 * builds the main graph by hand, attaches the two generated graphs beside it and loads the bull
 * from them; Complete then gives the bull its stats, clock, timer, torero, obstacle and target and
 * sets it at a start point. Nodes are moved through their translation and rotation, so Refresh has
 * to run after a move to bring the world matrices up to date. FightLog stands apart and records
 * fight events in the order they arrive.
 */
#pragma once
// The generated bull in memory, in a scene whose main graph holds a ring of
// radius 20 and a torero; the corrida's set-up in Complete.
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
#include "tools/tables/GameDataOptions.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeTorero.h"


namespace bulltest {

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
    // missing names a node to take out of whichever generated graph has it, so that a test can
    // load an incomplete bull and look at loaded. The fixed seed 3 gives each scene the same
    // random sequence.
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
        for (auto [graph, name] : {std::pair{gamedata::MakeBullGraph(tools::GameTables().bullClips), "BULL"},
                                   std::pair{gamedata::MakeBullStepsGraph(), "BULLSTEPS"}}) {
            graph->SetName(name);
            if (missing != nullptr) {
                if (j4Base* node = graph->FindNode(NameToID(missing))) {
                    graph->RemoveNode(node, nullptr);
                }
            }
            // The local handle ends with this pass while the scene and graphs go on with raw
            // pointers, so an extra reference is taken first.
            graph->AddRef();
            scene.AttachGraph(graph.get(), true);
            graphs.push_back(graph.get());
        }
        bull = std::make_unique<GBull>(random);
        loaded = bull->Load(&scene, "BULL", nullptr);
    }
    // The bull goes first, while the scene, timer, torero and collision objects it was given are
    // still there.
    ~BullScene() { bull.reset(); }

    j4Transform* Transform(const char* name)
    {
        auto* node = new j4Transform;
        node->BindAttributeTable();
        node->SetName(name);
        scene.graph->AddNode(node);
        scene.graph->AppendChild(node);
        // Drops the creator's reference; the graph keeps the node alive, so callers must not
        // release the pointer they get.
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
        // Each step adds a floor point at index 2i and the one above it at 2i + 1, 7.5 degrees on
        // from the last pair.
        for (int i = 0; i < kPanels; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / kPanels;
            points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
            points.push_back({radius * std::cos(a), 2.0f, radius * std::sin(a)});
        }
        mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
        mesh->ComputeBounds();
        std::vector<std::uint32_t> t;
        for (std::uint32_t i = 0; i < kPanels; ++i) {
            // Panel 11 spans 82.5 to 90 degrees and panel 12 spans 90 to 97.5, which leaves a gap
            // about 5.2 wide at radius 20.
            if (open && (i == 11 || i == 12)) {
                continue;  // the panels either side of +z (a = pi/2)
            }
            // The modulo closes the wall: panel 47 has a = 94 and b = 95, and its c = 96 and d =
            // 97 wrap to 0 and 1.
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

    // Local matrices come first in each graph because the world pass builds on them, starting from
    // the identity at the root. The main graph is added to the list since graphs holds just the
    // two generated ones.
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
        // The placement node needs its position before PlaceAt is given it, and Refresh comes last
        // so that the world matrices take in all the moves.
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

}  // namespace bulltest
