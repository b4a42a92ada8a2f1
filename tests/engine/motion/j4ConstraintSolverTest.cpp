#include "engine/motion/j4ConstraintSolver.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Matrix.h"
#include "testkit/DebugCapture.h"

namespace {

using Matrix = std::vector<float>;

// A f + b for rhs r = -b.
std::vector<float> Residuals(const Matrix& a, const std::vector<float>& f, const std::vector<float>& r)
{
    const std::size_t n = f.size();
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double s = -r[i];
        for (std::size_t j = 0; j < n; ++j) {
            s += double(a[i * n + j]) * f[j];
        }
        out[i] = static_cast<float>(s);
    }
    return out;
}

std::vector<float> Solve(j4ConstraintSolver& solver, const Matrix& a, const std::vector<float>& r,
                         const std::vector<int>& equalities)
{
    solver.SetSize(static_cast<int>(r.size()));
    solver.Solve(a.data(), r.data(), equalities);
    return {solver.Forces().begin(), solver.Forces().end()};
}

// f >= 0, a >= 0 and f a = 0 on the inequality rows, a = 0 on the others.
void ExpectComplementary(const Matrix& a, const std::vector<float>& f, const std::vector<float>& r, int equalities,
                         float tolerance)
{
    const std::vector<float> res = Residuals(a, f, r);
    for (std::size_t i = 0; i < f.size(); ++i) {
        SCOPED_TRACE(i);
        if (static_cast<int>(i) < equalities) {
            EXPECT_NEAR(res[i], 0.0f, tolerance);
        } else {
            EXPECT_GE(f[i], -tolerance);
            EXPECT_GE(res[i], -tolerance);
            EXPECT_NEAR(f[i] * res[i], 0.0f, tolerance);
        }
    }
}

