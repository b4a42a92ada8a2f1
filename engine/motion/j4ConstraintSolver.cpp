#include "engine/motion/j4ConstraintSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/j4RBConstraintForce.h"
#include "platform/debug.h"

namespace {

constexpr float kNoLimit = 1e10f;

bool Remove(std::vector<int>& rows, int row)
{
    const auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end()) {
        return false;
    }
    rows.erase(it);
    return true;
}

}  // namespace

void j4ConstraintSolver::SetSize(int n)
{
    size_ = std::max(n, 0);
    if (size_ >= capacity_ && size_ > 0) {
        const std::size_t rows = static_cast<std::size_t>(size_);
        for (std::vector<float>* v :
             {&packedVector_, &residual_, &forceStep_, &residualStep_, &forces_, &savedForces_}) {
            v->assign(rows, 0.0f);
        }
        savedResidual_.assign(rows, 0.0f);
        marked_.assign(rows, 0);
        equality_.assign(rows, 0);
        givenUp_.assign(rows, 0);
        packedMatrix_.assign(rows * rows, 0.0f);
        capacity_ = size_;
    }
    if (equalityRows_.capacity() == 0) {
        for (std::vector<int>* list : {&equalityRows_, &clampedRows_, &freeRows_}) {
            list->reserve(30);
        }
    }
}

void j4ConstraintSolver::Solve(const float* matrix, const float* rhs, std::span<j4RBConstraintForce* const> list)
{
    equalityRows_.clear();
    for (const j4RBConstraintForce* element : list) {
        for (int k = 0; k < element->RowCount; ++k) {
            const int row = element->FirstRow - 1 + k;
            if (element->IsEquality(k) && row >= 0 && row < size_) {
                equalityRows_.push_back(row);
            }
        }
    }
    matrix_ = matrix;
    rhs_ = rhs;
    Run();
}

void j4ConstraintSolver::Solve(const float* matrix, const float* rhs, std::span<const int> equalityRows)
{
    equalityRows_.clear();
    for (const int row : equalityRows) {
        if (row >= 0 && row < size_) {
            equalityRows_.push_back(row);
        }
    }
    matrix_ = matrix;
    rhs_ = rhs;
    Run();
}

void j4ConstraintSolver::Run()
{
    const int n = size_;
    clampedRows_.clear();
    freeRows_.clear();
    drives_ = 0;
    hitCap_ = false;
    if (n == 0) {
        return;
    }
    std::fill(forces_.begin(), forces_.begin() + n, 0.0f);
    std::fill(equality_.begin(), equality_.begin() + n, 0);
    std::fill(givenUp_.begin(), givenUp_.begin() + n, 0);
    for (const int row : equalityRows_) {
        equality_[row] = 1;
    }
    SolveEqualities();
    ComputeResiduals();
    for (;;) {
        int d = -1;
        for (int i = 0; i < n; ++i) {
            if (!equality_[i] && !givenUp_[i] && residual_[i] < -kResidualTolerance) {
                d = i;
                break;
            }
        }
        if (d < 0) {
            if (!Settled()) {
                // Rounding in a dependent subsystem can leave a row given up
                // or a force that is no number: relaxation settles them.
                Relax();
            }
            return;
        }
        if (!DriveToZero(d)) {
            // Degenerate contact sets (four corners of a box on a plane,
            // stacked boxes) can make the pivoting swap rows in circles. The
            // drives' forces are settled by relaxation instead.
            plat::DebugPrintf("j4ConstraintSolver: stopped after %d drives on %d rows; relaxed\n", drives_, n);
            Relax();
            return;
        }
    }
}

int j4ConstraintSolver::ExtractSubsystem()
{
    const int n = size_;
    std::fill(marked_.begin(), marked_.begin() + n, 0);
    for (const int row : equalityRows_) {
        marked_[row] = 1;
    }
    for (const int row : clampedRows_) {
        marked_[row] = 1;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        k += marked_[i];
    }
    float* packed = packedMatrix_.data();
    for (int i = 0; i < n; ++i) {
        if (!marked_[i]) {
            continue;
        }
        const float* row = matrix_ + static_cast<std::size_t>(i) * n;
        for (int j = 0; j < n; ++j) {
            if (marked_[j]) {
                *packed++ = row[j];
            }
        }
    }
    return k;
}

void j4ConstraintSolver::SolveEqualities()
{
    const int n = size_;
    const int k = ExtractSubsystem();
    int p = 0;
    for (int i = 0; i < n; ++i) {
        if (marked_[i]) {
            packedVector_[p++] = rhs_[i];
        }
    }
    linear_.Solve(packedMatrix_.data(), packedVector_.data(), k);
    p = 0;
    for (int i = 0; i < n; ++i) {
        if (marked_[i]) {
            forces_[i] = packedVector_[p++];
        }
    }
}

void j4ConstraintSolver::ComputeResiduals()
{
    const int n = size_;
    for (int i = 0; i < n; ++i) {
        const float* row = matrix_ + static_cast<std::size_t>(i) * n;
        float a = 0.0f;
        for (int j = 0; j < n; ++j) {
            a += row[j] * forces_[j];
        }
        residual_[i] = a - rhs_[i];
    }
}

