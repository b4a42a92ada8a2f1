// The training cart's per-frame hit tests on the generated cart and torero:
// the horns against the torero's seven collision objects (HornsHitTarget)
// and the cart's back against the two banderillas (CheckPlacedHit), beside
// brute force on the same frame (every triangle pair in world space, the
// triangles placed anew each frame as the meshes move). Two frames: the cart
// on its run ten metres off, and the horns at the torero. Both sides are
// checked to give the same answers before they are timed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "game/school/GCarretonParams.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/GBanderillas.h"
#include "testkit/CartArena.h"
#include "testkit/MeshReference.h"

namespace {

j4Mesh* FirstMesh(j4HierarchyBase* node)
{
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        if (node->GetChild(i)->IsA(j4TypeMesh)) {
            return static_cast<j4Mesh*>(node->GetChild(i));
        }
    }
    return nullptr;
}

struct Rig {
    std::unique_ptr<testkit::CartArena> arena;
    std::vector<std::unique_ptr<GJ4ObjBase>> toreroObjects;
    j4Mesh* horns = nullptr;
    j4Mesh* back = nullptr;
    std::vector<j4Mesh*> toreroMeshes, toolMeshes;
};

bool AnyPair(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b)
{
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        for (std::size_t j = 0; j + 2 < b.size(); j += 3) {
            if (TriangleTriangleIntersect(a[i], a[i + 1], a[i + 2], b[j], b[j + 1], b[j + 2]) != 0) {
                return true;
            }
        }
    }
    return false;
}

bool BruteAny(j4Mesh* mesh, const std::vector<j4Mesh*>& others)
{
    const std::vector<Vector3D> mine = testkit::WorldTriangles(*mesh);
    for (j4Mesh* other : others) {
        if (AnyPair(mine, testkit::WorldTriangles(*other))) {
            return true;
        }
    }
    return false;
}

// The frame: the cart at z heading +z, the torero at (0.8, 10) with the
// banderillas raised.
Rig& TheRig(bool atTorero)
{
    static Rig rigs[2];
    Rig& rig = rigs[atTorero ? 1 : 0];
    if (rig.arena) {
        return rig;
    }
    rig.arena = std::make_unique<testkit::CartArena>();
    testkit::CartArena& arena = *rig.arena;
    GBanderillas* banderillas = arena.LoadBanderillas();
    if (!arena.Loaded() || banderillas == nullptr) {
        std::fprintf(stderr, "CartHits: the generated cart or torero does not load\n");
        std::abort();
    }
    GCarreton& cart = arena.Cart();
    arena.Prepare(1, 13, 0.0f, atTorero ? 9.35f : 0.0f);
    cart.SetToolObjects(banderillas);
    auto* matador = static_cast<j4Transform*>(arena.Scene().FindNodeInGroup("Matador", "RIREZI"));
    matador->SetTranslate({0.8f, 0.0f, 10.0f});
    const char* names[] = {"Torero_Collision_Wide", "Robocollision1", "Robocollision2", "Robocollision3",
                           "Robocollision4",        "Robocollision5", "Robocollision6"};
    for (const char* name : names) {
        auto* node = static_cast<j4Transform*>(arena.Scene().FindNodeInGroup(name, "RIREZI"));
        rig.toreroObjects.push_back(std::make_unique<GJ4ObjBase>(node));
        cart.AddHitObject(rig.toreroObjects.back().get(), true);
        rig.toreroMeshes.push_back(FirstMesh(node));
    }
    arena.RefreshWorld();
    GCarretonParams& p = cart.Params();
    rig.horns = static_cast<j4Mesh*>(p.hornsNode->GetChild(0));
    rig.back = static_cast<j4Mesh*>(p.backNode);
    for (GJ4ObjBase* tool : p.toolObjects) {
        rig.toolMeshes.push_back(FirstMesh(tool->GetNode()));
    }
    const bool horns = p.HornsHitTarget();
    const bool placed = p.CheckPlacedHit();
    if (horns != BruteAny(rig.horns, rig.toreroMeshes) || placed != BruteAny(rig.back, rig.toolMeshes) ||
        horns != atTorero) {
        std::fprintf(stderr, "CartHits: the answers differ or the frame is not the case meant\n");
        std::abort();
    }
    return rig;
}

void HitsOurs(benchmark::State& state)
{
    GCarretonParams& p = TheRig(state.range(0) != 0).arena->Cart().Params();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.HornsHitTarget());
        benchmark::DoNotOptimize(p.CheckPlacedHit());
    }
}

void HitsBrute(benchmark::State& state)
{
    Rig& rig = TheRig(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BruteAny(rig.horns, rig.toreroMeshes));
        benchmark::DoNotOptimize(BruteAny(rig.back, rig.toolMeshes));
    }
}

BENCHMARK(HitsOurs)->Arg(0)->Arg(1);
BENCHMARK(HitsBrute)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"Cart hit tests, cart on its run", "HitsOurs/0", "HitsBrute/0"},
                                 {"Cart hit tests, horns at the torero", "HitsOurs/1", "HitsBrute/1"}});
}
