// An aim frame of the picador (the lance target placed where the lance meets
// an obstacle, the distance to the barrier along the ring's radius), on the
// generated ring's barrier and on a wall of 20,000 triangles, against a
// brute-force loop of the same two segments over the same triangles held in
// a plain array.
#include <cmath>
#include <vector>

#include "Ratio.h"
#include "engine/core/Matrix.h"
#include "engine/core/Vector.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshQuery.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/torero/GPicadorActions.h"
#include "game/torero/GPicadorData.h"
#include "gamedata/GameData.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using testkit::Counted;
using testkit::NewNode;

struct Triangle {
    Vector3D a, b, c;
};

// The world triangles under node, in the order the meshes are asked.
void Gather(j4HierarchyBase* node, std::vector<Triangle>& out)
{
    // A null node adds nothing, so a barrier that was not found gives an empty list, on which
    // Nearest reports no hit.
    if (node == nullptr) return;
    if (node->IsA(j4TypeMesh)) {
        auto* mesh = static_cast<j4Mesh*>(node);
        // Vertices go to world space once, while gathering, so the brute-force loop spends no
        // timed work on transforming them.
        const Matrix4D world = mesh->GetParentWorldMatrix();
        const j4MeshGeometry g = mesh->Geometry();
        j4ForEachTriangle(g, [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            out.push_back({Matrix4D::TransformPoint(world, g.positions[a]), Matrix4D::TransformPoint(world, g.positions[b]),
                           Matrix4D::TransformPoint(world, g.positions[c])});
        });
    }
    for (int i = 0; i < node->GetChildCount(); ++i) Gather(node->GetChild(i), out);
}

// The nearest front-side crossing of s-e over every triangle.
bool Nearest(const std::vector<Triangle>& triangles, const Vector3D& s, const Vector3D& e, Vector3D& point,
             Vector3D& normal)
{
    // Any accepted crossing lies between 0 and 1 along the segment. Starting at 2 lets the first
    // one win and leaves a value above 1 when nothing was hit.
    float best = 2.0f;
    for (const Triangle& t : triangles) {
        const Vector3D n = Vector3D::Cross(t.b - t.a, t.c - t.a);
        const float length = Vector3D::Length(n);
        // A triangle without area has no normal to divide by. The negated test also drops a length
        // that is not a number.
        if (!(length > 0.0f)) continue;
        const Vector3D unit = n * (1.0f / length);
        // With this d, dot(unit, x) + d is the signed distance of x from the triangle's plane,
        // positive on the front side.
        const float d = -Vector3D::Dot(unit, t.a);
        const float sd = Vector3D::Dot(unit, s) + d;
        const float ed = Vector3D::Dot(unit, e) + d;
        // The segment has to start on or in front of the plane and end strictly behind it.
        // Crossings from the back are dropped, and the divisor below cannot be zero, since it
        // stands for ed - sd.
        if (!(sd >= 0.0f) || !(ed < 0.0f)) continue;
        // For the wall x = 18 facing -x, a segment from x = 12 to x = 19 has sd = 6 and ed = -1,
        // so along = 6 / 7, about 0.857, which puts the crossing at x = 18.
        const float along = -sd / Vector3D::Dot(unit, e - s);
        // Leaving here spares the edge tests for a triangle that cannot improve the result; on a
        // tie the earlier triangle stays.
        if (along >= best) continue;
        const Vector3D p = s + (e - s) * along;
        // The point is inside when it lies on the inner side of all three edges. Exactly zero
        // counts as inside, so a point on an edge shared by two triangles is not lost between
        // them.
        if (Vector3D::Dot(Vector3D::Cross(t.b - t.a, p - t.a), unit) < 0.0f ||
            Vector3D::Dot(Vector3D::Cross(t.c - t.b, p - t.b), unit) < 0.0f ||
            Vector3D::Dot(Vector3D::Cross(t.a - t.c, p - t.c), unit) < 0.0f)
            continue;
        best = along;
        point = p;
        normal = unit;
    }
    return best <= 1.0f;
}

