// The rigid-body numerics against well-known implementations: the linear
// solves of the constraint-force solver against Eigen's LLT (definite
// systems) and JacobiSVD (dependent systems) on the same matrices, and a
// swinging chain of boxes held by pins against ODE's world step with ball
// joints (when ODE is installed; otherwise the chain is measured alone).
#include <Eigen/Dense>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#ifndef RIREZI_NO_ODE
#include <ode/ode.h>
#endif

#include "bench/Ratio.h"
#include "engine/motion/j4LinearSolver.h"
#include "engine/motion/j4RBBody.h"
#include "engine/motion/j4RBConstraints.h"
#include "engine/motion/j4RBSimulator.h"

namespace {

// A random symmetric matrix of rank `rank` (plus shift on the diagonal),
// row-major, and a right-hand side in its range.
struct System {
    // The same numbers are kept in two forms, plain row-major arrays for j4LinearSolver and
    // Eigen's own types, so neither side converts anything while being timed.
    std::vector<float> matrix, rhs;
    Eigen::MatrixXf eigenMatrix;
    Eigen::VectorXf eigenRhs;
};

// The matrix is the transpose of m times m, with m having rank rows, so its own rank cannot exceed
// that. A positive shift raises every eigenvalue by that amount and makes the matrix definite.
System MakeSystem(int n, int rank, float shift)
{
    // The seed depends only on n and rank, so both benchmarks of a pair solve identical systems; n
    // = 10 with rank 10 seeds with 320.
    std::mt19937 rng(static_cast<unsigned>(n * 31 + rank));
    std::uniform_real_distribution<float> value(-1, 1);
    Eigen::MatrixXf m(rank, n);
    for (int i = 0; i < rank; ++i) {
        for (int j = 0; j < n; ++j) {
            m(i, j) = value(rng);
        }
    }
    System s;
    s.eigenMatrix = m.transpose() * m + shift * Eigen::MatrixXf::Identity(n, n);
    Eigen::VectorXf x(n);
    for (int i = 0; i < n; ++i) {
        x(i) = value(rng);
    }
    // The right-hand side is made from a chosen x, so a solution exists, up to rounding, even when
    // the matrix is singular.
    s.eigenRhs = s.eigenMatrix * x;
    s.matrix.resize(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            s.matrix[static_cast<std::size_t>(i) * n + j] = s.eigenMatrix(i, j);
        }
    }
    s.rhs.assign(s.eigenRhs.data(), s.eigenRhs.data() + n);
    return s;
}

void BM_Definite_j4LinearSolver(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const System s = MakeSystem(n, n, 0.5f);
    j4LinearSolver solver;
    std::vector<float> x;
    for (auto _ : state) {
        // Solve gets x as a writable array, so every turn starts again from the untouched
        // right-hand side. After the first turn the copy reuses x's storage.
        x = s.rhs;
        benchmark::DoNotOptimize(solver.Solve(s.matrix.data(), x.data(), n));
        benchmark::ClobberMemory();
    }
}

