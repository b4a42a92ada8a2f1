/*
 * Sets up one bull in a ring and runs it frame by frame with no timer callbacks. The constructor
 * writes the bull's data files, builds the ring, torero and placement nodes in memory, reads two
 * group graphs into the same scene and loads the bull from it. Complete then hands the bull its
 * collaborators and its starting place, and is meant to run once, before the first Step. World
 * matrices are the state shared by all of this: they follow the nodes' values only when
 * RefreshWorld runs, so the methods that move nodes finish by calling it.
 */
#include "testkit/BullArena.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "framework/GTimer.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/bull/GBullStats.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "gamedata/BullGraph.h"
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"
#include "tools/tables/GameDataOptions.h"

namespace testkit {

namespace {

// Satisfies the bull's need for a timer without running one: the functor is dropped, so no
// callback fires through it, and Start hands out 0 as its only id.
class NullTimer : public GTimer {
public:
    GTimer* CreateTimer(const GFunctor&) override { return nullptr; }
    uint32_t Start(uint32_t) override { return 0; }
    void Stop(uint32_t) override {}
};

// The ring's wall: 48 panels of a cylinder 2 high, seen from inside.
void Wall(gamedata::GraphKit& kit, j4HierarchyBase* parent, float radius)
{
    constexpr int kPanels = 48;
    auto* mesh = kit.Add<j4Mesh>("Barrera_Shape", parent);
    mesh->Allocate(kPanels * 2, 1);
    std::vector<Vector3D> points;
    for (int i = 0; i < kPanels; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kPanels;
        // Vertices go in pairs, 2i at the foot and 2i + 1 at the top of the same angle; the index
        // arithmetic below relies on this.
        points.push_back({radius * std::cos(a), 0.0f, radius * std::sin(a)});
        points.push_back({radius * std::cos(a), 2.0f, radius * std::sin(a)});
    }
    mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
    for (int i = 0; i < kPanels * 2; ++i) {
        // x and z of a wall point lie on a circle of this radius, so dividing by it gives a unit
        // normal, and the minus sign turns it towards the ring's centre.
        mesh->Normals[i] = {-points[static_cast<std::size_t>(i)].x / radius, 0, -points[static_cast<std::size_t>(i)].z / radius};
        mesh->Colors[i] = {0.5f, 0.2f, 0.1f, 1.0f};
    }
    mesh->ComputeBounds();
    std::vector<std::uint32_t> triangles;
    for (std::uint32_t i = 0; i < kPanels; ++i) {
        // The modulo closes the ring: for i = 47, a = 94 and b = 95, while c and d wrap from 96
        // and 97 to 0 and 1. The order a, c, b and b, c, d makes the panels counter-clockwise seen
        // from inside, in line with the normals.
        const std::uint32_t a = 2 * i, b = 2 * i + 1, c = (2 * i + 2) % (2 * kPanels), d = (2 * i + 3) % (2 * kPanels);
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(static_cast<std::int32_t>(triangles.size()), 0);
    mesh->SetIndexList(triangles.data(), 0, static_cast<std::int32_t>(triangles.size()));
}

void Box(gamedata::GraphKit& kit, const char* name, j4HierarchyBase* parent, Vector3D half)
{
    auto* mesh = kit.Add<j4Mesh>(name, parent);
    mesh->Allocate(8, 1);
    Vector3D corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 the side in x, bit 1 the level in y, bit 2 the
        // side in z. Corner 5 is thus +x, lower level, +z, and the triangle table counts on this
        // numbering.
        corners[i] = {(i & 1) ? half.x : -half.x, ((i & 2) ? 2.0f : 1.0f) * half.y, (i & 4) ? half.z : -half.z};
    }
    mesh->SetVertexPositions(corners, 8);
    mesh->ComputeBounds();
    const std::uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetIndexListCount(1);
    mesh->AllocateIndexList(36, 0);
    mesh->SetIndexList(t, 0, 36);
}

}  // namespace

BullArena::BullArena(std::uint32_t seed) : random_(seed)
{
    root_ = (dir_.Path() / "Data").string();
    const gamedata::Family* family = gamedata::FindFamily("bull");
    // From here on an early return leaves loaded_ false, which callers must check through
    // Loaded(): after this one neither the scene nor the bull exists.
    if (family == nullptr || !gamedata::BuildFamily(*family, root_, tools::GameDataOptions()).ok) {
        return;
    }
    baseTime_ = std::make_unique<GW32BaseTime>();
    timer_ = std::make_unique<NullTimer>();
    scene_ = std::make_unique<GJ4Scene>();
    scene_->graph = new GJ4ShadowSceneGraph;
    scene_->graph->BindAttributeTable();
    scene_->loaded = true;
    {
        gamedata::GraphKit kit(*scene_->graph);
        ring_ = kit.Add<j4Transform>("Barreras_Collision");
        Wall(kit, ring_, kRingRadius);
        body_ = kit.Add<j4Transform>("Torero");
        Box(kit, "Torero_Collision", body_, {0.25f, 0.9f, 0.25f});
        lure_ = kit.Add<j4Transform>("Capote");
        placement_ = kit.Add<j4Transform>("Toriles");
    }
    // Far away until a test walks him in.
    PlaceTorero(0.0f, -18.0f);
    scene_->SetFolder((root_ + "\\Bulls\\MO_Bull_01.grf").c_str());
    if (scene_->LoadGroupGraph("MO_Bull_01.grf", true, 1, "BULL") == nullptr) {
        return;
    }
    scene_->SetFolder((root_ + "\\Misc\\MO_Pisadas_Toro.GRF").c_str());
    if (scene_->LoadGroupGraph("MO_Pisadas_Toro.GRF", true, 1, "BULLSTEPS") == nullptr) {
        return;
    }
    bull_ = std::make_unique<GBull>(random_);
    // "BULL" is the group name given to LoadGroupGraph above; the two must stay the same.
    loaded_ = bull_->Load(scene_.get(), "BULL", nullptr);
    if (loaded_) {
        bull_->AnimController()->SetClipDirectory((root_ + "\\" + gamedata::kBullFile).c_str());
    }
    RefreshWorld();
}

BullArena::~BullArena()
{
    // The bull goes first, by hand. It was given raw pointers to torero_ and the GJ4ObjBase
    // wrappers, which are declared after bull_ and so would be destroyed before it if this were
    // left to the members' own order.
    if (bull_ != nullptr) {
        bull_->Unload();
    }
    bull_.reset();
}

bool BullArena::Complete(float x, float z, float yaw)
{
    if (!loaded_) {
        return false;
    }
    GBull& b = *bull_;
    b.CreateStats(1);
    b.SetTorero(&torero_);
    b.ClearSetupBit(0x400);  // no sound manager in a headless run
    b.SetClock(baseTime_.get());
    b.SetTimer(timer_.get());
    // The wrappers belong to the arena while the bull receives plain pointers, so they are kept in
    // members rather than locals. A second call would replace them, hence one Complete per arena.
    ringObject_ = std::make_unique<GJ4ObjBase>(ring_);
    b.AddObstacle(ringObject_.get());
    b.ApplyHornWeights(std::vector<float>(9, 0.5f));
    b.ApplyComplexion({0.5f, 0.5f});
    bodyObject_ = std::make_unique<GJ4ObjBase>(body_);
    lureObject_ = std::make_unique<GJ4ObjBase>(lure_);
    b.AddCollisionObject(bodyObject_.get(), 10);
    b.RegisterTarget(bodyObject_.get(), lureObject_.get(), 1);
    placement_->SetTranslate({x, 0.0f, z});
    placement_->SetRotate({0.0f, yaw, 0.0f});
    b.PlaceAt(placement_);
    b.SetVisible(true);
    b.GetWeight();
    RefreshWorld();
    return b.IsLoaded();
}

void BullArena::PlaceTorero(float x, float z)
{
    body_->SetTranslate({x, 0.0f, z});
    // The collision box is a child of the body node and moves with it; the lure is a separate
    // root-level node and has to be moved here as well.
    lure_->SetTranslate({x - 0.8f, 0.9f, z});
    RefreshWorld();
}

void BullArena::RefreshWorld()
{
    // Local matrices from the nodes' values, then the world pass.
    scene_->graph->Visit(
        [](j4HierarchyBase* node, void*) {
            if (node->IsA(j4TypeTransform)) {
                static_cast<j4Transform*>(node)->UpdateLocalMatrix();
            }
            return true;
        },
        nullptr);
    // The box starts inside out, minimum above maximum, the usual empty value for growing bounds.
    // What it holds afterwards is not used.
    j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    scene_->graph->UpdateWorldTransform(Matrix4D::Identity, box, true);
}

void BullArena::Step()
{
    clock_.Advance(16);
    if ((clock_.Now() / 16) % 3 == 0) {
        clock_.Advance(1);  // 50 ms in three frames: 1/60 s on average
    }
    // The first refresh lets the bull's frame work on matrices that include what the scene update
    // wrote; the second makes the bull's own changes visible to the test that called Step.
    scene_->Update();
    RefreshWorld();
    bull_->Frame();
    RefreshWorld();
}

Vector3D GroundOf(const j4Transform* node)
{
    // Elements 12 and 14 are the x and z of the world translation; the height is dropped. The
    // answer is as old as the last RefreshWorld.
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], 0.0f, m.m[14]};
}

Vector3D HeadingOf(const j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    // Elements 8 and 10 are the ground part of the node's z axis. Dividing by their length removes
    // scale and tilt, but the axis must not be vertical, since the length would then be 0.
    const float l = std::hypot(m.m[8], m.m[10]);
    return {m.m[8] / l, 0.0f, m.m[10] / l};
}

BullFightLog::BullFightLog()
{
    // The bound is inclusive, so twelve ids are observed.
    for (std::uint32_t id = 0x400000; id <= 0x40000B; ++id) {
        Observe(id);
    }
}

int BullFightLog::Count(std::uint32_t id) const
{
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

}  // namespace testkit
