// Batch segment tests of the collision geometry against brute force on the
// same segments: a collision mesh (a bumpy 32 x 32 sheet under particles
// taking one step each) against every triangle tested in world space, and a
// BSP of 32 x 32 tiles against every tile's polygon tested in turn. Both
// sides are checked to give the same answers before they are timed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/render/j4CollisionBSP.h"
#include "engine/render/j4CollisionMesh.h"
#include "engine/render/j4RenderNodeTypes.h"
#include "testkit/CollisionGeometry.h"

namespace {

// Times the two batch IntersectTriangles calls against plain loops over the same segments. TheMesh
// and TheBSP each build their case once, on first use, and the check and the benchmarks share it,
// so both sides see the same geometry. Each runner fills a results vector with one entry per
// segment, in segment order, which lets CheckSame compare two runs index by index. main registers
// the node types, then runs the check, which builds both cases, and only then starts the timing; a
// disagreement aborts before anything is measured.
constexpr int kSide = 32;
// The length of every starts, ends and results array. The runners and CheckSame count up to it
// without asking the vectors for their size, so a shorter results vector would be overrun.
constexpr int kSegments = 4096;

struct Segments {
    std::vector<Vector3D> starts, ends;
};

// ------------------------------------------------------------ the mesh

struct MeshCase {
    testkit::Ref<j4CollisionMesh> mesh;
    std::vector<Vector3D> worldVertices;  // brute force: placed once
    Segments segments;
};

const MeshCase& TheMesh()
{
    // A function-local static: the lambda runs on the first call, and later calls return the same
    // object. The fixed seed repeats the same sheet and segments from run to run with the same
    // standard library.
    static const MeshCase c = [] {
        MeshCase m;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> height(-0.2f, 0.2f);
        std::vector<Vector3D> vertices;
        std::vector<std::uint32_t> indices;
        // Runs to kSide inclusive, because 32 cells need 33 vertices along each side.
        for (int y = 0; y <= kSide; ++y) {
            for (int x = 0; x <= kSide; ++x) {
                vertices.push_back({float(x), float(y), height(random)});
            }
        }
        for (std::uint32_t y = 0; y < kSide; ++y) {
            for (std::uint32_t x = 0; x < kSide; ++x) {
                // A row holds kSide + 1 = 33 vertices, so the vertex above i is i + 33 and the one
                // diagonally across is i + 34. Cell (0, 0) gives triangles 0, 1, 34 and 0, 34, 33,
                // both counter-clockwise seen from above, so their normals point up, towards the
                // falling segments.
                const std::uint32_t i = y * (kSide + 1) + x;
                indices.insert(indices.end(), {i, i + 1, i + kSide + 2, i, i + kSide + 2, i + kSide + 1});
            }
        }
        m.mesh = testkit::MakeNode<j4CollisionMesh>("sheet");
        m.mesh->SetArrays(vertices, indices);
        // Centres the sheet on the origin at a height of 2, so it spans -16 to 16 each way and
        // about 1.8 to 2.2 in z. The segments below are drawn in this world space, not in the
        // mesh's own.
        m.mesh->WorldTransformMatrix = Matrix4D::MakeTranslation(-16, -16, 2);
        for (const Vector3D& v : vertices) {
            m.worldVertices.push_back(Matrix4D::TransformPoint(m.mesh->WorldTransformMatrix, v));
        }
        // Particles just over the sheet, each taking a step of about 0.3.
        std::uniform_real_distribution<float> across(-16.5f, 16.5f), over(-0.1f, 0.4f), step(-0.3f, 0.3f);
        for (int i = 0; i < kSegments; ++i) {
            // The 16.5 reach goes half a unit past the sheet's edge, so some segments can miss it
            // altogether. Starts lie between 1.9 and 2.4 in z, so some begin below the surface.
            const Vector3D s{across(random), across(random), 2 + over(random)};
            m.segments.starts.push_back(s);
            // The z step lies between -0.6 and 0, so the segments don't rise and can cross the
            // upward-facing triangles from their front.
            m.segments.ends.push_back(s + Vector3D{step(random), step(random), -0.3f + step(random)});
        }
        return m;
    }();
    return c;
}

void OurMesh(const MeshCase& m, std::vector<j4SegmentResult>& results)
{
    for (j4SegmentResult& r : results) {
        // The benchmark reuses one results vector for all its iterations, so hits of the previous
        // run are cleared first.
        r.hit = 0;
    }
    m.mesh->IntersectTriangles(m.segments.starts.data(), m.segments.ends.data(), kSegments, results.data(), 1);
}

// Every segment against every world triangle: a crossing from the front
// side, the nearest kept.
void BruteMesh(const MeshCase& m, std::vector<j4SegmentResult>& results)
{
    const std::vector<std::uint32_t>& index = m.mesh->VertexIndexArray;
    const std::size_t faces = index.size() / 3;
    for (int i = 0; i < kSegments; ++i) {
        const Vector3D& s = m.segments.starts[i];
        const Vector3D& e = m.segments.ends[i];
        j4SegmentResult& r = results[i];
        r.hit = 0;
        for (std::size_t f = 0; f < faces; ++f) {
            const Vector3D& a = m.worldVertices[index[3 * f]];
            const Vector3D& b = m.worldVertices[index[3 * f + 1]];
            const Vector3D& c = m.worldVertices[index[3 * f + 2]];
            // Unit length makes sd and ed below true distances from the triangle's plane, positive
            // on the front side.
            const Vector3D n = Vector3D::Normalize(Vector3D::Cross(b - a, c - a));
            const float sd = Vector3D::Dot(n, s - a);
            const float ed = Vector3D::Dot(n, e - a);
            // A start on the plane counts and an end on it does not. Written as a negation, the
            // test also skips a triangle whose distances come out as NaN.
            if (!(sd >= 0 && ed < 0)) {
                continue;
            }
            // The fraction of the segment at which it meets the plane: sd = 0.1 and ed = -0.3 give
            // 0.1 / 0.4 = 0.25. The test above makes the divisor greater than zero.
            const float t = sd / (sd - ed);
            // Skips a crossing no nearer than the one held, before the costlier edge tests. At
            // equal t the earlier triangle stays.
            if (r.hit && r.t <= t) {
                continue;
            }
            const Vector3D p = s + (e - s) * t;
            // The point must lie on the inner side of all three edges; zero passes, so a point on
            // an edge is a hit. For corners (0, 0), (1, 0), (1, 1) the point (0.75, 0.25) gives
            // 0.25, 0.25 and 0.5 and is inside, while (0.25, 0.75) gives -0.5 at the third edge
            // and is left to the cell's other triangle.
            if (Vector3D::Dot(Vector3D::Cross(b - a, p - a), n) < 0 || Vector3D::Dot(Vector3D::Cross(c - b, p - b), n) < 0 ||
                Vector3D::Dot(Vector3D::Cross(a - c, p - c), n) < 0) {
                continue;
            }
            r.hit = 1;
            r.t = t;
            r.hitPoint = p;
            r.normal = n;
            r.objectIndex = 1;
        }
    }
}

// ------------------------------------------------------------- the BSP

struct BSPCase {
    testkit::TileGrid grid;
    testkit::Ref<j4CollisionBSP> bsp;
    // The polygons the tree's leaves hold, in a list.
    std::vector<std::vector<Vector3D>> polygons;
    Segments segments;
};

const BSPCase& TheBSP()
{
    static const BSPCase c = [] {
        BSPCase b;
        // The side is set before TileBSP gets the grid, and the tiles are read only after that
        // call.
        b.grid.side = kSide;
        b.bsp = testkit::TileBSP(&b.grid);
        for (std::size_t i = 0; i < b.grid.tiles.size(); ++i) {
            const std::vector<Vector3D>& v = b.grid.tiles[i];
            // Tiles 3, 7, 11 and so on are split along the diagonal from v[0] to v[2], so 1024
            // tiles make 1280 polygons.
            if (i % 4 == 3) {  // held as two triangles
                b.polygons.push_back({v[0], v[1], v[2]});
                b.polygons.push_back({v[0], v[2], v[3]});
            } else {
                b.polygons.push_back(v);
            }
        }
        std::mt19937 random(12);
        std::uniform_real_distribution<float> across(-0.5f, kSide + 0.5f), height(0.1f, 2.0f), step(-0.5f, 0.5f);
        for (int i = 0; i < kSegments; ++i) {
            const Vector3D s{across(random), across(random), height(random)};
            b.segments.starts.push_back(s);
            // Starts lie above z = 0 and ends below it, so each segment crosses that plane going
            // down; the sideways reach lets some pass outside the tiles.
            b.segments.ends.push_back({s.x + step(random), s.y + step(random), -height(random)});
        }
        return b;
    }();
    return c;
}

void OurBSP(const BSPCase& b, std::vector<j4SegmentResult>& results)
{
    for (j4SegmentResult& r : results) {
        r.hit = 0;
    }
    b.bsp->IntersectTriangles(b.segments.starts.data(), b.segments.ends.data(), kSegments, results.data(), 1);
}

// Every segment against every polygon of the tiles (the grid's world matrix
// is the identity); the tiles lie apart, so the first hit is the only one.
void BruteBSP(const BSPCase& b, std::vector<j4SegmentResult>& results)
{
    for (int i = 0; i < kSegments; ++i) {
        j4SegmentResult& r = results[i];
        r.hit = 0;
        for (const std::vector<Vector3D>& tile : b.polygons) {
            Vector4D plane;
            Vector3D point;
            float t = 0;
            if (SegmentIntersectsPolygon(b.segments.starts[i], b.segments.ends[i], tile.data(),
                                         static_cast<int>(tile.size()), plane, point, t)) {
                r.hit = 1;
                r.t = t;
                r.hitPoint = point;
                // Takes the normal from the plane's first three components and scales it to unit
                // length.
                r.normal = Vector3D::Normalize({plane.x, plane.y, plane.z});
                r.objectIndex = 1;
                break;
            }
        }
    }
}

// Hits must agree exactly; t may differ by less than 1e-4 and each coordinate of the point by less
// than 1e-3, to allow for rounding. These are compared only for a hit, since a miss can leave old
// values in the other fields.
void CheckSame(const char* what, const std::vector<j4SegmentResult>& a, const std::vector<j4SegmentResult>& b)
{
    int hits = 0;
    for (int i = 0; i < kSegments; ++i) {
        const bool same = a[i].hit == b[i].hit && (!a[i].hit || (std::fabs(a[i].t - b[i].t) < 1e-4f &&
                                                                 std::fabs(a[i].hitPoint.x - b[i].hitPoint.x) < 1e-3f &&
                                                                 std::fabs(a[i].hitPoint.y - b[i].hitPoint.y) < 1e-3f &&
                                                                 std::fabs(a[i].hitPoint.z - b[i].hitPoint.z) < 1e-3f));
        if (!same) {
            std::fprintf(stderr, "%s: segment %d answers differently\n", what, i);
            std::abort();
        }
        hits += a[i].hit;
    }
    // The count shows how the sample divides between hits and misses.
    std::printf("%s: %d of %d segments hit\n", what, hits, kSegments);
}

void CheckSameWork()
{
    std::vector<j4SegmentResult> a(kSegments), b(kSegments);
    OurMesh(TheMesh(), a);
    BruteMesh(TheMesh(), b);
    CheckSame("collision mesh", a, b);
    OurBSP(TheBSP(), a);
    BruteBSP(TheBSP(), b);
    CheckSame("collision BSP", a, b);
}

// The runner is a template argument, so both sides are timed by the same loop. The case and the
// results vector are made before the loop, which keeps building and allocation out of the time.
template <void (*Run)(const MeshCase&, std::vector<j4SegmentResult>&)>
void MeshBench(benchmark::State& state)
{
    const MeshCase& m = TheMesh();
    std::vector<j4SegmentResult> results(kSegments);
    for (auto _ : state) {
        Run(m, results);
        benchmark::DoNotOptimize(results.data());
    }
    // Reports the rate in segments: 10 iterations count as 40,960 items.
    state.SetItemsProcessed(state.iterations() * kSegments);
}

template <void (*Run)(const BSPCase&, std::vector<j4SegmentResult>&)>
void BSPBench(benchmark::State& state)
{
    const BSPCase& b = TheBSP();
    std::vector<j4SegmentResult> results(kSegments);
    for (auto _ : state) {
        Run(b, results);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_MeshBatch_j4CollisionMesh(benchmark::State& state) { MeshBench<OurMesh>(state); }
void BM_MeshBatch_BruteForce(benchmark::State& state) { MeshBench<BruteMesh>(state); }
void BM_BSPBatch_j4CollisionBSP(benchmark::State& state) { BSPBench<OurBSP>(state); }
void BM_BSPBatch_BruteForce(benchmark::State& state) { BSPBench<BruteBSP>(state); }

BENCHMARK(BM_MeshBatch_j4CollisionMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshBatch_BruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BSPBatch_j4CollisionBSP)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BSPBatch_BruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Registration comes before CheckSameWork, which is the first to create the mesh and the BSP.
    RegisterAllNodeTypes();
    RegisterRenderNodeTypes();
    CheckSameWork();
    // The strings pair the benchmarks by name, so they must match the function names registered
    // above.
    return bench::RunWithRatios(
        argc, argv,
        {{"collision mesh batch segments vs brute force", "BM_MeshBatch_j4CollisionMesh", "BM_MeshBatch_BruteForce"},
         {"collision BSP batch segments vs brute force", "BM_BSPBatch_j4CollisionBSP", "BM_BSPBatch_BruteForce"}});
}