TEST(j4LinearSolver, CholeskyOrPseudoInverse)
{
    j4LinearSolver solver;
    struct Case {
        const char* what;
        Matrix m;
        std::vector<float> b;
        bool cholesky;
        std::vector<float> x;
    } cases[] = {
        {"positive definite", {4, 1, 1, 3}, {1, 2}, true, {1.0f / 11, 7.0f / 11}},
        {"two identical rows: the force is split", {1, 1, 1, 1}, {2, 2}, false, {1, 1}},
        {"heavy bodies: small entries still count", {2e-4f, 0, 0, 1e-4f}, {2e-4f, 3e-4f}, true, {1, 3}},
        {"heavy bodies, identical rows", {1e-3f, 1e-3f, 1e-3f, 1e-3f}, {2e-3f, 2e-3f}, false, {1, 1}},
        {"indefinite", {1, 0, 0, -2}, {1, 4}, false, {1, -2}},
        {"all zero: no force", {0, 0, 0, 0}, {1, 1}, false, {0, 0}},
        {"one row", {2}, {3}, true, {1.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> x = c.b;
        j4LinearSolver::Decomposition kept;
        EXPECT_EQ(solver.Solve(c.m.data(), x.data(), static_cast<int>(x.size()), &kept), c.cholesky);
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(x[i], c.x[i], 1e-4f * std::max(1.0f, std::fabs(c.x[i])));
        }
        // A pseudo-inverse is kept and solves the same again, after the
        // solver's storage served another system.
        EXPECT_EQ(kept.K, c.cholesky ? 0 : static_cast<int>(x.size()));
        if (!c.cholesky) {
            std::vector<float> other = {1, 2, 3};
            solver.Solve(Matrix{2, 0, 0, 0, 3, 1, 0, 1, 3}.data(), other.data(), 3);
            std::vector<float> again = c.b;
            solver.Solve(kept, again.data());
            for (std::size_t i = 0; i < x.size(); ++i) {
                EXPECT_NEAR(again[i], x[i], 1e-6f * std::max(1.0f, std::fabs(x[i])));
            }
        }
    }

    testkit::DebugCapture debug;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix broken = {1, nan, nan, 1};
    std::vector<float> x = {1, 1};
    EXPECT_FALSE(solver.Solve(broken.data(), x.data(), 2));
    EXPECT_EQ(x, (std::vector<float>{0, 0}));
    EXPECT_TRUE(debug.Contains("not a finite number"));
}

TEST(j4ConstraintSolver, SmallProblems)
{
    j4ConstraintSolver solver;
    struct Case {
        const char* what;
        Matrix a;
        std::vector<float> r;  // -b
        std::vector<int> equalities;
        std::vector<float> f;
    } cases[] = {
        {"equalities only", {4, 1, 1, 3}, {1, 2}, {0, 1}, {1.0f / 11, 7.0f / 11}},
        {"a separating contact keeps 0", {2, 0, 0, 1}, {4, -1}, {}, {2, 0}},
        {"a residual of exactly -1e-5 is not driven", {1}, {1e-5f}, {}, {0}},
        {"a residual just below it is", {1}, {2e-5f}, {}, {2e-5f}},
        {"identical equality rows share the force", {1, 1, 1, 1}, {2, 2}, {0, 1}, {1, 1}},
        {"an equality row, then a contact it pushes away", {2, 1, 1, 2}, {2, -2}, {0}, {1, 0}},
        {"an equality row, then a contact that must push", {2, 1, 1, 2}, {2, 3}, {0}, {1.0f / 3, 4.0f / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> f = Solve(solver, c.a, c.r, c.equalities);
        ASSERT_EQ(f.size(), c.f.size());
        for (std::size_t i = 0; i < f.size(); ++i) {
            EXPECT_NEAR(f[i], c.f[i], 1e-5f);
        }
        ExpectComplementary(c.a, f, c.r, static_cast<int>(c.equalities.size()), 1e-5f);
    }
}

TEST(j4ConstraintSolver, IdenticalContactsCarryTheLoadTogether)
{
    j4ConstraintSolver solver;
    const Matrix a = {1, 1, 1, 1};
    const std::vector<float> r = {2, 2};
    const std::vector<float> f = Solve(solver, a, r, {});
    EXPECT_NEAR(f[0] + f[1], 2.0f, 1e-6f);
    ExpectComplementary(a, f, r, 0, 1e-6f);
}

TEST(j4ConstraintSolver, IndefiniteProblemsEnd)
{
    j4ConstraintSolver solver;
    // Pushing makes the row worse: it gets no force and is left alone.
    EXPECT_EQ(Solve(solver, {-1}, {1}, {}), (std::vector<float>{0}));
    // A row that barely responds would need a force beyond any sense.
    EXPECT_EQ(Solve(solver, {1e-30f}, {1}, {}), (std::vector<float>{0}));
    // A saddle: whatever happens, the solve ends within its cap with finite
    // forces.
    const Matrix saddle = {0, 1, 0, 1, 0, 1, 0, 1, -3};
    const std::vector<float> f = Solve(solver, saddle, {1, 2, 3}, {});
    EXPECT_LE(solver.Drives(), 30);
    for (const float v : f) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

// The rows of four corners of a box standing on a plane: each row is the
// upward acceleration of its corner. Only three of them are independent.
struct BoxOnPlane {
    Matrix a;
    std::vector<float> r;

    explicit BoxOnPlane(float mass)
    {
        const float hx = 1.0f, hy = 0.5f, hz = 0.75f;
        const float k = mass / 3.0f;
        const Vector3D inverseInertia = {1 / (k * (hy * hy + hz * hz)), 1 / (k * (hx * hx + hz * hz)),
                                         1 / (k * (hx * hx + hy * hy))};
        const Vector3D corners[4] = {{hx, -hy, hz}, {-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}};
        const Vector3D up = {0, 1, 0};
        for (const Vector3D& ri : corners) {
            for (const Vector3D& rj : corners) {
                const Vector3D alpha = Vector3D::MultiplyComponents(inverseInertia, Vector3D::Cross(rj, up));
                a.push_back(1 / mass + Vector3D::Dot(Vector3D::Cross(alpha, ri), up));
            }
            r.push_back(9.81f);  // -b: gravity pulls each corner down
        }
    }
};

TEST(j4ConstraintSolver, FourCornersOfABoxShareItsWeight)
{
    j4ConstraintSolver solver;
    const BoxOnPlane light(2.0f), heavy(2000.0f);
    const std::vector<float> f = Solve(solver, light.a, light.r, {});
    const std::vector<float> g = Solve(solver, heavy.a, heavy.r, {});
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(f[i], -1e-4f);
        EXPECT_NEAR(g[i], 1000.0f * f[i], 1e-2f * std::max(1.0f, g[i]));
    }
    EXPECT_NEAR(std::accumulate(f.begin(), f.end(), 0.0f), 2.0f * 9.81f, 1e-3f);
    EXPECT_NEAR(std::accumulate(g.begin(), g.end(), 0.0f), 2000.0f * 9.81f, 1.0f);
    ExpectComplementary(light.a, f, light.r, 0, 1e-3f);
}

// A^T A + shift I of a random A: positive definite.
Matrix RandomDefinite(std::mt19937& rng, int n, float shift)
{
    std::uniform_real_distribution<float> value(-1, 1);
    Matrix m(static_cast<std::size_t>(n) * n), a(m.size());
    for (float& v : m) {
        v = value(rng);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double s = i == j ? shift : 0.0;
            for (int k = 0; k < n; ++k) {
                s += double(m[k * n + i]) * m[k * n + j];
            }
            a[i * n + j] = static_cast<float>(s);
        }
    }
    return a;
}

TEST(j4ConstraintSolver, RandomDefiniteProblemsAreComplementary)
{
    std::mt19937 rng(27);
    std::uniform_real_distribution<float> value(-1, 1);
    j4ConstraintSolver solver;
    for (const int n : {1, 3, 8, 20, 151}) {
        SCOPED_TRACE(n);
        for (int trial = 0; trial < (n > 100 ? 1 : 10); ++trial) {
            const Matrix a = RandomDefinite(rng, n, 0.5f);
            std::vector<float> r(static_cast<std::size_t>(n));
            for (float& v : r) {
                v = value(rng);
            }
            const int equalities = n / 4;
            std::vector<int> rows(static_cast<std::size_t>(equalities));
            std::iota(rows.begin(), rows.end(), 0);
            const std::vector<float> f = Solve(solver, a, r, rows);
            EXPECT_FALSE(solver.HitCap());
            ExpectComplementary(a, f, r, equalities, n > 100 ? 2e-3f : 1e-4f);
        }
    }
}

// J J^T of a rows x freedoms Jacobian, summed in double.
Matrix Gram(const std::vector<float>& j, int rows, int freedoms)
{
    Matrix a(static_cast<std::size_t>(rows) * rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < rows; ++c) {
            double s = 0;
            for (int k = 0; k < freedoms; ++k) {
                s += double(j[r * freedoms + k]) * j[c * freedoms + k];
            }
            a[r * rows + c] = static_cast<float>(s);
        }
    }
    return a;
}

// Rows J W J^T of random unit-mass bodies (six freedoms each): more rows
// than freedoms make dependent sets, as a stack's contacts do.
Matrix FromJacobian(std::mt19937& rng, int rows, int freedoms, const std::vector<std::pair<int, int>>& copies)
{
    std::uniform_real_distribution<float> value(-1, 1);
    std::vector<float> j(static_cast<std::size_t>(rows) * freedoms);
    for (float& v : j) {
        v = value(rng);
    }
    for (const auto& [to, from] : copies) {
        std::copy_n(j.begin() + from * freedoms, freedoms, j.begin() + to * freedoms);
    }
    return Gram(j, rows, freedoms);
}

// The rows of a stack's contacts: each row touches two neighbouring bodies
// of six freedoms (the first pair the ground and body 0), so the matrix is
// mostly zeros; the rows come in shuffled order, as contacts are found.
Matrix StackRows(std::mt19937& rng, int bodies, int rowsPerPair)
{
    std::uniform_real_distribution<float> value(-1, 1);
    const int freedoms = 6 * bodies;
    const int rows = bodies * rowsPerPair;
    std::vector<int> order(static_cast<std::size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<float> j(static_cast<std::size_t>(rows) * freedoms, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const int upper = r / rowsPerPair;  // the pair (upper - 1, upper)
        float* row = j.data() + static_cast<std::size_t>(order[static_cast<std::size_t>(r)]) * freedoms;
        for (int k = 0; k < 6; ++k) {
            row[upper * 6 + k] = value(rng);
            if (upper > 0) {
                row[(upper - 1) * 6 + k] = value(rng);
            }
        }
    }
    return Gram(j, rows, freedoms);
}

TEST(j4ConstraintSolver, UpdatedFactorGivesTheForcesOfAFreshOne)
{
    std::mt19937 rng(55);
    std::uniform_real_distribution<float> value(-1, 1);
    struct Case {
        const char* what;
        Matrix a;
        std::vector<int> equalities;
        bool dependent;  // the set's matrix goes singular: the pseudo-inverse serves
    };
    const Case cases[] = {
        {"definite, contacts only", RandomDefinite(rng, 12, 0.2f), {}, false},
        {"definite, with equality rows", RandomDefinite(rng, 16, 0.2f), {0, 1, 2, 3}, false},
        {"more contacts than freedoms", FromJacobian(rng, 10, 6, {}), {}, true},
        {"a redundant equality row", FromJacobian(rng, 9, 18, {{1, 0}}), {0, 1, 2}, true},
        {"a stack's sparse rows", StackRows(rng, 6, 4), {}, false},
        {"a stack's sparse rows under joints", StackRows(rng, 5, 5), {0, 1, 2, 3}, false},
    };
    int released = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(std::sqrt(static_cast<double>(c.a.size())));
        for (int trial = 0; trial < 8; ++trial) {
            std::vector<float> r(static_cast<std::size_t>(n));
            for (float& v : r) {
                v = value(rng) + 0.3f;  // mostly pulled into the contacts
            }
            j4ConstraintSolver updated, fresh;
            fresh.SetFactorUpdates(false);
            const std::vector<float> f = Solve(updated, c.a, r, c.equalities);
            const std::vector<float> g = Solve(fresh, c.a, r, c.equalities);
            EXPECT_EQ(updated.Drives(), fresh.Drives()) << trial;
            released += updated.Releases();
            float scale = 1.0f;
            for (const float v : g) {
                scale = std::max(scale, std::fabs(v));
            }
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(f[i], g[i], 1e-3f * scale) << trial << " row " << i;
            }
            if (!c.dependent) {
                ExpectComplementary(c.a, f, r, static_cast<int>(c.equalities.size()), 1e-3f * scale);
            }
        }
    }
    // The sets shrank as well as grew.
    EXPECT_GT(released, 5);
}

