// The constraint-force solver on definite, semi-definite and indefinite
// symmetric matrices made from the bytes: every solve ends within its cap of
// drives with finite forces.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "engine/motion/j4ConstraintSolver.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ByteReader in(data, size);
    const int n = 1 + in.Byte() % 40;
    const int kind = in.Byte() % 3;
    const int equalities = in.Byte() % (n + 1);
    // Semi-definite: M^T M of a rank-deficient M; definite: shifted.
    const int rank = kind == 1 ? 1 + in.Byte() % n : n;
    std::vector<float> m(static_cast<std::size_t>(n) * n);
    for (float& v : m) {
        v = in.Small();
    }
    std::vector<float> a(m.size());
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            if (kind == 2) {
                s = 0.5f * (m[i * n + j] + m[j * n + i]);
            } else {
                for (int k = 0; k < rank; ++k) {
                    s += m[k * n + i] * m[k * n + j];
                }
                s += kind == 0 && i == j ? 0.1f : 0.0f;
            }
            a[i * n + j] = s;
        }
    }
    std::vector<float> r(static_cast<std::size_t>(n));
    for (float& v : r) {
        v = in.Small();
    }
    std::vector<int> rows(static_cast<std::size_t>(equalities));
    std::iota(rows.begin(), rows.end(), 0);

    j4ConstraintSolver solver;
    solver.SetSize(n);
    solver.Solve(a.data(), r.data(), rows);
    if (solver.Drives() > j4ConstraintSolver::kDrivesPerRow * n) {
        std::abort();
    }
    for (const float f : solver.Forces()) {
        if (!std::isfinite(f)) {
            std::abort();
        }
    }
    return 0;
}
