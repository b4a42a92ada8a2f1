// The cluster-skinning worker against Eigen doing the same weighted matrix
// transforms on the same skin, and against the floor of moving the bytes any
// skinning must: every weight entry, its weights and bone indices read in
// the worker's order, and each vertex's input copied to its output.
#include <Eigen/Dense>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Ratio.h"
#include "engine/render/j4ClusterSkinWorker.h"

namespace {

constexpr int kVertices = 100000;
constexpr int kBones = 40;
constexpr int kInfluences = 3;

// The same bones are held twice, as Matrix4D for the worker and as 3x4 Eigen matrices for the
// comparison. The two vectors must keep the same order, since the entries index both.
struct Skin {
    std::vector<Vector3D> positions, normals;
    std::vector<Matrix4D> matrices;
    std::vector<j4ClusterWeightEntry> entries;
    std::vector<Eigen::Matrix<float, 3, 4>> eigenMatrices;
};

const Skin& TheSkin()
{
    static const Skin skin = [] {
        Skin s;
        // A fixed seed makes the skin the same on every run of the same build, so timings can be
        // compared between runs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> coord(-1, 1), angle(-3, 3);
        // Both bounds are included, so the top is kBones - 1 and every draw is a valid matrix
        // index.
        std::uniform_int_distribution<std::uint32_t> bone(0, kBones - 1);
        for (int b = 0; b < kBones; ++b) {
            // Scale is 1 on each axis, so a bone only rotates and moves, and its 3x3 part serves
            // for normals without an inverse transpose.
            Matrix4D m = Matrix4D::ComposeTRS(coord(rng), coord(rng), coord(rng), 1, 1, 1, angle(rng), angle(rng),
                                              angle(rng), 0);
            s.matrices.push_back(m);
            Eigen::Matrix<float, 3, 4> e;
            // Matrix4D keeps each column's four floats together. Row 1 of column 3, the y
            // translation, comes from m[13]; the fourth row is left out because the Eigen matrix
            // has only three.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r)
                    e(r, c) = m.m[c * 4 + r];
            s.eigenMatrices.push_back(e);
        }
        for (int v = 0; v < kVertices; ++v) {
            s.positions.push_back({coord(rng), coord(rng), coord(rng)});
            s.normals.push_back(Vector3D::Normalize({coord(rng), coord(rng), coord(rng)}));
            j4ClusterWeightEntry e;
            e.VertexIndex = static_cast<std::uint32_t>(v);
            e.Count = kInfluences;
            e.Weights = std::make_unique<float[]>(kInfluences);
            e.Transforms = std::make_unique<std::uint32_t[]>(kInfluences);
            for (int k = 0; k < kInfluences; ++k) {
                // Three weights of 1/3 add up to 1 within rounding, so a vertex is a true average
                // of its bones' results. The bones are drawn independently and may repeat, in
                // which case their weights simply add.
                e.Weights[k] = 1.0f / kInfluences;
                e.Transforms[k] = bone(rng);
            }
            // An entry owns its two arrays through unique_ptr and so can only be moved.
            s.entries.push_back(std::move(e));
        }
        return s;
    }();
    return skin;
}

void OurSkin(const Skin& s, Vector3D* out, Vector3D* outNormals)
{
    // The worker gets raw pointers into the skin and the output buffers and lives for this call
    // only. Both outputs need room for kVertices elements.
    j4ClusterSkinWorker worker;
    worker.VertexCount = kVertices;
    // Equals the vertex count because TheSkin makes exactly one entry per vertex.
    worker.NumberDeformedVertices = kVertices;
    worker.BoneCount = kBones;
    worker.SkinMatrices = s.matrices.data();
    worker.InPositions = s.positions.data();
    worker.InNormals = s.normals.data();
    worker.Entries = s.entries.data();
    worker.OutPositions = out;
    worker.OutNormals = outNormals;
    worker.Execute();
}

void EigenSkin(const Skin& s, Vector3D* out, Vector3D* outNormals)
{
    for (const j4ClusterWeightEntry& e : s.entries) {
        const std::uint32_t v = e.VertexIndex;
        // The fourth component of 1 brings in the matrix's translation column. Normals use only
        // the left three columns below, since a direction must turn but not move.
        const Eigen::Vector4f p(s.positions[v].x, s.positions[v].y, s.positions[v].z, 1.0f);
        const Eigen::Vector3f n(s.normals[v].x, s.normals[v].y, s.normals[v].z);
        Eigen::Vector3f sumP = Eigen::Vector3f::Zero(), sumN = Eigen::Vector3f::Zero();
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            const Eigen::Matrix<float, 3, 4>& m = s.eigenMatrices[e.Transforms[k]];
            // noalias lets Eigen add straight into the sum without a temporary, which is valid
            // because the sum does not appear on the right-hand side.
            sumP.noalias() += e.Weights[k] * (m * p);
            sumN.noalias() += e.Weights[k] * (m.leftCols<3>() * n);
        }
        out[v] = {sumP.x(), sumP.y(), sumP.z()};
        outNormals[v] = {sumN.x(), sumN.y(), sumN.z()};
    }
}

