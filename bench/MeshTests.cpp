// The exact contact tests against brute force in world space on the same
// input: horns of 60 triangles against a body of 200 (boxes overlapping with
// no triangle touching, so every pair is tested, and boxes apart), and
// segments against a ring wall of 20,000 triangles, also beside the engine's
// own nearest-hit walk of the same mesh. Both sides are checked to give the
// same answers before they are timed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/MeshReference.h"

namespace {

using testkit::Ref;

// ---------------------------------------------------------- mesh on mesh

struct Pair {
    Ref<j4Mesh> horns, body;
    Ref<j4Transform> holder;  // the body's node
    // Brute force: both meshes' triangles placed once.
    std::vector<Vector3D> hornTriangles, bodyTriangles;
};

// A sheet of 200 triangles over the corner x + y < 1 of the unit square,
// z 0 to 0.002; horns of 60 slightly tilted triangles in the far corner x + y > 1.6,
// inside the sheet's box but touching none of it. apart moves the horns off.
Pair MakePair(bool apart)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    Pair p;
    std::vector<Vector3D> positions;
    std::vector<std::uint32_t> list;
    for (int i = 0; i < 200; ++i) {
        const float u = static_cast<float>(i % 20) / 20.0f, v = static_cast<float>(i / 20) / 10.0f;
        if (u + v > 0.9f) {
            // Folded back into the corner so that every triangle stays clear.
            const float x = 0.45f - u * 0.4f, y = 0.45f - v * 0.4f;
            positions.insert(positions.end(), {{x, y, 0}, {x + 0.05f, y, 0.002f}, {x, y + 0.05f, 0.002f}});
        } else {
            positions.insert(positions.end(), {{u, v, 0}, {u + 0.05f, v, 0.002f}, {u, v + 0.05f, 0.002f}});
        }
        const std::uint32_t first = static_cast<std::uint32_t>(positions.size()) - 3;
        list.insert(list.end(), {first, first + 1, first + 2});
    }
    p.body = testkit::MeshOf(positions, {list}, false);
    positions.clear();
    list.clear();
    // One strip of 62 vertices zig-zagging along the far corner.
    for (int k = 0; k < 62; ++k) {
        const float s = static_cast<float>(k / 2) / 31.0f;
        const bool outer = k % 2 == 1;
        positions.push_back({0.82f + 0.17f * s + (outer ? 0.01f : 0), 0.99f - 0.17f * s + (outer ? 0.01f : 0),
                             outer ? 0.004f : -0.004f});
    }
    list = {0, 62, 0, 0};
    p.horns = testkit::MeshOf(positions, {list}, true,
                              apart ? Matrix4D::MakeTranslation(3, 0, 0) : Matrix4D::Identity);
    p.holder = testkit::MakeNode<j4Transform>("body");
    p.holder->AddChild(p.body.get());
    p.hornTriangles = testkit::WorldTriangles(*p.horns);
    p.bodyTriangles = testkit::WorldTriangles(*p.body);
    return p;
}

bool BrutePair(const Pair& p)
{
    const std::vector<Vector3D>& a = p.hornTriangles;
    const std::vector<Vector3D>& b = p.bodyTriangles;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        for (std::size_t j = 0; j + 2 < b.size(); j += 3) {
            if (TriangleTriangleIntersect(a[i], a[i + 1], a[i + 2], b[j], b[j + 1], b[j + 2]) != 0) {
                return true;
            }
        }
    }
    return false;
}

const Pair& ThePair(bool apart)
{
    static const Pair overlapping = MakePair(false);
    static const Pair separate = MakePair(true);
    const Pair& p = apart ? separate : overlapping;
    static bool checked = [] {
        for (const Pair* q : {&overlapping, &separate}) {
            if (MeshesIntersect(q->horns.get(), q->holder.get(), false) || BrutePair(*q) ||
                q->hornTriangles.size() != 60 * 3 || q->bodyTriangles.size() != 200 * 3) {
                std::fprintf(stderr, "MeshTests: the horns and body are not the case meant\n");
                std::abort();
            }
        }
        if (!MeshesIntersect(overlapping.horns.get(), overlapping.holder.get(), true)) {
            std::fprintf(stderr, "MeshTests: the boxes should overlap\n");
            std::abort();
        }
        return true;
    }();
    (void)checked;
    return p;
}

void MeshesOurs(benchmark::State& state)
{
    const Pair& p = ThePair(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeshesIntersect(p.horns.get(), p.holder.get(), false));
    }
}

void MeshesBrute(benchmark::State& state)
{
    const Pair& p = ThePair(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BrutePair(p));
    }
}

// -------------------------------------------------------- segment on wall

constexpr int kSegments = 256;

struct Wall {
    Ref<j4Mesh> mesh;
    std::vector<Vector3D> triangles;  // world space, for the brute force
    std::vector<Vector3D> starts, ends;
};