// Equality rows that depend on others (two nails on one body, a row given
// twice) are solved on the others; the forces come out as the
// pseudo-inverse shares them: least, for the same A f. With contacts, the
// equality rows' forces are the least that meet what the contacts leave.
TEST(j4ConstraintSolver, DependentEqualityRowsGetThePseudoInverseShare)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> value(-1, 1);
    // Two nails on one unit body (six freedoms): six rows, five independent.
    std::vector<float> nails;
    for (const Vector3D& p : {Vector3D{0.5f, 0.2f, 0.0f}, Vector3D{-0.5f, 0.1f, 0.3f}}) {
        for (const Vector3D& axis : {Vector3D{1, 0, 0}, Vector3D{0, 1, 0}, Vector3D{0, 0, 1}}) {
            const Vector3D turn = Vector3D::Cross(p, axis);
            nails.insert(nails.end(), {axis.x, axis.y, axis.z, turn.x, turn.y, turn.z});
        }
    }
    // The nailed body on a floor: two corner contacts.
    std::vector<float> nailsOnFloor = nails;
    for (const Vector3D& p : {Vector3D{0.5f, -0.5f, 0.5f}, Vector3D{-0.5f, -0.5f, -0.5f}}) {
        const Vector3D turn = Vector3D::Cross(p, {0, 1, 0});
        nailsOnFloor.insert(nailsOnFloor.end(), {0, 1, 0, turn.x, turn.y, turn.z});
    }
    struct Case {
        const char* what;
        Matrix a;
        int equalities;
    };
    const Case cases[] = {
        {"two nails on one body", Gram(nails, 6, 6), 6},
        {"a row given twice among others", FromJacobian(rng, 6, 12, {{4, 1}}), 6},
        {"two rows given twice", FromJacobian(rng, 7, 12, {{3, 0}, {6, 2}}), 7},
        {"two nails on one body over a floor", Gram(nailsOnFloor, 8, 6), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(std::sqrt(static_cast<double>(c.a.size())));
        const int e = c.equalities;
        // Rows that can be met: r = A x, with contacts that push (x >= 0).
        std::vector<float> x(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[i] = i < e ? value(rng) : 0.5f + std::fabs(value(rng));
        }
        for (int i = 0; i < n; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j) {
                s += double(c.a[i * n + j]) * x[j];
            }
            r[i] = static_cast<float>(s);
        }
        std::vector<int> rows(static_cast<std::size_t>(e));
        std::iota(rows.begin(), rows.end(), 0);
        j4ConstraintSolver solver;
        const std::vector<float> f = Solve(solver, c.a, r, rows);
        ExpectComplementary(c.a, f, r, e, 1e-3f);
        // The pseudo-inverse of the equality block, for what the contacts
        // leave to it.
        Matrix block(static_cast<std::size_t>(e) * e);
        std::vector<float> least(static_cast<std::size_t>(e));
        for (int i = 0; i < e; ++i) {
            double s = r[i];
            for (int j = e; j < n; ++j) {
                s -= double(c.a[i * n + j]) * f[j];
            }
            least[i] = static_cast<float>(s);
            for (int j = 0; j < e; ++j) {
                block[i * e + j] = c.a[i * n + j];
            }
        }
        j4LinearSolver pseudo;
        EXPECT_FALSE(pseudo.Solve(block.data(), least.data(), e));
        for (int i = 0; i < e; ++i) {
            EXPECT_NEAR(f[i], least[i], 2e-3f * std::max(1.0f, std::fabs(least[i]))) << "row " << i;
        }
    }
}

