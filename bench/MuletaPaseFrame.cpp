// A muleta-pase frame of the torero (the controller's update: the muleta
// class, the shelter test, the pase clip advanced and judged, the cloth
// following it, root motion and the collision restore testing his wide body
// against the generated ring's barrier and a bull's body of 2,000 triangles
// beside him) against the contact question alone answered by brute force:
// every triangle pair of his body and each obstacle in world space. Both
// sides are checked to agree (no contact) before they are timed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4BoundingBox.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "gamedata/Families.h"
#include "testkit/MeshReference.h"
#include "testkit/TempDir.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::Ref;

constexpr const char* kRing = "MO_TER_RONDA.GRF";

struct Pase {
    testkit::ToreroStage stage;
    testkit::TempDir ringDir;
    Ref<j4Transform> bullHolder;
    Ref<j4Mesh> bullBody;
    std::unique_ptr<GJ4ObjBase> ringObject, bullObject;
    // Brute force: his body's and the obstacles' triangles placed once.
    std::vector<Vector3D> body, obstacles;

    Pase()
    {
        // The generated ring's barrier, loaded beside him.
        gamedata::Options options;
        options.tables.bullRings = {kRing};
        gamedata::DataSink sink(ringDir.Path(), options);
        gamedata::BuildBullrings(sink);
        stage.scene.SetFolder(ringDir.File("Data.txt").c_str());
        stage.scene.LoadGroupGraph((std::string("BullRings\\") + kRing).c_str(), true, 0, "BULLRING");
        stage.scene.SetFolder((testkit::ToreroStage::DataFolder() + "/Data.txt").c_str());
        auto* barrier = static_cast<j4Transform*>(stage.scene.FindNode("Barreras_Collision"));
        if (barrier == nullptr) return;
        ringObject = std::make_unique<GJ4ObjBase>(barrier);
        // The bull passing a metre and a half to his left.
        std::mt19937 random(5);
        bullBody = testkit::RandomMesh(random, 2000, false, 0.6f);
        bullHolder = testkit::MakeNode<j4Transform>("Bull");
        bullHolder->AddChild(bullBody.get());
        bullHolder->SetTranslate(Vector3D{1.6f, 1.0f, 0.5f});
        bullObject = std::make_unique<GJ4ObjBase>(bullHolder.get());

        stage.SetTercio(4);
        stage.torero.SetBarriers(ringObject.get());
        stage.torero.AddObstacle(ringObject.get());
        stage.torero.AddObstacle(bullObject.get());
        stage.PlaceTorero(0.0f, 0.0f);
        stage.PlaceBull(0.0f, 3.0f);
        // World matrices as the scene's update leaves them.
        Refresh(stage.scene.graph);
        Refresh(bullHolder.get());
        Start();

        for (j4HierarchyBase* node : {static_cast<j4HierarchyBase*>(barrier), static_cast<j4HierarchyBase*>(bullHolder.get())}) {
            Collect(node, obstacles);
        }
        Collect(stage.Data().wideCollision->GetNode(), body);
    }
    static void Refresh(j4HierarchyBase* root)
    {
        root->Visit(
            [](j4HierarchyBase* node, void*) {
                if (node->IsA(j4TypeTransform)) static_cast<j4Transform*>(node)->UpdateLocalMatrix();
                return true;
            },
            nullptr);
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        root->UpdateWorldTransform(Matrix4D::Identity, box, true);
    }
    // Every mesh's world triangles below node.
    static void Collect(j4HierarchyBase* node, std::vector<Vector3D>& out)
    {
        node->Visit(
            [](j4HierarchyBase* n, void* list) {
                if (n->IsA(j4TypeMesh)) {
                    for (const auto& t : testkit::WorldTriangles(*static_cast<j4Mesh*>(n))) {
                        static_cast<std::vector<Vector3D>*>(list)->push_back(t);
                    }
                }
                return true;
            },
            &out);
    }
    void Start()
    {
        stage.Step(0.0f);
        stage.Send("T_DERECHAZO");
    }
    bool InPase() { return stage.State() == &stage.States().paseMuleta; }
};

bool Brute(const Pase& p)
{
    const std::vector<Vector3D>& a = p.body;
    const std::vector<Vector3D>& b = p.obstacles;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        for (std::size_t j = 0; j + 2 < b.size(); j += 3) {
            if (TriangleTriangleIntersect(a[i], a[i + 1], a[i + 2], b[j], b[j + 1], b[j + 2]) != 0) return true;
        }
    }
    return false;
}

Pase& ThePase()
{
    static Pase p;
    static const bool checked = [] {
        p.stage.Step(0.001f);
        if (!p.InPase() || p.stage.Data().colliding != 0 || Brute(p) || p.body.empty() ||
            p.obstacles.size() < 2000 * 3 || p.ringObject == nullptr) {
            GJ4HitList hits;
            GJ4ObjBase* owner = p.stage.Data().wideCollision;
            std::fprintf(stderr,
                         "MuletaPaseFrame: not the pase meant (in pase %d, colliding %d, body %zu, brute %d, wall %d, "
                         "bull %d)\n",
                         p.InPase() ? 1 : 0, p.stage.Data().colliding, p.body.size() / 3, Brute(p) ? 1 : 0,
                         p.ringObject != nullptr && p.ringObject->IntersectObject(*owner, hits) ? 1 : 0,
                         p.bullObject->IntersectObject(*owner, hits) ? 1 : 0);
            std::abort();
        }
        return true;
    }();
    (void)checked;
    return p;
}

void PaseFrameOurs(benchmark::State& state)
{
    Pase& p = ThePase();
    for (auto _ : state) {
        p.stage.Step(0.0005f);
        if (!p.InPase()) {
            state.PauseTiming();
            p.Start();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(p.stage.Data().colliding);
}
BENCHMARK(PaseFrameOurs);

void PaseContactBrute(benchmark::State& state)
{
    const Pase& p = ThePase();
    for (auto _ : state) benchmark::DoNotOptimize(Brute(p));
}
BENCHMARK(PaseContactBrute);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"muleta pase frame vs brute-force contact", "PaseFrameOurs", "PaseContactBrute"}});
}
