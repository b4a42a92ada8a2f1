// The ring queries of the bull's Standing and Attack frames with the gate
// watch armed, on a ring wall of 20,000 triangles, against the same queries
// answered by brute force (every triangle in world space): the four
// ring-entry segments, the segment to the torero, the boards' segment from
// the centre and the look-ahead along the heading. Both sides are checked
// to agree before they are timed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4MeshCollision.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/MeshReference.h"

namespace {

constexpr int kPanels = 10000;  // two triangles each
constexpr float kRadius = 20.0f;

struct Segment {
    Vector3D from, to;
};

struct Ring {
    testkit::Ref<j4Mesh> mesh;
    std::vector<Segment> frame;  // one frame's queries
};

const Ring& TheRing()
{
    static const Ring ring = [] {
        Ring r;
        std::vector<Vector3D> points;
        std::vector<std::uint32_t> triangles;
        for (int i = 0; i < kPanels; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPanels;
            points.push_back({kRadius * std::cos(a), 0.0f, kRadius * std::sin(a)});
            points.push_back({kRadius * std::cos(a), 2.0f, kRadius * std::sin(a)});
            const std::uint32_t p = 2 * static_cast<std::uint32_t>(i), q = p + 1;
            const std::uint32_t n = (p + 2) % (2 * kPanels), m = (p + 3) % (2 * kPanels);
            triangles.insert(triangles.end(), {p, n, q, q, n, m});
        }
        r.mesh = testkit::MeshOf(points, {triangles}, false);
        // A bull at (6, 0.5, -4) heading 30 degrees left of +z, its torero
        // 10 ahead at 45 degrees.
        const Vector3D p{6.0f, 0.5f, -4.0f};
        const Vector3D f{std::sin(0.5236f), 0.0f, std::cos(0.5236f)};
        const Vector3D s{f.z, 0.0f, -f.x};
        const Vector3D torero{p.x + 10.0f * std::sin(1.309f), 1.0f, p.z + 10.0f * std::cos(1.309f)};
        const float lp = std::hypot(p.x, p.z);
        r.frame = {
            {p, p + f * 50.0f},  {p, p - f * 50.0f}, {p, p + s * 50.0f}, {p, p - s * 50.0f},  // ring entry
            {p, torero},                                                                   // obstacle between
            {{0.0f, 0.5f, 0.0f}, Vector3D{p.x / lp * 40.0f, 0.5f, p.z / lp * 40.0f}},      // near the boards
            {p, p + f * 40.0f},                                                            // ahead
        };
        return r;
    }();
    return ring;
}

int Ours(const Ring& r)
{
    int hits = 0;
    for (const Segment& s : r.frame) {
        hits += SegmentHitsMesh(r.mesh.get(), s.from, s.to) ? 1 : 0;
    }
    return hits;
}

int Brute(const Ring& r)
{
    int hits = 0;
    for (const Segment& s : r.frame) {
        hits += testkit::ReferenceSegmentHitsMesh(*r.mesh, s.from, s.to, 0.0f).hit ? 1 : 0;
    }
    return hits;
}

void CheckSameWork()
{
    const Ring& r = TheRing();
    if (Ours(r) != Brute(r)) {
        std::fprintf(stderr, "BullFrame: the two sides disagree (%d, %d)\n", Ours(r), Brute(r));
        std::exit(1);
    }
}

void BM_BullFrameQueries_GBull(benchmark::State& state)
{
    const Ring& r = TheRing();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Ours(r));
    }
}

void BM_BullFrameQueries_BruteForce(benchmark::State& state)
{
    const Ring& r = TheRing();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Brute(r));
    }
}

BENCHMARK(BM_BullFrameQueries_GBull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BullFrameQueries_BruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    CheckSameWork();
    return bench::RunWithRatios(argc, argv,
                                {{"bull frame ring queries (20,000 triangles) vs brute force",
                                  "BM_BullFrameQueries_GBull", "BM_BullFrameQueries_BruteForce"}});
}
