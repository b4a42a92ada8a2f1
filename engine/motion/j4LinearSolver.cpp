#include "engine/motion/j4LinearSolver.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"

namespace {

// a . b over n floats, in eight independent sums so that the compiler can
// keep them in one vector register.
float Dot(const float* a, const float* b, int n)
{
    float sums[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        for (int k = 0; k < 8; ++k) {
            sums[k] += a[i + k] * b[i + k];
        }
    }
    float s = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
    for (; i < n; ++i) {
        s += a[i] * b[i];
    }
    return s;
}

double DotDouble(const float* a, const float* b, int n)
{
    double sums[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            sums[k] += double(a[i + k]) * b[i + k];
        }
    }
    double s = (sums[0] + sums[2]) + (sums[1] + sums[3]);
    for (; i < n; ++i) {
        s += double(a[i]) * b[i];
    }
    return s;
}

// x = V diag(1/w) U^T x over the singular values that are not negligible;
// U's columns are w times the unit singular vectors.
void ApplyPseudoInverse(const float* u, const float* v, const float* w, int k, float* x, float* temp)
{
    float largest = 0.0f;
    for (int c = 0; c < k; ++c) {
        largest = std::max(largest, w[c]);
    }
    const float floor = j4LinearSolver::kRelativeTolerance * largest;
    std::fill(temp, temp + k, 0.0f);
    for (int c = 0; c < k; ++c) {
        const float wc = w[c];
        if (!(wc > 0.0f) || wc < floor) {
            continue;
        }
        const double dot = DotDouble(u + c * k, x, k);
        const float coefficient = static_cast<float>(dot / (double(wc) * wc));
        for (int r = 0; r < k; ++r) {
            temp[r] += v[c * k + r] * coefficient;
        }
    }
    std::copy(temp, temp + k, x);
}

}  // namespace

void j4LinearSolver::Reserve(int k)
{
    if (k > capacity_) {
        const std::size_t n = static_cast<std::size_t>(k);
        work_.assign(n * n, 0.0f);
        v_.assign(n * n, 0.0f);
        diagonal_.assign(n, 0.0f);
        temp_.assign(n, 0.0f);
        capacity_ = k;
    }
}

bool j4LinearSolver::Solve(const float* matrix, float* x, int k, Decomposition* kept)
{
    if (kept) {
        kept->K = 0;
    }
    if (k <= 0) {
        return true;
    }
    Reserve(k);
    const std::size_t count = static_cast<std::size_t>(k) * static_cast<std::size_t>(k);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(matrix[i])) {
            plat::DebugOutput("j4LinearSolver: matrix value is not a finite number\n");
            std::fill(x, x + k, 0.0f);
            return false;
        }
    }
    std::copy(matrix, matrix + count, work_.begin());
    if (Cholesky(x, k)) {
        return true;
    }
    PseudoInverse(matrix, x, k);
    if (kept) {
        const std::size_t count = static_cast<std::size_t>(k) * static_cast<std::size_t>(k);
        kept->K = k;
        kept->U.assign(work_.begin(), work_.begin() + count);
        kept->V.assign(v_.begin(), v_.begin() + count);
        kept->W.assign(diagonal_.begin(), diagonal_.begin() + k);
    }
    return false;
}

void j4LinearSolver::Solve(const Decomposition& kept, float* x)
{
    if (kept.K <= 0) {
        return;
    }
    Reserve(kept.K);
    ApplyPseudoInverse(kept.U.data(), kept.V.data(), kept.W.data(), kept.K, x, temp_.data());
}