// A ring wall of radius 20, 1.5 high, in ten strips of 2,000 triangles,
// facing the centre, placed by a turn and a lift; segments from near the
// centre outwards, half reaching the wall, half falling short.
const Wall& TheWall()
{
    static const Wall w = [] {
        RegisterAllNodeTypes();
        RegisterRenderNodeTypes();
        Wall wall;
        std::vector<Vector3D> positions;
        std::vector<std::uint32_t> list;
        constexpr int kStrips = 10, kQuads = 1000;
        for (int s = 0; s < kStrips; ++s) {
            const std::uint32_t first = static_cast<std::uint32_t>(positions.size());
            for (int q = 0; q <= kQuads; ++q) {
                const float a = 2.0f * 3.14159265f * static_cast<float>(s * kQuads + q) / (kStrips * kQuads);
                positions.push_back({20 * std::sin(a), 0, 20 * std::cos(a)});
                positions.push_back({20 * std::sin(a), 1.5f, 20 * std::cos(a)});
            }
            list.insert(list.end(), {first, 2 * (kQuads + 1)});
        }
        list.insert(list.end(), {0, 0});
        Matrix4D world = Matrix4D::FromEulerAngles(0, 0.3f, 0, 0);
        world.m[13] = 0.1f;
        wall.mesh = testkit::MeshOf(positions, {list}, true, world);
        wall.triangles = testkit::WorldTriangles(*wall.mesh);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> angle(0, 6.2831853f), near(-3, 3);
        for (int i = 0; i < kSegments; ++i) {
            const float a = angle(random);
            const Vector3D start{near(random), 0.6f, near(random)};
            const float length = i % 2 == 0 ? 40.0f : 10.0f;
            wall.starts.push_back(start);
            wall.ends.push_back(start + Vector3D{std::sin(a), 0, std::cos(a)} * length);
        }
        return wall;
    }();
    return w;
}

// Any triangle crossed, two-sided, in world space.
bool BruteSegment(const Wall& w, const Vector3D& s, const Vector3D& e)
{
    const float length = Vector3D::Length(e - s);
    for (std::size_t i = 0; i + 2 < w.triangles.size(); i += 3) {
        float t, u, v;
        if (SegmentHitsTriangle(s, e, w.triangles[i], w.triangles[i + 1], w.triangles[i + 2], &t, &u, &v) &&
            t >= 0 && t <= length) {
            return true;
        }
    }
    return false;
}

void CheckWall()
{
    static const bool checked = [] {
        const Wall& w = TheWall();
        int hits = 0;
        for (int i = 0; i < kSegments; ++i) {
            const bool ours = SegmentHitsMesh(w.mesh.get(), w.starts[i], w.ends[i]);
            j4HitRecord record{};
            const Vector3D& s = w.starts[i];
            const Vector3D& e = w.ends[i];
            const bool walk = w.mesh->IntersectSegment(s.x, s.y, s.z, e.x, e.y, e.z, &record);
            if (ours != BruteSegment(w, s, e) || ours != walk || ours != (i % 2 == 0)) {
                std::fprintf(stderr, "MeshTests: segment %d answered differently\n", i);
                std::abort();
            }
            hits += ours ? 1 : 0;
        }
        return hits == kSegments / 2;
    }();
    if (!checked) {
        std::abort();
    }
}

void SegmentOurs(benchmark::State& state)
{
    CheckWall();
    const Wall& w = TheWall();
    for (auto _ : state) {
        for (int i = 0; i < kSegments; ++i) {
            benchmark::DoNotOptimize(SegmentHitsMesh(w.mesh.get(), w.starts[i], w.ends[i]));
        }
    }
}

void SegmentBrute(benchmark::State& state)
{
    CheckWall();
    const Wall& w = TheWall();
    for (auto _ : state) {
        for (int i = 0; i < kSegments; ++i) {
            benchmark::DoNotOptimize(BruteSegment(w, w.starts[i], w.ends[i]));
        }
    }
}

void SegmentNearestWalk(benchmark::State& state)
{
    CheckWall();
    const Wall& w = TheWall();
    for (auto _ : state) {
        for (int i = 0; i < kSegments; ++i) {
            j4HitRecord record{};
            const Vector3D& s = w.starts[i];
            const Vector3D& e = w.ends[i];
            benchmark::DoNotOptimize(w.mesh->IntersectSegment(s.x, s.y, s.z, e.x, e.y, e.z, &record));
        }
    }
}

BENCHMARK(MeshesOurs)->Arg(0)->Arg(1);
BENCHMARK(MeshesBrute)->Arg(0)->Arg(1);
BENCHMARK(SegmentOurs);
BENCHMARK(SegmentBrute);
BENCHMARK(SegmentNearestWalk);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"MeshesIntersect, boxes overlapping", "MeshesOurs/0", "MeshesBrute/0"},
                                 {"MeshesIntersect, boxes apart", "MeshesOurs/1", "MeshesBrute/1"},
                                 {"SegmentHitsMesh, ring wall", "SegmentOurs", "SegmentBrute"},
                                 {"SegmentHitsMesh against the nearest-hit walk", "SegmentOurs",
                                  "SegmentNearestWalk"}});
}