// The picador's aim nodes 6 units from the wall x = 18, the lance pointing
// at it.
struct Aim {
    // The body runs after all members exist, so data can be handed the pointers of the finished
    // nodes and the address of object.
    explicit Aim(j4Transform* barrier) : object(barrier)
    {
        main->SetTranslate(Vector3D{12.0f, 0.0f, 1.0f});
        lance->SetTranslate(Vector3D{12.0f, 2.2f, 1.0f});
        // The quarter turn about y sends the lance's z axis towards +x, and the 0.15 radians tilt
        // it off the horizontal.
        lance->SetRotate(Vector3D{0.15f, 1.5707964f, 0.0f});
        data.mainNode = main.get();
        data.lanceNode = lance.get();
        data.lanceTargetNode = target.get();
        data.barrierNode = barrier;
        data.lanceSet.AddObstacle(&object);
    }
    // The nodes and object are declared before data, which refers to them, so data is destroyed
    // first.
    Counted<j4Transform> main = NewNode<j4Transform>("Picador_Main");
    Counted<j4Transform> lance = NewNode<j4Transform>("Rotate_Vara");
    Counted<j4Transform> target = NewNode<j4Transform>("Vara_Target");
    GJ4ObjBase object;
    GPicadorData data;
};

void OursFrame(benchmark::State& state, j4Transform* barrier)
{
    Aim aim(barrier);
    // The summed distances keep the result of the calls in use and show after the loop whether the
    // barrier was ever met.
    float distance = 0.0f;
    for (auto _ : state) {
        GPicadorActions::PlaceLanceTarget(aim.data);
        distance += GPicadorActions::DistanceToBarrier(aim.data);
    }
    // A run that met nothing would time a different path, so it ends as an error and RunWithRatios
    // prints no ratio for it. The negated test also catches a sum that is not a number.
    if (!(distance > 0.0f)) state.SkipWithError("the barrier was not met");
    benchmark::DoNotOptimize(aim.target->Translate);
}

void BruteFrame(benchmark::State& state, j4Transform* barrier)
{
    // Gathering happens before the timed loop; only the search over the finished array is
    // measured.
    std::vector<Triangle> triangles;
    Gather(barrier, triangles);
    Aim aim(barrier);
    // The same two segments: the lance's reach, the way out along the radius.
    float distance = 0.0f;
    Vector3D q, n, marker;
    for (auto _ : state) {
        Matrix4D lance;
        // The matrices are asked for again in every frame, so this side also carries the cost of
        // finding where the lance and the picador are.
        aim.lance->ComputeWorldMatrixAt(&lance, 0.0f, true);
        // Elements 12 to 14 of the matrix hold the position, and 8 to 10 the direction of the
        // local z axis.
        const Vector3D p{lance.m[12], lance.m[13], lance.m[14]};
        const Vector3D z{lance.m[8], lance.m[9], lance.m[10]};
        const Vector3D e = p + z * 7.0f;
        if (Nearest(triangles, p, e, q, n)) {
            // The target is lifted 0.001 off the surface along its normal, so it does not lie in
            // the triangle's plane.
            q = q + n * 0.001f;
        } else {
            // On a miss the target sits at the end of the lance's reach and its normal looks back
            // along the lance.
            q = e;
            n = z * -1.0f;
        }
        // The marker turned along the normal, as the game turns it.
        const Vector3D d = n * 2.0f;
        // The arctangent covers only half a turn, so pi is added when d.z is negative: d = (2, 0,
        // -2) gives -0.785 + 3.142 = 2.356, or 135 degrees. A vertical normal has no heading and
        // takes 0, which avoids 0 / 0.
        const float heading = d.x == 0.0f && d.z == 0.0f ? 0.0f : std::atan(d.x / d.z) + (d.z < 0.0f ? 3.1415927f : 0.0f);
        const float ground = std::sqrt(d.z * d.z + d.x * d.x);
        // A normal straight up or down divides by a zero ground length and gives a quarter turn;
        // only a zero vector needs the explicit 0.
        marker = Vector3D{d.y == 0.0f && ground == 0.0f ? 0.0f : -std::atan(d.y / ground), heading, 0.0f};
        Matrix4D main;
        aim.main->ComputeWorldMatrixAt(&main, 0.0f, true);
        const Vector3D at{main.m[12], 0.0f, main.m[14]};
        const float length = std::sqrt(at.x * at.x + at.z * at.z);
        // The ray leaves the ring's centre through the picador and ends 40 units out, at height
        // 0.5. From (12, 0, 1) it meets the wall x = 18 at z = 1.5; the offset (6, 0.5, 0.5) has
        // length 6.04, which is cut to 6.
        const Vector3D out{at.x / length * 40.0f, 0.5f, at.z / length * 40.0f};
        Vector3D hit, normal;
        if (Nearest(triangles, Vector3D{0.0f, 0.5f, 0.0f}, out, hit, normal))
            distance += std::trunc(Vector3D::Length(hit - at));
    }
    if (!(distance > 0.0f)) state.SkipWithError("the barrier was not met");
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(marker);
}