TEST(j4ConstraintSolver, RowsAreJudgedAgainstTheirOwnScale)
{
    struct Case {
        const char* what;
        Matrix a;
        std::vector<float> r;
        int equalities;
        std::vector<float> forces;
        int drives;
    };
    const Case cases[] = {
        // Two equality rows hold a body in both its freedoms; a contact on it
        // (their sum, softened a little) wants to push. The equality rows win:
        // driving it would ask 25000 and cancel it with -25000.
        {"a contact the equality rows hold", {1, 0, 1, 0, 1, 1, 1, 1, 2.0002f}, {0, 0, 5}, 2, {0, 0, 0}, 0},
        // An equality row leaves a body one freedom; its two contacts (on
        // both sides of it) both want to push. Once the first pushes, the
        // second could only fight it with forces the equality row cancels:
        // it is held.
        {"contacts on both sides of a nailed body's one freedom",
         {1, 0.5f, 0.5f, 0.5f, 1.2502f, -0.75f, 0.5f, -0.75f, 1.2502f}, {0, 1, 1}, 1,
         {-0.5f / 1.0002f, 1 / 1.0002f, 0}, 2},
        // A light body's equality row beside two coupled contacts of a heavy
        // one, a million times weaker: the contacts share their load exactly
        // (the pseudo-inverse would drop the heavy body's rows as negligible).
        {"rows a million times apart", {1e6f, 0, 0, 0, 1, 0.5f, 0, 0.5f, 1}, {1e6f, 1, 1}, 1,
         {1, 2.0f / 3, 2.0f / 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> rows(static_cast<std::size_t>(c.equalities));
        std::iota(rows.begin(), rows.end(), 0);
        j4ConstraintSolver solver;
        const std::vector<float> f = Solve(solver, c.a, c.r, rows);
        for (std::size_t i = 0; i < f.size(); ++i) {
            EXPECT_NEAR(f[i], c.forces[i], 1e-4f) << "row " << i;
        }
        EXPECT_EQ(solver.Drives(), c.drives);
        EXPECT_FALSE(solver.HitCap());
    }
}

TEST(j4ConstraintSolver, ALaterSolveStartsFromTheLastSetAndEndsAsOneFromNothing)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> value(-1, 1);
    const int n = 8;
    const std::vector<int> rows = {0, 1};
    const Matrix a = RandomDefinite(rng, n, 0.5f);
    std::vector<float> r(static_cast<std::size_t>(n));
    for (float& v : r) {
        v = value(rng);
    }
    // The same rows pushing a little harder; then the pushing rows letting
    // go and the others pushing.
    std::vector<float> harder = r, turned = r;
    for (int i = 2; i < n; ++i) {
        harder[i] *= 1.1f;
        turned[i] = -r[i];
    }
    j4ConstraintSolver warm;
    Solve(warm, a, r, rows);
    ASSERT_GT(warm.Drives(), 0);
    for (const auto& [what, rhs, drives] :
         {std::tuple{"the same set", harder, 0}, std::tuple{"another set", turned, -1}}) {
        SCOPED_TRACE(what);
        const std::vector<float> f = Solve(warm, a, rhs, rows);
        if (drives >= 0) {
            EXPECT_EQ(warm.Drives(), drives);
        } else {
            EXPECT_GT(warm.Drives(), 0);
        }
        j4ConstraintSolver fresh;
        const std::vector<float> g = Solve(fresh, a, rhs, rows);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(f[i], g[i], 1e-4f * std::max(1.0f, std::fabs(g[i]))) << "row " << i;
        }
        ExpectComplementary(a, f, rhs, 2, 1e-3f);
    }
}

TEST(j4LinearSolver, DependentCornersGetEvenForcesWhateverTheMass)
{
    // The least-norm forces of the four corners, not huge opposing ones;
    // for a heavy box as for a light one.
    j4LinearSolver solver;
    for (const float mass : {2.0f, 2000.0f}) {
        SCOPED_TRACE(mass);
        const BoxOnPlane box(mass);
        std::vector<float> x = box.r;
        solver.Solve(box.a.data(), x.data(), 4);
        for (const float v : x) {
            EXPECT_NEAR(v, mass * 9.81f / 4, 1e-2f * mass);
        }
    }
}

}  // namespace