// Both sides must compute the same skin.
void CheckSameWork()
{
    const Skin& s = TheSkin();
    std::vector<Vector3D> a(kVertices), an(kVertices), b(kVertices), bn(kVertices);
    OurSkin(s, a.data(), an.data());
    EigenSkin(s, b.data(), bn.data());
    for (int v = 0; v < kVertices; ++v) {
        // Adds the absolute differences of all six components, position and normal, so the limit
        // below holds for the vertex as a whole. It allows for rounding, as the two sides may add
        // in a different order.
        const float d = std::fabs(a[v].x - b[v].x) + std::fabs(a[v].y - b[v].y) + std::fabs(a[v].z - b[v].z) +
                        std::fabs(an[v].x - bn[v].x) + std::fabs(an[v].y - bn[v].y) + std::fabs(an[v].z - bn[v].z);
        if (d > 1e-4f) {
            std::fprintf(stderr, "skinning mismatch at vertex %d\n", v);
            std::abort();
        }
    }
}

void BM_Skin_j4ClusterSkinWorker(benchmark::State& state)
{
    const Skin& s = TheSkin();
    // The buffers are allocated once, outside the loop, so that no pass pays for memory.
    std::vector<Vector3D> out(kVertices), outNormals(kVertices);
    for (auto _ : state) {
        OurSkin(s, out.data(), outNormals.data());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the output as read by someone else, so that the writes of one
        // pass are not dropped because the next overwrites them.
        benchmark::ClobberMemory();
    }
    // Counts vertices as items, so the report shows vertices per second for all three benchmarks.
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_Skin_Eigen(benchmark::State& state)
{
    const Skin& s = TheSkin();
    std::vector<Vector3D> out(kVertices), outNormals(kVertices);
    for (auto _ : state) {
        EigenSkin(s, out.data(), outNormals.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The floor: the same reads and writes as the skinning, with no arithmetic
// but a running check of the weights and bones read. It reads the very
// arrays the worker reads, in its order, so that both meet the same caches.
void CopySkin(const Skin& s, Vector3D* out, Vector3D* outNormals, std::uint32_t& check)
{
    for (const j4ClusterWeightEntry& e : s.entries) {
        const std::uint32_t v = e.VertexIndex;
        for (std::uint32_t k = 0; k < e.Count; ++k) {
            // bit_cast takes the weight's bits as an integer, so reading it costs no
            // floating-point work. The xor exists only to use the values: a second identical pass
            // brings check back to what it was.
            check ^= std::bit_cast<std::uint32_t>(e.Weights[k]) ^ e.Transforms[k];
        }
        out[v] = s.positions[v];
        outNormals[v] = s.normals[v];
    }
}

void BM_Skin_CopyFloor(benchmark::State& state)
{
    const Skin& s = TheSkin();
    std::vector<Vector3D> out(kVertices), outNormals(kVertices);
    // Kept outside the loop and handed to DoNotOptimize on each pass; otherwise the compiler could
    // drop the reads of weights and bones.
    std::uint32_t check = 0;
    for (auto _ : state) {
        CopySkin(s, out.data(), outNormals.data(), check);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(check);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

BENCHMARK(BM_Skin_j4ClusterSkinWorker);
BENCHMARK(BM_Skin_Eigen);
BENCHMARK(BM_Skin_CopyFloor);

}  // namespace

int main(int argc, char** argv)
{
    // Runs before any timing, so a mismatch aborts before a ratio is printed. It also builds the
    // shared skin.
    CheckSameWork();
    return bench::RunWithRatios(argc, argv,
                                {{"skinning vs Eigen (goal <= 1.0)", "BM_Skin_j4ClusterSkinWorker", "BM_Skin_Eigen"},
                                 {"skinning vs copy floor (goal <= 4)", "BM_Skin_j4ClusterSkinWorker",
                                  "BM_Skin_CopyFloor"}});
}