void j4ConstraintSolver::FindDirection(int d)
{
    const int n = size_;
    const int k = ExtractSubsystem();
    int p = 0;
    for (int i = 0; i < n; ++i) {
        forceStep_[i] = 0.0f;
        if (marked_[i]) {
            packedVector_[p++] = -matrix_[static_cast<std::size_t>(i) * n + d];
        }
    }
    linear_.Solve(packedMatrix_.data(), packedVector_.data(), k);
    p = 0;
    for (int i = 0; i < n; ++i) {
        if (marked_[i]) {
            forceStep_[i] = packedVector_[p++];
        }
    }
    forceStep_[d] = 1.0f;
}

bool j4ConstraintSolver::DriveToZero(int d)
{
    const int n = size_;
    std::copy(forces_.begin(), forces_.begin() + n, savedForces_.begin());
    std::copy(residual_.begin(), residual_.begin() + n, savedResidual_.begin());
    savedClamped_ = clampedRows_;
    savedFree_ = freeRows_;
    Remove(freeRows_, d);
    for (;;) {
        if (drives_ >= kDrivesPerRow * n) {
            hitCap_ = true;
            return false;
        }
        ++drives_;
        FindDirection(d);
        for (int i = 0; i < n; ++i) {
            const float* row = matrix_ + static_cast<std::size_t>(i) * n;
            float a = 0.0f;
            for (int j = 0; j < n; ++j) {
                a += row[j] * forceStep_[j];
            }
            residualStep_[i] = a;
        }
        float s = kNoLimit;
        int j = -1;
        if (residualStep_[d] > 0.0f) {
            s = -residual_[d] / residualStep_[d];
            j = d;
        }
        for (const int i : clampedRows_) {
            if (forceStep_[i] < 0.0f) {
                const float limit = -forces_[i] / forceStep_[i];
                if (limit < s) {
                    s = limit;
                    j = i;
                }
            }
        }
        for (const int i : freeRows_) {
            if (residualStep_[i] < 0.0f) {
                const float limit = -residual_[i] / residualStep_[i];
                if (limit < s) {
                    s = limit;
                    j = i;
                }
            }
        }
        bool bounded = j >= 0 && s < kNoLimit;
        if (bounded) {
            for (int i = 0; i < n; ++i) {
                forces_[i] += s * forceStep_[i];
                residual_[i] += s * residualStep_[i];
                bounded = bounded && std::isfinite(forces_[i]) && std::isfinite(residual_[i]);
            }
        }
        if (!bounded) {
            // Nothing bounds the drive, or only a step beyond any sensible
            // force does (the matrix is not positive definite along it): the
            // row gets no force and is left alone from now on.
            std::copy(savedForces_.begin(), savedForces_.begin() + n, forces_.begin());
            std::copy(savedResidual_.begin(), savedResidual_.begin() + n, residual_.begin());
            clampedRows_ = savedClamped_;
            freeRows_ = savedFree_;
            givenUp_[d] = 1;
            return true;
        }
        if (j != d && Remove(clampedRows_, j)) {
            freeRows_.push_back(j);
        } else if (j != d && Remove(freeRows_, j)) {
            clampedRows_.push_back(j);
        } else {
            clampedRows_.push_back(d);
            return true;
        }
    }
}

bool j4ConstraintSolver::Responds(int i) const
{
    const int n = size_;
    float largest = 0.0f;
    for (int k = 0; k < n; ++k) {
        largest = std::max(largest, matrix_[static_cast<std::size_t>(k) * n + k]);
    }
    const float diagonal = matrix_[static_cast<std::size_t>(i) * n + i];
    return diagonal > 0.0f && diagonal > j4LinearSolver::kRelativeTolerance * largest && std::isfinite(diagonal);
}

bool j4ConstraintSolver::Settled() const
{
    const int n = size_;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(forces_[i]) || !std::isfinite(residual_[i])) {
            return false;
        }
        if (!equality_[i] && Responds(i) && residual_[i] < -kSettledTolerance * (1.0f + std::fabs(rhs_[i]))) {
            return false;
        }
    }
    return true;
}

void j4ConstraintSolver::Relax()
{
    const int n = size_;
    for (int i = 0; i < n; ++i) {
        if (!Responds(i) || !std::isfinite(forces_[i]) || (!equality_[i] && forces_[i] < 0.0f)) {
            forces_[i] = 0.0f;
        }
    }
    for (int sweep = 0; sweep < kRelaxSweeps; ++sweep) {
        for (int i = 0; i < n; ++i) {
            const float* row = matrix_ + static_cast<std::size_t>(i) * n;
            const float diagonal = row[i];
            if (!Responds(i)) {
                continue;  // a row that barely answers a force gets none
            }
            float a = -rhs_[i];
            for (int j = 0; j < n; ++j) {
                a += row[j] * forces_[j];
            }
            float f = forces_[i] - a / diagonal;
            if (!equality_[i]) {
                f = std::max(f, 0.0f);  // contacts only push
            }
            if (std::fabs(f) < kNoLimit) {  // no force beyond any sense
                forces_[i] = f;
            }
        }
    }
    ComputeResiduals();
}