void BM_Definite_EigenLLT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const System s = MakeSystem(n, n, 0.5f);
    Eigen::VectorXf x;
    for (auto _ : state) {
        // The factorisation is made anew in each turn, so its cost is measured together with the
        // solve.
        x = s.eigenMatrix.llt().solve(s.eigenRhs);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

void BM_Dependent_j4LinearSolver(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Half the rank and no shift leave a singular matrix: with n = 50 it is built from 25 rows, so
    // at least 25 of its rows depend on the others.
    const System s = MakeSystem(n, n / 2, 0.0f);
    j4LinearSolver solver;
    std::vector<float> x;
    for (auto _ : state) {
        x = s.rhs;
        benchmark::DoNotOptimize(solver.Solve(s.matrix.data(), x.data(), n));
        benchmark::ClobberMemory();
    }
}

void BM_Dependent_EigenJacobiSVD(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const System s = MakeSystem(n, n / 2, 0.0f);
    Eigen::VectorXf x;
    for (auto _ : state) {
        Eigen::JacobiSVD<Eigen::MatrixXf> svd(s.eigenMatrix, Eigen::ComputeThinU | Eigen::ComputeThinV);
        // Singular values below 1e-4 of the largest count as zero. Otherwise the rounding noise
        // standing in for the missing rank would be divided by and swamp the answer.
        svd.setThreshold(1e-4f);
        x = svd.solve(s.eigenRhs);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

// A chain of boxes of mass 1 (0.5 long, 0.2 wide) laid along x, the first held
// at the world, each next pinned to the one before, let go horizontally.
constexpr float kLink = 0.5f;
// Both simulations cut this time into 5 * 60 = 300 steps.
constexpr float kSeconds = 5.0f;

// Every turn builds a new chain and lets it swing from the same start, so the time covers the
// set-up as well as the steps.
void BM_Chain_j4RBSimulator(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::int64_t calls = 0, capHits = 0;
    for (auto _ : state) {
        // The world and the joints refer to the bodies, so the bodies are declared first and
        // destroyed last.
        std::vector<std::unique_ptr<j4RBBody>> bodies;
        std::vector<std::unique_ptr<j4RBConstraintForce>> joints;
        j4RBSimulator world;
        for (int i = 0; i < count; ++i) {
            auto body = std::make_unique<j4RBBody>();
            body->Active = true;
            body->Mass = 1.0f;
            const float l2 = kLink * kLink, w2 = 0.04f;
            // This is the inertia of a solid box of mass 1, the sum of two squared sides over 12:
            // 0.08 / 12 = 0.0067 about the long axis and 0.29 / 12 = 0.0242 about the other two.
            body->SetInertiaTensor({{(w2 + w2) / 12, 0, 0, 0, (l2 + w2) / 12, 0, 0, 0, (l2 + w2) / 12}});
            body->Position = {(i + 0.5f) * kLink, 0, 0};
            body->ConstantForce = {0, -9.81f, 0};
            body->ComputeDerived();
            world.AddBody(*body);
            // The joint sits at the box's near end: box 1 has its centre at x = 0.75 and its joint
            // at x = 0.5, where box 0 ends.
            const Vector3D joint = {i * kLink, 0, 0};
            if (i == 0) {
                joints.push_back(std::make_unique<j4RBNailConstraint>(*body, joint));
            } else {
                // The new body is stored only at the end of the turn, so back() is still the
                // previous box here.
                joints.push_back(std::make_unique<j4RBPinConstraint>(*bodies.back(), *body, joint));
            }
            world.AddConstraint(*joints.back());
            bodies.push_back(std::move(body));
        }
        world.SetUp();
        const int slices = static_cast<int>(kSeconds * 60);
        for (int s = 0; s < slices; ++s) {
            // The start time is worked out from the step's number instead of being summed up, so
            // rounding errors do not build up over the 300 steps.
            world.Step(s / 60.0f, 1.0f / 60.0f);
        }
        benchmark::DoNotOptimize(bodies.back()->Position);
        // The counts are overwritten in each turn and come from a new world, so the counters below
        // describe the last chain alone.
        calls = world.DerivativeCalls();
        capHits = world.DriveCapHits();
    }
    state.counters["evals_per_slice"] = static_cast<double>(calls) / (kSeconds * 60);
    state.counters["drive_cap_hits"] = static_cast<double>(capHits);
}

#ifndef RIREZI_NO_ODE
void BM_Chain_ODE(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    dInitODE();
    for (auto _ : state) {
        dWorldID world = dWorldCreate();
        dWorldSetGravity(world, 0, -9.81, 0);
        dBodyID previous = nullptr;
        for (int i = 0; i < count; ++i) {
            dBodyID body = dBodyCreate(world);
            dMass mass;
            // The total mass of 1 and the sides of 0.5, 0.2 and 0.2 give ODE the same inertia as
            // the tensor set by hand for the other chain.
            dMassSetBoxTotal(&mass, 1.0, kLink, 0.2, 0.2);
            dBodySetMass(body, &mass);
            dBodySetPosition(body, (i + 0.5) * kLink, 0, 0);
            dJointID joint = dJointCreateBall(world, nullptr);
            // For the first box previous is null, and ODE then ties the joint to the fixed world,
            // the counterpart of the nail.
            dJointAttach(joint, body, previous);
            dJointSetBallAnchor(joint, i * kLink, 0, 0);
            previous = body;
        }
        const int slices = static_cast<int>(kSeconds * 60);
        for (int s = 0; s < slices; ++s) {
            dWorldStep(world, 1.0 / 60.0);
        }
        benchmark::DoNotOptimize(dBodyGetPosition(previous));
        // Destroying the world also frees its bodies and these joints, which belong to no joint
        // group; the position is read before that.
        dWorldDestroy(world);
    }
    dCloseODE();
}
BENCHMARK(BM_Chain_ODE)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
#endif

// Each Arg is appended to the benchmark's name after a slash, as in BM_Definite_j4LinearSolver/10,
// and main builds its lookup names in that form.
BENCHMARK(BM_Definite_j4LinearSolver)->Arg(10)->Arg(50)->Arg(150);
BENCHMARK(BM_Definite_EigenLLT)->Arg(10)->Arg(50)->Arg(150);
BENCHMARK(BM_Dependent_j4LinearSolver)->Arg(10)->Arg(50)->Arg(150);
BENCHMARK(BM_Dependent_EigenJacobiSVD)->Arg(10)->Arg(50)->Arg(150);
BENCHMARK(BM_Chain_j4RBSimulator)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<bench::Comparison> comparisons;
    static const char* const kSizes[] = {"10", "50", "150"};
    // The comparisons keep bare pointers into these strings, so the list must not change once they
    // have been taken. With the ODE chains it holds 24 entries.
    static std::vector<std::string> names;
    names.reserve(32);
    for (const char* n : kSizes) {
        names.push_back(std::string("definite ") + n + " rows vs Eigen LLT");
        names.push_back(std::string("BM_Definite_j4LinearSolver/") + n);
        names.push_back(std::string("BM_Definite_EigenLLT/") + n);
        names.push_back(std::string("dependent ") + n + " rows vs Eigen JacobiSVD");
        names.push_back(std::string("BM_Dependent_j4LinearSolver/") + n);
        names.push_back(std::string("BM_Dependent_EigenJacobiSVD/") + n);
    }
#ifndef RIREZI_NO_ODE
    for (const char* n : {"5", "10"}) {
        names.push_back(std::string("chain of ") + n + " vs ODE");
        names.push_back(std::string("BM_Chain_j4RBSimulator/") + n);
        names.push_back(std::string("BM_Chain_ODE/") + n);
    }
#endif
    // The names lie in threes: title, ours, theirs. Writing the bound as i + 2 < size avoids the
    // wrap-around that subtracting from an unsigned size could cause.
    for (std::size_t i = 0; i + 2 < names.size(); i += 3) {
        comparisons.push_back({names[i].c_str(), names[i + 1].c_str(), names[i + 2].c_str()});
    }
    return bench::RunWithRatios(argc, argv, comparisons);
}
