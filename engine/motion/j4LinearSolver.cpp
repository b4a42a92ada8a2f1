#include "engine/motion/j4LinearSolver.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"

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

bool j4LinearSolver::Solve(const float* matrix, float* x, int k)
{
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
    return false;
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
        for (int j = i; j < k; ++j) {
            float s = m[i * k + j];
            for (int l = 0; l < i; ++l) {
                s -= m[i * k + l] * m[j * k + l];
            }
            if (j == i) {
                if (!(s > floor)) {
                    return false;
                }
                diagonal_[i] = std::sqrt(s);
            } else {
                m[j * k + i] = s / diagonal_[i];
            }
        }
    }
    for (int i = 0; i < k; ++i) {
        float s = x[i];
        for (int l = 0; l < i; ++l) {
            s -= m[i * k + l] * x[l];
        }
        x[i] = s / diagonal_[i];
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
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool rotated = false;
        for (int p = 0; p < k - 1; ++p) {
            for (int q = p + 1; q < k; ++q) {
                float* up = u + p * k;
                float* uq = u + q * k;
                double alpha = 0.0, beta = 0.0, gamma = 0.0;
                for (int r = 0; r < k; ++r) {
                    alpha += double(up[r]) * up[r];
                    beta += double(uq[r]) * uq[r];
                    gamma += double(up[r]) * uq[r];
                }
                if (gamma == 0.0 || std::fabs(gamma) <= 1e-7 * std::sqrt(alpha * beta)) {
                    continue;
                }
                rotated = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                const double t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1.0 + zeta * zeta));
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
    float largest = 0.0f;
    for (int c = 0; c < k; ++c) {
        double s = 0.0;
        for (int r = 0; r < k; ++r) {
            s += double(u[c * k + r]) * u[c * k + r];
        }
        diagonal_[c] = static_cast<float>(std::sqrt(s));
        largest = std::max(largest, diagonal_[c]);
    }
    const float floor = kRelativeTolerance * largest;
    std::fill(temp_.begin(), temp_.begin() + k, 0.0f);
    for (int c = 0; c < k; ++c) {
        const float w = diagonal_[c];
        if (!(w > 0.0f) || w < floor) {
            continue;
        }
        double dot = 0.0;
        for (int r = 0; r < k; ++r) {
            dot += double(u[c * k + r]) * x[r];
        }
        // U's column is w times the unit singular vector.
        const float coefficient = static_cast<float>(dot / (double(w) * w));
        for (int r = 0; r < k; ++r) {
            temp_[r] += v[c * k + r] * coefficient;
        }
    }
    std::copy(temp_.begin(), temp_.begin() + k, x);
}