// The generated ring, loaded once.
struct RingScene {
    // If either family fails to build, the constructor returns early and barrier stays null.
    RingScene()
    {
        if (!gamedata::BuildFamily(*gamedata::FindFamily("camera"), dir.Path(), tools::GameDataOptions()).ok ||
            !gamedata::BuildFamily(*gamedata::FindFamily("bullring"), dir.Path(), tools::GameDataOptions()).ok)
            return;
        scene.SetFolder(dir.File("Data.txt").c_str());
        scene.LoadGraph("Misc\\MO_Camera.GRF");
        scene.LoadGroupGraph("BullRings\\MO_PRI_MADRID.GRF", true, 0, "BULLRING");
        scene.Update();
        // The cast is unchecked, so the node of this name has to be a j4Transform.
        barrier = static_cast<j4Transform*>(scene.FindNode("Barreras_Collision"));
    }
    // Declared before scene, so the folder is still there while the scene is being destroyed.
    testkit::TempDir dir;
    GJ4Scene scene;
    j4Transform* barrier = nullptr;
};

// The first ring benchmark to run pays for the loading before its timed loop starts; later calls
// reuse the same scene. A run filtered to the wall never loads it.
RingScene& Ring()
{
    static RingScene ring;
    return ring;
}

// A wall in the plane x = 18 facing the sand: 100 x 100 quads over 40 x 2.
struct BigWall {
    BigWall()
    {
        constexpr int kSide = 100;
        std::vector<Vector3D> points;
        // This makes 101 x 101 = 10,201 points, z running fastest; i = 50, j = 50 is the middle,
        // (18, 1, 0).
        for (int j = 0; j <= kSide; ++j)
            for (int i = 0; i <= kSide; ++i)
                points.push_back({18.0f, 2.0f * static_cast<float>(j) / kSide, -20.0f + 40.0f * static_cast<float>(i) / kSide});
        std::vector<std::uint32_t> indices;
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const std::uint32_t a = static_cast<std::uint32_t>(j * (kSide + 1) + i);
                // A row holds 101 points, so the point above a is a + 101. Quad i = 2, j = 1 has a
                // = 103, b = 104, c = 204 and d = 205, and its two triangles share the edge from b
                // to c.
                const std::uint32_t b = a + 1, c = a + kSide + 1, d = c + 1;
                // Wound to face -x.
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        }
        mesh->Allocate(static_cast<std::int32_t>(points.size()), 0);
        mesh->SetVertexPositions(points.data(), static_cast<std::int32_t>(points.size()));
        mesh->SetIndexListCount(1);
        mesh->AllocateIndexList(static_cast<std::int32_t>(indices.size()), 0);
        mesh->SetIndexList(indices.data(), 0, static_cast<std::int32_t>(indices.size()));
        mesh->ComputeBounds();
        wall->AppendChild(mesh.get());
        // The box starts inverted, minimum above maximum, which is the empty state for a box that
        // is grown to take in others.
        j4BoundingBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        wall->UpdateWorldTransform(Matrix4D::Identity, box, true);
    }
    // The mesh is declared after the wall and so is released first; it is taken out of the wall
    // before that happens.
    ~BigWall() { wall->RemoveChild(mesh.get()); }
    Counted<j4Transform> wall = NewNode<j4Transform>("Barreras_Collision");
    Counted<j4Mesh> mesh = NewNode<j4Mesh>("WallShape");
};

BigWall& Wall()
{
    static BigWall wall;
    return wall;
}

void AimFrameRing(benchmark::State& state) { OursFrame(state, Ring().barrier); }
void AimFrameRingBrute(benchmark::State& state) { BruteFrame(state, Ring().barrier); }
void AimFrameWall(benchmark::State& state) { OursFrame(state, Wall().wall.get()); }
void AimFrameWallBrute(benchmark::State& state) { BruteFrame(state, Wall().wall.get()); }

BENCHMARK(AimFrameRing);
BENCHMARK(AimFrameRingBrute);
BENCHMARK(AimFrameWall);
BENCHMARK(AimFrameWallBrute);

}  // namespace

int main(int argc, char** argv)
{
    // The second and third strings must equal the registered benchmark names, since the recorded
    // times are looked up by them and a pair with no match prints no ratio.
    return bench::RunWithRatios(argc, argv,
                                {{"picador aim frame, generated ring", "AimFrameRing", "AimFrameRingBrute"},
                                 {"picador aim frame, 20k-triangle wall", "AimFrameWall", "AimFrameWallBrute"}});
}