bool j4LinearSolver::Cholesky(float* x, int k)
{
    float* m = work_.data();
    float largest = 0.0f;
    for (int i = 0; i < k; ++i) {
        largest = std::max(largest, m[i * k + i]);
    }
    const float floor = kRelativeTolerance * largest;
    if (!(largest > 0.0f)) {
        return false;
    }
    // The factor L goes below the diagonal (row j, column i); the upper
    // triangle keeps the matrix.
    for (int i = 0; i < k; ++i) {
        const float* rowI = m + i * k;
        const float s = rowI[i] - Dot(rowI, rowI, i);
        if (!(s > floor)) {
            return false;
        }
        diagonal_[i] = std::sqrt(s);
        const float inverse = 1.0f / diagonal_[i];
        for (int j = i + 1; j < k; ++j) {
            float* rowJ = m + j * k;
            // The matrix entry (i, j) is still in the upper triangle.
            rowJ[i] = (rowI[j] - Dot(rowI, rowJ, i)) * inverse;
        }
    }
    for (int i = 0; i < k; ++i) {
        x[i] = (x[i] - Dot(m + i * k, x, i)) / diagonal_[i];
    }
    for (int i = k - 1; i >= 0; --i) {
        float s = x[i];
        for (int l = i + 1; l < k; ++l) {
            s -= m[l * k + i] * x[l];
        }
        x[i] = s / diagonal_[i];
    }
    return true;
}

// One-sided Jacobi decomposition: columns of U = M V are rotated pairwise
// until orthogonal; their lengths are the singular values. x = V diag(1/w) U^T x
// over the values that are not negligible.
void j4LinearSolver::PseudoInverse(const float* matrix, float* x, int k)
{
    float* u = work_.data();
    float* v = v_.data();
    for (int c = 0; c < k; ++c) {
        for (int r = 0; r < k; ++r) {
            u[c * k + r] = matrix[r * k + c];
            v[c * k + r] = r == c ? 1.0f : 0.0f;
        }
    }
    std::vector<double>& norms = norms_;
    norms.resize(static_cast<std::size_t>(k));
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool rotated = false;
        // Squared column lengths, kept up to date through each rotation.
        double longest = 0.0;
        for (int c = 0; c < k; ++c) {
            norms[c] = DotDouble(u + c * k, u + c * k, k);
            longest = std::max(longest, norms[c]);
        }
        // A column a millionth of the longest (what rounding leaves of a
        // dependent row) is dropped from the pseudo-inverse anyway and turns
        // the others by no more than that: it is not rotated, for its
        // direction is noise that would never come out orthogonal. Columns
        // count as orthogonal to float precision (their entries are floats).
        const double negligible = 1e-12 * longest;
        for (int p = 0; p < k - 1; ++p) {
            for (int q = p + 1; q < k; ++q) {
                float* up = u + p * k;
                float* uq = u + q * k;
                const double alpha = norms[p], beta = norms[q];
                if (std::min(alpha, beta) <= negligible) {
                    continue;
                }
                const double gamma = DotDouble(up, uq, k);
                if (gamma == 0.0 || std::fabs(gamma) <= 1e-6 * std::sqrt(alpha * beta)) {
                    continue;
                }
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                const double t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1.0 + zeta * zeta));
                norms[p] = alpha - t * gamma;
                norms[q] = beta + t * gamma;
                const float c = static_cast<float>(1.0 / std::sqrt(1.0 + t * t));
                const float s = static_cast<float>(c * t);
                float* vp = v + p * k;
                float* vq = v + q * k;
                for (int r = 0; r < k; ++r) {
                    const float a = up[r], b = uq[r];
                    up[r] = c * a - s * b;
                    uq[r] = s * a + c * b;
                    const float va = vp[r], vb = vq[r];
                    vp[r] = c * va - s * vb;
                    vq[r] = s * va + c * vb;
                }
            }
        }
        if (!rotated) {
            break;
        }
    }
    for (int c = 0; c < k; ++c) {
        diagonal_[c] = static_cast<float>(std::sqrt(DotDouble(u + c * k, u + c * k, k)));
    }
    ApplyPseudoInverse(u, v, diagonal_.data(), k, x, temp_.data());
}
