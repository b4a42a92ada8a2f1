// A standing-and-walking frame of the torero at the barrera: the shelter test
// (the nearest burladero, the ring obstacle's segment ahead and the first
// collision set's segment with its normal) and a walk step whose slide asks
// whether his body touches the wall. On the generated ring, and on a wall of
// 20,000 triangles, each against a brute-force loop doing the same queries on
// the same triangles in world space: the nearest burladero end by distance,
// both segments against every triangle (front side, nearest), the body's
// vertices against every triangle from its centre, the step added.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "gamedata/Families.h"
#include "gamedata/GameData.h"
#include "testkit/MeshReference.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Ref;

// The torero's body: a box 0.6 wide, 1.8 high, 0.4 deep about his root.
std::vector<Vector3D> BodyCorners()
{
    std::vector<Vector3D> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back({i & 1 ? 0.3f : -0.3f, i & 2 ? 1.8f : 0.0f, i & 4 ? 0.2f : -0.2f});
    }
    return corners;
}

Ref<j4Mesh> BodyBox()
{
    const std::vector<Vector3D> corners = BodyCorners();
    const std::vector<std::uint32_t> faces = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                              2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return testkit::MeshOf(corners, {faces}, false);
}

void RefreshWorld(j4HierarchyBase* root)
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

// One scene: the wall (obstacle of both the ring test and the collision set),
// the burladeros, and the torero standing before the wall facing it.
struct Stage {
    testkit::TempDir dir;
    std::unique_ptr<GJ4Scene> scene;
    Ref<j4Graph> own;
    Ref<j4Transform> root, wallHolder;
    Ref<j4Mesh> body, wall;
    std::unique_ptr<GJ4ObjBase> bodyObject, wallObject;
    GBurladeroList burladeros;
    DAvezodData data;
    Vector3D start;
    float yaw = 0.0f;

    // Brute force: the wall's triangles, the body's corners and the
    // burladeros' end marks, all in world space.
    std::vector<Vector3D> triangles;
    std::vector<Vector3D> ends;

    void Place()
    {
        root->SetTranslate(start);
        root->SetRotate(Vector3D{0.0f, yaw, 0.0f});
        root->UpdateLocalMatrix();
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        root->UpdateWorldTransform(Matrix4D::Identity, box, true);
    }

    void Finish(j4Transform* wallNode)
    {
        root = testkit::MakeNode<j4Transform>("Matador");
        body = BodyBox();
        root->AddChild(body.get());
        bodyObject = std::make_unique<GJ4ObjBase>(root.get());
        wallObject = std::make_unique<GJ4ObjBase>(wallNode);
        data.root = root.get();
        data.frameStep = 1.0f / 60.0f;
        data.barreraTest = 1;
        data.burladeros = &burladeros;
        data.ringObstacle = wallObject.get();
        data.collisionSet.SetOwner(bodyObject.get());
        data.collisionSet.AddObstacle(wallObject.get());
        data.walkRecords = &data.records.walkCapote;
        Place();
        for (std::size_t i = 0; i < burladeros.Size(); ++i) {
            const GBurladero* b = burladeros.At(i);
            if (b->marks.size() < 2) continue;
            ends.push_back(GetNodePosition(b->marks.front()));
            ends.push_back(GetNodePosition(b->marks.back()));
        }
    }
};

