// 4x4 matrix products and translate-rotate-scale compositions against GLM on
// the same values.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Matrix.h"
#include "bench/Ratio.h"

namespace {

// Matrices handled per iteration. Each benchmark multiplies its iterations by this for the item
// count, so the reported rates are per matrix.
constexpr int kCount = 1024;

// Translation, scale and rotation, each as x, y, z; the angles are in radians. The order t, s, r
// matters to the braced initialiser in Placements.
struct TRS {
    float t[3], s[3], r[3];
};

// Built once on first use and shared by all the benchmarks here, so both libraries work on the
// same values. The fixed seed repeats them from run to run.
const std::vector<TRS>& Placements()
{
    static const std::vector<TRS> placements = [] {
        std::mt19937 rng(42);
        // Scales start at 0.5, so no matrix collapses to zero size, and the angles stay just
        // inside half a turn either way.
        std::uniform_real_distribution<float> move(-50, 50), scale(0.5f, 2), angle(-3.1f, 3.1f);
        std::vector<TRS> out(kCount);
        for (TRS& p : out) {
            // Braced lists are evaluated left to right, which fixes the order in which the
            // generator's numbers are used.
            p = {{move(rng), move(rng), move(rng)},
                 {scale(rng), scale(rng), scale(rng)},
                 {angle(rng), angle(rng), angle(rng)}};
        }
        return out;
    }();
    return placements;
}

Matrix4D OurCompose(const TRS& p)
{
    return Matrix4D::ComposeTRS(p.t[0], p.t[1], p.t[2], p.s[0], p.s[1], p.s[2], p.r[0], p.r[1], p.r[2], RotateXYZ);
}

// Order XYZ (x acts first) is Rz * Ry * Rx, which GLM names ZYX.
glm::mat4 GlmCompose(const TRS& p)
{
    // The angles are passed z first, to match the function's name.
    const glm::mat4 tr = glm::translate(glm::mat4(1.0f), glm::vec3(p.t[0], p.t[1], p.t[2])) *
                         glm::eulerAngleZYX(p.r[2], p.r[1], p.r[0]);
    // glm::scale multiplies on the right, giving T * R * S: a point is scaled first, then rotated,
    // then moved.
    return glm::scale(tr, glm::vec3(p.s[0], p.s[1], p.s[2]));
}

glm::mat4 ToGlm(const Matrix4D& m)
{
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m, sizeof m.m);  // both column-major
    return g;
}

// Both sides must compute the same matrices (up to the table quantisation).
void CheckSameWork()
{
    // Compares all 16 entries of every placement and aborts on the first one that differs by more
    // than 0.002, so no time is reported for unequal work.
    for (const TRS& p : Placements()) {
        const glm::mat4 ours = ToGlm(OurCompose(p)), theirs = GlmCompose(p);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                if (std::fabs(ours[c][r] - theirs[c][r]) > 2e-3f) {
                    std::fprintf(stderr, "composition mismatch\n");
                    std::abort();
                }
            }
        }
    }
}

void BM_Multiply_Matrix4D(benchmark::State& state)
{
    std::vector<Matrix4D> a, b, out(kCount);
    for (int i = 0; i < kCount; ++i) {
        a.push_back(OurCompose(Placements()[i]));
        // Pairs each matrix with a different placement: 0 with 3, 1 with 10, 146 with 1 (1025 %
        // 1024). As 7 and 1024 share no factor, each placement is used exactly once as a right
        // operand.
        b.push_back(OurCompose(Placements()[(i * 7 + 3) % kCount]));
    }
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = Matrix4D::Multiply(a[i], b[i]);
        }
        // Together these two calls make the compiler treat the results as read, so it cannot drop
        // the products.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Multiply_glm(benchmark::State& state)
{
    std::vector<glm::mat4> a, b, out(kCount);
    for (int i = 0; i < kCount; ++i) {
        // The inputs come from OurCompose here too, so both libraries multiply exactly the same
        // numbers, free of the small differences CheckSameWork allows.
        a.push_back(ToGlm(OurCompose(Placements()[i])));
        b.push_back(ToGlm(OurCompose(Placements()[(i * 7 + 3) % kCount])));
    }
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = a[i] * b[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// A hierarchy walk: each world matrix is its parent's times its local one.
void BM_Chain_Matrix4D(benchmark::State& state)
{
    std::vector<Matrix4D> local, world(kCount);
    for (const TRS& p : Placements()) {
        local.push_back(OurCompose(p));
    }
    for (auto _ : state) {
        world[0] = local[0];
        // The parent of i is i / 2: 1 hangs from 0, 2 and 3 from 1, 5 from 2. A parent's index is
        // always lower than its child's, so its world matrix is ready in this pass. The deepest
        // path, 1023, 511, 255 down to 0, takes ten products.
        for (int i = 1; i < kCount; ++i) {
            world[i] = Matrix4D::Multiply(world[i / 2], local[i]);
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Chain_glm(benchmark::State& state)
{
    std::vector<glm::mat4> local, world(kCount);
    for (const TRS& p : Placements()) {
        local.push_back(ToGlm(OurCompose(p)));
    }
    for (auto _ : state) {
        world[0] = local[0];
        for (int i = 1; i < kCount; ++i) {
            // Parent on the left, as in BM_Chain_Matrix4D; the other order would compute a
            // different hierarchy.
            world[i] = world[i / 2] * local[i];
        }
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ComposeTRS_Matrix4D(benchmark::State& state)
{
    // Runs before the timed loop and so costs nothing in the result. Both composition benchmarks
    // call it, so the check still happens when only one of them is selected.
    CheckSameWork();
    std::vector<Matrix4D> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = OurCompose(Placements()[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ComposeTRS_glm(benchmark::State& state)
{
    CheckSameWork();
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            out[i] = GlmCompose(Placements()[i]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_Multiply_Matrix4D);
BENCHMARK(BM_Multiply_glm);
BENCHMARK(BM_Chain_Matrix4D);
BENCHMARK(BM_Chain_glm);
BENCHMARK(BM_ComposeTRS_Matrix4D);
BENCHMARK(BM_ComposeTRS_glm);

}  // namespace

int main(int argc, char** argv)
{
    // These names must stay equal to the registered ones; they carry no suffix because the
    // benchmarks take no argument.
    return bench::RunWithRatios(argc, argv, {
        {"4x4 products, Matrix4D / glm", "BM_Multiply_Matrix4D", "BM_Multiply_glm"},
        {"hierarchy chain, Matrix4D / glm", "BM_Chain_Matrix4D", "BM_Chain_glm"},
        {"translate-rotate-scale, ComposeTRS / glm", "BM_ComposeTRS_Matrix4D", "BM_ComposeTRS_glm"}});
}