// The generated ring, the torero 0.5 inside its first barrera panel.
Stage& GeneratedRing()
{
    static Stage* stage = [] {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        auto* s = new Stage;
        gamedata::Options options;
        options.tables.bullRings = {"MO_TER_RONDA.GRF"};
        gamedata::DataSink sink(s->dir.Path(), options);
        s->scene = std::make_unique<GJ4Scene>();
        if (!gamedata::BuildCameraGraph(sink) || !gamedata::BuildBullrings(sink) ||
            !s->scene->SetFolder(s->dir.File("Data.txt").c_str()) ||
            s->scene->LoadGraph("Misc\\MO_Camera.GRF") == nullptr ||
            s->scene->LoadGroupGraph("BullRings\\MO_TER_RONDA.GRF", true, 0, "BULLRING") == nullptr) {
            std::fprintf(stderr, "ToreroShelter: the generated ring did not load (%s)\n", sink.Reason().c_str());
            std::abort();
        }
        RefreshWorld(s->scene->graph);
        s->burladeros.Build(static_cast<j4HierarchyBase*>(s->scene->FindNode("Burladeros_Marcas")));
        auto* collision = static_cast<j4Transform*>(s->scene->FindNode("Barreras_Collision"));
        s->start = {0.0f, 0.0f, 17.0f};  // radius 18: a metre from the boards
        s->yaw = 0.0f;
        s->Finish(collision);
        collision->Visit(
            [](j4HierarchyBase* node, void* out) {
                if (node->IsA(j4TypeMesh)) {
                    const std::vector<Vector3D> t = testkit::WorldTriangles(*static_cast<j4Mesh*>(node));
                    auto* all = static_cast<std::vector<Vector3D>*>(out);
                    all->insert(all->end(), t.begin(), t.end());
                }
                return true;
            },
            &s->triangles);
        return s;
    }();
    return *stage;
}

// A wall of 20,000 triangles across z = 1.2 facing the torero, 40 wide and
// 2 high in strips of 100 quads, and the generated ring's burladeros far
// behind him.
Stage& DenseWall()
{
    static Stage* stage = [] {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        auto* s = new Stage;
        std::vector<Vector3D> positions;
        std::vector<std::uint32_t> list;
        constexpr int kRows = 100, kQuads = 100;
        for (int r = 0; r < kRows; ++r) {
            const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
            const float y0 = 2.0f * static_cast<float>(r) / kRows, y1 = 2.0f * static_cast<float>(r + 1) / kRows;
            for (int q = 0; q <= kQuads; ++q) {
                // From -x to +x so that the strip faces -z, toward him.
                const float x = -20.0f + 40.0f * static_cast<float>(q) / kQuads;
                positions.push_back({x, y0, 1.2f});
                positions.push_back({x, y1, 1.2f});
            }
            list.insert(list.end(), {first, 2 * (kQuads + 1)});
        }
        list.insert(list.end(), {0, 0});
        s->wall = testkit::MeshOf(positions, {list}, true);
        s->wallHolder = testkit::MakeNode<j4Transform>("Wall");
        s->wallHolder->AddChild(s->wall.get());
        RefreshWorld(s->wallHolder.get());
        s->triangles = testkit::WorldTriangles(*s->wall);
        if (s->triangles.size() != 3u * 2 * kRows * kQuads) std::abort();
        // The generated ring's burladeros, for the nearest search.
        s->burladeros.Build(static_cast<j4HierarchyBase*>(GeneratedRing().scene->FindNode("Burladeros_Marcas")));
        s->start = {0.05f, 0.0f, 0.0f};
        s->Finish(s->wallHolder.get());
        return s;
    }();
    return *stage;
}

// ------------------------------------------------------------ brute force

struct Nearest {
    bool hit = false;
    float t = std::numeric_limits<float>::max();
    Vector3D normal{0, 0, 0};
};

Nearest FrontCrossing(const std::vector<Vector3D>& tris, const Vector3D& s, const Vector3D& e)
{
    Nearest n;
    const Vector3D d = e - s;
    const float length = Vector3D::Length(d);
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vector3D normal = Vector3D::Cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
        if (Vector3D::Dot(normal, d) >= 0.0f) continue;  // from behind
        float t, u, v;
        if (SegmentHitsTriangle(s, e, tris[i], tris[i + 1], tris[i + 2], &t, &u, &v) && t >= 0 && t <= length &&
            t < n.t) {
            n = {true, t, normal};
        }
    }
    return n;
}

struct BruteFrame {
    Vector3D at;
    Vector3D forward;
    float speed = 0.0f;
    int result = 0;
};

void BruteStep(const Stage& s, BruteFrame& f, const std::vector<Vector3D>& bodyCorners)
{
    // The nearest burladero end.
    float best = std::numeric_limits<float>::max();
    for (const Vector3D& end : s.ends) best = std::fmin(best, Vector3D::LengthSquared(end - f.at));
    const bool burladero = best < s.data.burladeroMinDist * s.data.burladeroMinDist;
    // The two segments ahead.
    Vector3D from = f.at, to = f.at + f.forward * s.data.barreraMinDist;
    from.y = to.y = 0.5f;
    const bool ahead = FrontCrossing(s.triangles, from, to).hit;
    const Nearest facing = FrontCrossing(s.triangles, f.at, f.at + f.forward * s.data.barreraMinDist);
    f.result = !burladero && ahead && facing.hit &&
                       AngleBetweenVectors(facing.normal * -1.0f, f.forward) < s.data.barreraAngle
                   ? 2
                   : 0;
    // The walk step and whether the body touches the wall.
    f.speed = std::fmin(f.speed + 0.02f, 0.0349f);
    bool touching = false;
    const Vector3D centre = f.at + Vector3D{0.0f, 0.9f, 0.0f};
    for (const Vector3D& corner : bodyCorners) {
        if (FrontCrossing(s.triangles, centre, f.at + corner).hit) {
            touching = true;
            break;
        }
    }
    if (!touching) f.at = f.at + f.forward * (f.speed * s.data.frameStep * 25.0f);
}

// ------------------------------------------------------------ the frames

void OursFrame(benchmark::State& state, Stage& s)
{
    for (auto _ : state) {
        s.Place();
        s.data.forwardSpeed = 0.0f;
        DAvezodActions::UpdateShelterTest(s.data);
        DAvezodActions::WalkForward(s.data);
        benchmark::DoNotOptimize(s.data.shelterResult);
    }
}

void BruteFrameOn(benchmark::State& state, Stage& s)
{
    const std::vector<Vector3D> corners = BodyCorners();
    const Vector3D forward = GetNodeAxisZ(s.root.get());
    for (auto _ : state) {
        BruteFrame f{s.start, forward, 0.0f, 0};
        BruteStep(s, f, corners);
        benchmark::DoNotOptimize(f);
    }
}

void Check(Stage& s, const char* what)
{
    s.Place();
    s.data.forwardSpeed = 0.0f;
    DAvezodActions::UpdateShelterTest(s.data);
    const std::vector<Vector3D> corners = BodyCorners();
    BruteFrame f{s.start, GetNodeAxisZ(s.root.get()), 0.0f, 0};
    BruteStep(s, f, corners);
    if (s.data.shelterResult != 2 || f.result != 2) {
        std::fprintf(stderr, "ToreroShelter: %s does not offer the barrera (%d, %d)\n", what, s.data.shelterResult,
                     f.result);
        std::abort();
    }
}

void RingOurs(benchmark::State& state)
{
    Stage& s = GeneratedRing();
    Check(s, "the generated ring");
    OursFrame(state, s);
}
void RingBrute(benchmark::State& state)
{
    Stage& s = GeneratedRing();
    BruteFrameOn(state, s);
}
void WallOurs(benchmark::State& state)
{
    Stage& s = DenseWall();
    Check(s, "the dense wall");
    OursFrame(state, s);
}
void WallBrute(benchmark::State& state)
{
    Stage& s = DenseWall();
    BruteFrameOn(state, s);
}

BENCHMARK(RingOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(RingBrute)->Unit(benchmark::kMicrosecond);
BENCHMARK(WallOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(WallBrute)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"torero shelter frame, generated ring", "RingOurs", "RingBrute"},
                                 {"torero shelter frame, 20k-triangle wall", "WallOurs", "WallBrute"}});
}
