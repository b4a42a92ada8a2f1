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
    // Every solve writes what it reads, so storage that is large enough is
    // kept as it stands.
    if (size_ > capacity_) {
        const std::size_t rows = static_cast<std::size_t>(size_);
        for (std::vector<float>* v :
             {&packedVector_, &residual_, &forceStep_, &residualStep_, &forces_, &savedForces_}) {
            v->assign(rows, 0.0f);
        }
        savedResidual_.assign(rows, 0.0f);
        marked_.assign(rows, 0);
        equality_.assign(rows, 0);
        givenUp_.assign(rows, 0);
        held_.assign(rows, 0);
        inSet_.assign(rows, 0);
        packedMatrix_.assign(rows * rows, 0.0f);
        factor_.assign(rows * rows, 0.0f);
        factorFirst_.assign(rows, 0);
        factorInverse_.assign(rows, 0.0f);
        rowStart_.assign(rows + 1, 0);
        nonZeroColumns_.assign(rows * rows, 0);
        nonZeroValues_.assign(rows * rows, 0.0f);
        factorWork_.assign(rows, 0.0f);
        factorStride_ = rows;
        capacity_ = size_;
    }
    if (equalityRows_.capacity() == 0) {
        for (std::vector<int>* list : {&equalityRows_, &independentRows_, &clampedRows_, &freeRows_, &set_}) {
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
    releases_ = 0;
    hitCap_ = false;
    if (n == 0) {
        return;
    }
    std::fill(forces_.begin(), forces_.begin() + n, 0.0f);
    std::fill(equality_.begin(), equality_.begin() + n, 0);
    std::fill(givenUp_.begin(), givenUp_.begin() + n, 0);
    std::fill(held_.begin(), held_.begin() + n, 0);
    for (const int row : equalityRows_) {
        equality_[row] = 1;
    }
    largestDiagonal_ = 0.0f;
    for (int k = 0; k < n; ++k) {
        largestDiagonal_ = std::max(largestDiagonal_, matrix_[static_cast<std::size_t>(k) * n + k]);
    }
    nonZerosFound_ = false;
    keptCount_ = 0;
    keptNext_ = 0;
    visited_.clear();
    FindDependentEqualities();
    FindHeldRows();
    if (!SettleOnLastSet()) {
        Settle();
    }
    if (!dependentRows_.empty()) {
        ShareDependentForces();
    }
    // The set this solve ended with is the first guess of the next one.
    lastClamped_.clear();
    if (!hitCap_) {
        lastClamped_ = clampedRows_;
    }
    lastSize_ = n;
}

bool j4ConstraintSolver::SettleOnLastSet()
{
    // The matrix of a world is definite with its contacts' softness, so its
    // forces are the one solution with f >= 0, a >= 0 and f a = 0 on the
    // contact rows, whichever way the pivoting reaches them. From one
    // derivative evaluation to the next the contacts that push stay the
    // same: the set the last solve ended with is solved once, and when its
    // forces push and no other row is left violated they are that solution,
    // without driving every row again. Otherwise the pivoting starts from
    // nothing, as ever.
    const int n = size_;
    if (!factorUpdates_ || lastClamped_.empty() || lastSize_ != n) {
        return false;
    }
    for (const int row : lastClamped_) {
        if (row < 0 || row >= n || equality_[row] || held_[row]) {
            return false;
        }
    }
    clampedRows_ = lastClamped_;
    set_.assign(independentRows_.begin(), independentRows_.end());
    set_.insert(set_.end(), clampedRows_.begin(), clampedRows_.end());
    FactorRebuild();
    bool settled = factorOk_;
    if (settled) {
        SolveSubsystem(rhs_, forces_.data());
        ComputeResiduals();
        residualsStale_ = false;
        for (const int row : clampedRows_) {
            settled = settled && forces_[row] >= 0.0f;
        }
        for (int i = 0; i < n && settled; ++i) {
            settled = std::isfinite(forces_[i]) && std::isfinite(residual_[i]) &&
                      (equality_[i] || held_[i] || residual_[i] >= -kResidualTolerance);
        }
    }
    if (!settled) {
        std::fill(forces_.begin(), forces_.begin() + n, 0.0f);
        clampedRows_.clear();
        factorStale_ = true;
    }
    return settled;
}

void j4ConstraintSolver::Settle()
{
    const int n = size_;
    SolveEqualities();
    residualsStale_ = false;
    if (static_cast<int>(equalityRows_.size()) == n && factorOk_ && factorUpdates_ &&
        std::all_of(forces_.begin(), forces_.begin() + n, [](float f) { return std::isfinite(f); })) {
        // Equality rows alone, solved by a factor (so every entry of the
        // matrix is a number) to finite forces: there is nothing to scan or
        // settle, and the residuals (zero but for rounding) are only worked
        // out when asked for.
        residualsStale_ = true;
        return;
    }
    ComputeResiduals();
    for (;;) {
        int d = -1;
        for (int i = 0; i < n; ++i) {
            if (!equality_[i] && !givenUp_[i] && !held_[i] && residual_[i] < -kResidualTolerance) {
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

void j4ConstraintSolver::FindDependentEqualities()
{
    // The equality rows are factored in order; a row whose pivot is not
    // above the floor of its own diagonal depends on the rows before it (two
    // nails or hinges holding one body the same way) and is left out of
    // every sub-system,
    // which then has a factor instead of needing the pseudo-inverse for
    // every drive. Its share of the force is given back at the end.
    const int n = size_;
    float largest = 0.0f;
    for (const int row : equalityRows_) {
        largest = std::max(largest, matrix_[static_cast<std::size_t>(row) * n + row]);
    }
    set_.clear();
    dependentRows_.clear();
    bool broken = !std::isfinite(largest);
    for (const int row : equalityRows_) {
        if (broken) {
            break;
        }
        set_.push_back(row);
        float pivot = 0.0f;
        if (!FactorRow(static_cast<int>(set_.size()) - 1, j4LinearSolver::kRelativeTolerance, &pivot)) {
            broken = !std::isfinite(pivot);
            set_.pop_back();
            dependentRows_.push_back(row);
        }
    }
    if (broken || set_.empty()) {
        // A matrix that is no number (or an equality block with no force
        // at all) is served as before: by the packed solve of every row.
        dependentRows_.clear();
        independentRows_ = equalityRows_;
        factorStale_ = true;
        return;
    }
    independentRows_ = set_;
    factorStale_ = false;
    factorOk_ = FactorSound();
    // Row e depends on the others as A_e = c_e A_E' (c_e = A_E'E'^-1 A_E'e):
    // f moves along e - c_e without changing A f.
    const std::size_t k = independentRows_.size();
    dependence_.resize(dependentRows_.size() * k);
    for (std::size_t a = 0; a < dependentRows_.size(); ++a) {
        float* c = dependence_.data() + a * k;
        const float* column = matrix_ + static_cast<std::size_t>(dependentRows_[a]) * n;
        for (std::size_t p = 0; p < k; ++p) {
            c[p] = column[independentRows_[p]];
        }
        FactorSolve(c);
    }
}

void j4ConstraintSolver::FindHeldRows()
{
    // A contact whose every direction the equality rows already hold (a
    // body nailed or hinged fast, touching the floor) can move nothing: its
    // row left after the equality rows' part, A_dd - A_dE A_EE^-1 A_Ed, is
    // only rounding (and the contacts' softness). Driving it would ask for
    // forces that the equality rows cancel, millions of times the row's own
    // need, and the drives then swap such rows in circles. It gets no force,
    // as the nail wins. Measured against the row's own diagonal, so that
    // heavy and light bodies are judged alike.
    const int n = size_;
    const int k = static_cast<int>(independentRows_.size());
    if (k == 0 || k == n || factorStale_ || !factorOk_ || static_cast<int>(set_.size()) != k) {
        return;
    }
    float* y = factorWork_.data();
    for (int i = 0; i < n; ++i) {
        if (equality_[i]) {
            continue;
        }
        const float* row = matrix_ + static_cast<std::size_t>(i) * n;
        const float diagonal = row[i];
        if (!(diagonal > 0.0f) || !std::isfinite(diagonal)) {
            continue;
        }
        for (int p = 0; p < k; ++p) {
            y[p] = row[independentRows_[static_cast<std::size_t>(p)]];
        }
        const float held = FactorForward(y);
        if (diagonal - held <= kHeldShare * diagonal) {
            held_[i] = 1;
        }
    }
}

bool j4ConstraintSolver::MeetsEqualityRows(int row) const
{
    const float* entries = matrix_ + static_cast<std::size_t>(row) * size_;
    for (const int e : independentRows_) {
        if (entries[e] != 0.0f) {
            return true;
        }
    }
    return false;
}

void j4ConstraintSolver::ShareDependentForces()
{
    // Of all the forces with the same A f, the pseudo-inverse gives the
    // least: f minus its part along the directions e - c_e, N (N^T N)^-1
    // N^T f. N^T N = I + C C^T is definite.
    const std::size_t d = dependentRows_.size();
    const std::size_t k = independentRows_.size();
    gram_.resize(d * d);
    shares_.resize(d);
    for (std::size_t a = 0; a < d; ++a) {
        const float* ca = dependence_.data() + a * k;
        float y = forces_[dependentRows_[a]];
        for (std::size_t p = 0; p < k; ++p) {
            y -= ca[p] * forces_[independentRows_[p]];
        }
        shares_[a] = y;
        for (std::size_t b = 0; b <= a; ++b) {
            const float* cb = dependence_.data() + b * k;
            float g = a == b ? 1.0f : 0.0f;
            for (std::size_t p = 0; p < k; ++p) {
                g += ca[p] * cb[p];
            }
            gram_[a * d + b] = gram_[b * d + a] = g;
        }
    }
    linear_.Solve(gram_.data(), shares_.data(), static_cast<int>(d));
    for (std::size_t a = 0; a < d; ++a) {
        const float z = shares_[a];
        if (!std::isfinite(z)) {
            continue;
        }
        forces_[dependentRows_[a]] -= z;
        const float* ca = dependence_.data() + a * k;
        for (std::size_t p = 0; p < k; ++p) {
            forces_[independentRows_[p]] += z * ca[p];
        }
    }
}

void j4ConstraintSolver::FindNonZeros()
{
    if (nonZerosFound_) {
        return;
    }
    nonZerosFound_ = true;
    const int n = size_;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        rowStart_[i] = count;
        const float* row = matrix_ + static_cast<std::size_t>(i) * n;
        for (int j = 0; j < n; ++j) {
            // Written always, kept when non-zero: no branch to mispredict.
            nonZeroColumns_[count] = j;
            nonZeroValues_[count] = row[j];
            count += row[j] != 0.0f;
        }
    }
    rowStart_[n] = count;
}

int j4ConstraintSolver::MarkSubsystem()
{
    const int n = size_;
    std::fill(marked_.begin(), marked_.begin() + n, 0);
    for (const int row : independentRows_) {
        marked_[row] = 1;
    }
    for (const int row : clampedRows_) {
        marked_[row] = 1;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        k += marked_[i];
    }
    return k;
}

void j4ConstraintSolver::PackSubsystem()
{
    const int n = size_;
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
}

j4ConstraintSolver::KeptPseudoInverse* j4ConstraintSolver::FindKept()
{
    const int n = size_;
    for (int e = 0; e < keptCount_; ++e) {
        KeptPseudoInverse& kept = kept_[static_cast<std::size_t>(e)];
        if (kept.Rows.empty() || kept.Decomposition.K != static_cast<int>(kept.Rows.size())) {
            continue;
        }
        std::size_t count = 0;
        bool same = true;
        for (int i = 0; i < n && same; ++i) {
            if (marked_[i]) {
                same = count < kept.Rows.size() && kept.Rows[count] == i;
                ++count;
            }
        }
        if (same && count == kept.Rows.size()) {
            return &kept;
        }
    }
    return nullptr;
}

void j4ConstraintSolver::SolveEqualities()
{
    SolveSubsystem(rhs_, forces_.data());
}

void j4ConstraintSolver::SolveSubsystem(const float* b, float* out)
{
    if (factorStale_) {
        set_.assign(independentRows_.begin(), independentRows_.end());
        set_.insert(set_.end(), clampedRows_.begin(), clampedRows_.end());
        FactorRebuild();
    }
    if (factorOk_ && factorUpdates_) {
        const int k = static_cast<int>(set_.size());
        float* x = factorWork_.data();
        for (int p = 0; p < k; ++p) {
            x[p] = b[set_[static_cast<std::size_t>(p)]];
        }
        FactorSolve(x);
        for (int p = 0; p < k; ++p) {
            out[set_[static_cast<std::size_t>(p)]] = x[p];
        }
        return;
    }
    // The packed solve, in increasing row order. A sub-system that only the
    // pseudo-inverse solved is solved again through its kept decomposition
    // when the same rows make it up again within this solve (the matrix
    // does not change): with redundant joints every set is singular, and
    // the drives return to the same sets, so each would be decomposed
    // afresh for every drive.
    const int n = size_;
    const int k = MarkSubsystem();
    KeptPseudoInverse* kept = FindKept();
    int p = 0;
    for (int i = 0; i < n; ++i) {
        if (marked_[i]) {
            packedVector_[p++] = b[i];
        }
    }
    if (kept) {
        linear_.Solve(kept->Decomposition, packedVector_.data());
    } else {
        PackSubsystem();
        KeptPseudoInverse& slot = kept_[static_cast<std::size_t>(keptNext_)];
        if (!linear_.Solve(packedMatrix_.data(), packedVector_.data(), k, &slot.Decomposition)) {
            if (slot.Decomposition.K > 0) {
                slot.Rows.clear();
                for (int i = 0; i < n; ++i) {
                    if (marked_[i]) {
                        slot.Rows.push_back(i);
                    }
                }
                keptNext_ = (keptNext_ + 1) % kKeptPseudoInverses;
                keptCount_ = std::min(keptCount_ + 1, kKeptPseudoInverses);
            }
        } else {
            slot.Rows.clear();
        }
    }
    p = 0;
    for (int i = 0; i < n; ++i) {
        if (marked_[i]) {
            out[i] = packedVector_[p++];
        }
    }
}

void j4ConstraintSolver::FactorRebuild()
{
    factorStale_ = false;
    factorOk_ = true;
    for (int p = 0; p < static_cast<int>(set_.size()) && factorOk_; ++p) {
        factorOk_ = FactorRow(p);
    }
    factorOk_ = factorOk_ && FactorSound();
}

bool j4ConstraintSolver::FactorRow(int p, float share, float* pivot)
{
    const int n = size_;
    const float* a = matrix_ + static_cast<std::size_t>(set_[static_cast<std::size_t>(p)]) * n;
    float* lp = FactorRowData(p);
    // L keeps the envelope of the sub-matrix: the row starts where its
    // first non-zero entry among the rows before it is.
    int first = p;
    for (int c = p - 1; c >= 0; --c) {
        first = a[set_[static_cast<std::size_t>(c)]] != 0.0f ? c : first;  // no branch to mispredict
    }
    factorFirst_[static_cast<std::size_t>(p)] = first;
    for (int c = first; c < p; ++c) {
        const float* lc = FactorRowData(c);
        float sum = a[set_[static_cast<std::size_t>(c)]];
        for (int l = std::max(first, factorFirst_[static_cast<std::size_t>(c)]); l < c; ++l) {
            sum -= lp[l] * lc[l];
        }
        lp[c] = sum * factorInverse_[static_cast<std::size_t>(c)];
    }
    float sum = a[set_[static_cast<std::size_t>(p)]];
    for (int l = first; l < p; ++l) {
        sum -= lp[l] * lp[l];
    }
    if (pivot) {
        *pivot = sum;
    }
    if (!(sum > share * a[set_[static_cast<std::size_t>(p)]]) || !std::isfinite(sum)) {
        return false;
    }
    lp[p] = std::sqrt(sum);
    factorInverse_[static_cast<std::size_t>(p)] = 1.0f / lp[p];
    return true;
}

bool j4ConstraintSolver::FactorSound() const
{
    // Each pivot against its own row's diagonal: how much of the row the
    // rows before it leave, whatever the scale of its bodies' masses and
    // inertia (a floor from the largest diagonal fails every row of a heavy
    // body beside a light one, and the pseudo-inverse then serves every
    // drive).
    const int n = size_;
    for (int p = 0; p < static_cast<int>(set_.size()); ++p) {
        const int row = set_[static_cast<std::size_t>(p)];
        const float d = FactorRowData(p)[p];
        if (!(d * d > j4LinearSolver::kRelativeTolerance * matrix_[static_cast<std::size_t>(row) * n + row])) {
            return false;
        }
    }
    return true;
}

void j4ConstraintSolver::FactorAppend(int row)
{
    set_.push_back(row);
    if (factorOk_ && !factorStale_) {
        factorOk_ = FactorRow(static_cast<int>(set_.size()) - 1) && FactorSound();
    }
    // A factor given up stays so: a row joining cannot make the
    // sub-matrix better.
}

void j4ConstraintSolver::FactorRemove(int row)
{
    const auto it = std::find(set_.begin(), set_.end(), row);
    if (it == set_.end() || factorStale_) {
        factorStale_ = true;
        return;
    }
    const int p = static_cast<int>(it - set_.begin());
    const int k = static_cast<int>(set_.size());
    set_.erase(it);
    if (!factorOk_) {
        factorStale_ = true;  // a row leaving may make a fresh factor possible
        return;
    }
    // Dropping row p of L leaves rows p .. k - 2 with one entry past the
    // diagonal; rotating column pairs clears them and keeps L L^T. A row's
    // envelope only loses the dropped column.
    for (int i = p; i < k - 1; ++i) {
        const int first = factorFirst_[static_cast<std::size_t>(i) + 1];
        std::copy(FactorRowData(i + 1) + first, FactorRowData(i + 1) + i + 2, FactorRowData(i) + first);
        factorFirst_[static_cast<std::size_t>(i)] = first;
    }
    for (int j = p; j < k - 1; ++j) {
        float* lj = FactorRowData(j);
        const float a = factorFirst_[static_cast<std::size_t>(j)] <= j ? lj[j] : 0.0f, b = lj[j + 1];
        const float r = std::sqrt(a * a + b * b);
        if (!(r > 0.0f)) {
            factorOk_ = false;
            factorStale_ = true;
            return;
        }
        const float c = a / r, sn = b / r;
        lj[j] = r;
        factorInverse_[static_cast<std::size_t>(j)] = 1.0f / r;
        lj[j + 1] = 0.0f;
        factorFirst_[static_cast<std::size_t>(j)] = std::min(factorFirst_[static_cast<std::size_t>(j)], j);
        for (int i = j + 1; i < k - 1; ++i) {
            int& first = factorFirst_[static_cast<std::size_t>(i)];
            if (first > j + 1) {
                continue;  // both columns lie before the row's envelope
            }
            float* li = FactorRowData(i);
            const float x = first <= j ? li[j] : 0.0f, y = li[j + 1];
            li[j] = c * x + sn * y;
            li[j + 1] = c * y - sn * x;
            first = std::min(first, j);
        }
    }
    factorOk_ = FactorSound();
}

float j4ConstraintSolver::FactorForward(float* x) const
{
    const int k = static_cast<int>(set_.size());
    float squares = 0.0f;
    for (int i = 0; i < k; ++i) {
        const float* li = FactorRowData(i);
        float sum = x[i];
        for (int l = factorFirst_[static_cast<std::size_t>(i)]; l < i; ++l) {
            sum -= li[l] * x[l];
        }
        x[i] = sum * factorInverse_[static_cast<std::size_t>(i)];
        squares += x[i] * x[i];
    }
    return squares;
}

void j4ConstraintSolver::FactorSolve(float* x) const
{
    const int k = static_cast<int>(set_.size());
    // The leading zeros of the right-hand side stay zeros.
    int start = 0;
    while (start < k && x[start] == 0.0f) {
        ++start;
    }
    for (int i = start; i < k; ++i) {
        const float* li = FactorRowData(i);
        float sum = x[i];
        for (int l = std::max(start, factorFirst_[static_cast<std::size_t>(i)]); l < i; ++l) {
            sum -= li[l] * x[l];
        }
        x[i] = sum * factorInverse_[static_cast<std::size_t>(i)];
    }
    // L^T by rows of L: each solved value leaves the rows of its envelope.
    for (int i = k - 1; i >= 0; --i) {
        const float* li = FactorRowData(i);
        const float xi = x[i] * factorInverse_[static_cast<std::size_t>(i)];
        x[i] = xi;
        for (int l = factorFirst_[static_cast<std::size_t>(i)]; l < i; ++l) {
            x[l] -= li[l] * xi;
        }
    }
}

std::span<const float> j4ConstraintSolver::Residuals() const
{
    if (residualsStale_) {
        ComputeResiduals();
        residualsStale_ = false;
    }
    return {residual_.data(), static_cast<std::size_t>(size_)};
}

void j4ConstraintSolver::ComputeResiduals() const
{
    const int n = size_;
    if (!nonZerosFound_) {
        // Once, after the equality rows are solved: a dense product costs no
        // more than finding the non-zeros, which only drives reuse.
        // Eight running sums, so that the product fills a vector register.
        for (int i = 0; i < n; ++i) {
            const float* row = matrix_ + static_cast<std::size_t>(i) * n;
            float sums[8] = {};
            int j = 0;
            for (; j + 8 <= n; j += 8) {
                for (int l = 0; l < 8; ++l) {
                    // As in the sparse product, 0 times anything is 0.
                    sums[l] += row[j + l] != 0.0f ? row[j + l] * forces_[j + l] : 0.0f;
                }
            }
            float a = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
            for (; j < n; ++j) {
                a += row[j] != 0.0f ? row[j] * forces_[j] : 0.0f;
            }
            residual_[i] = a - rhs_[i];
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        float a = 0.0f;
        for (int e = rowStart_[i]; e < rowStart_[i + 1]; ++e) {
            a += nonZeroValues_[e] * forces_[nonZeroColumns_[e]];
        }
        residual_[i] = a - rhs_[i];
    }
}

void j4ConstraintSolver::FindDirection(int d)
{
    const int n = size_;
    std::fill(forceStep_.begin(), forceStep_.begin() + n, 0.0f);
    for (const int row : independentRows_) {
        forceStep_[row] = -matrix_[static_cast<std::size_t>(row) * n + d];
    }
    for (const int row : clampedRows_) {
        forceStep_[row] = -matrix_[static_cast<std::size_t>(row) * n + d];
    }
    SolveSubsystem(forceStep_.data(), forceStep_.data());
    forceStep_[d] = 1.0f;
}

bool j4ConstraintSolver::Revisits(int d)
{
    // Exact pivoting never returns to a clamped set while driving the same
    // row. Rounding may bring a clamped row back to be driven again from
    // where it was driven before, once or twice; more often than that the
    // pivoting is going round in circles on a dependent set, which the
    // drive cap would otherwise end only after every drive it allows.
    const auto mix = [](std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    std::uint64_t state = mix(static_cast<std::uint64_t>(d) << 32);
    for (const int row : clampedRows_) {
        state ^= mix(static_cast<std::uint64_t>(row) + 1);  // the order rows joined in does not count
    }
    for (auto& [seen, times] : visited_) {
        if (seen == state) {
            return ++times > kRevisits;
        }
    }
    visited_.emplace_back(state, 0);
    return false;
}

void j4ConstraintSolver::RestoreSavedDrive()
{
    const int n = Size();
    std::copy(savedForces_.begin(), savedForces_.begin() + n, forces_.begin());
    std::copy(savedResidual_.begin(), savedResidual_.begin() + n, residual_.begin());
    clampedRows_ = savedClamped_;
    freeRows_ = savedFree_;
    factorStale_ = true;
}

bool j4ConstraintSolver::DriveToZero(int d)
{
    const int n = size_;
    FindNonZeros();
    std::copy(forces_.begin(), forces_.begin() + n, savedForces_.begin());
    std::copy(residual_.begin(), residual_.begin() + n, savedResidual_.begin());
    savedClamped_ = clampedRows_;
    savedFree_ = freeRows_;
    Remove(freeRows_, d);
    // A clamped row that rounding has left below zero is driven again from
    // outside the set (it rejoins at the end), so that no row is ever in
    // the set twice.
    if (Remove(clampedRows_, d)) {
        FactorRemove(d);
    }
    for (;;) {
        if (drives_ >= kDrivesPerRow * n || Revisits(d)) {
            hitCap_ = true;
            return false;
        }
        ++drives_;
        FindDirection(d);
        // Only the set's rows and d move (the step is 0 elsewhere). Solved
        // with the factor, the direction holds the set's rows at their
        // residual (A_SS df_S = -A_Sd): their change is 0, not multiplied
        // out. The pseudo-inverse gives no such promise.
        const bool exact = factorOk_ && factorUpdates_;
        if (exact) {
            for (const int row : set_) {
                inSet_[row] = 1;
            }
            // A dependent equality row moves with the rows it depends on:
            // not at all.
            for (const int row : dependentRows_) {
                inSet_[row] = 1;
            }
        }
        for (int i = 0; i < n; ++i) {
            if (inSet_[i]) {
                inSet_[i] = 0;
                residualStep_[i] = 0.0f;
                continue;
            }
            float a = 0.0f;
            for (int e = rowStart_[i]; e < rowStart_[i + 1]; ++e) {
                a += nonZeroValues_[e] * forceStep_[nonZeroColumns_[e]];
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
        // A contact on a jointed body that the set already holds but for a
        // sliver of its diagonal (the corners of a nailed body on both
        // sides of its one free turn) can only be driven with forces that
        // the set cancels, a thousand times what the row alone would need
        // and more: it is held, as the rows that the equality rows hold
        // are. (Among contacts alone such a row is the fourth corner of a
        // face, which the contacts' softness serves.)
        const float own = matrix_[static_cast<std::size_t>(d) * n + d];
        if (exact && !(residualStep_[d] > kHeldShare * own) && own > 0.0f && !savedClamped_.empty() &&
            MeetsEqualityRows(d)) {
            RestoreSavedDrive();
            held_[d] = 1;
            return true;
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
            RestoreSavedDrive();
            givenUp_[d] = 1;
            return true;
        }
        if (j != d && Remove(clampedRows_, j)) {
            freeRows_.push_back(j);
            FactorRemove(j);
            ++releases_;
        } else if (j != d && Remove(freeRows_, j)) {
            clampedRows_.push_back(j);
            FactorAppend(j);
        } else {
            clampedRows_.push_back(d);
            FactorAppend(d);
            return true;
        }
    }
}

bool j4ConstraintSolver::Responds(int i) const
{
    const int n = size_;
    const float diagonal = matrix_[static_cast<std::size_t>(i) * n + i];
    return diagonal > 0.0f && diagonal > j4LinearSolver::kRelativeTolerance * largestDiagonal_ &&
           std::isfinite(diagonal);
}

bool j4ConstraintSolver::Settled() const
{
    const int n = size_;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(forces_[i]) || !std::isfinite(residual_[i])) {
            return false;
        }
        if (!equality_[i] && !held_[i] && Responds(i) &&
            residual_[i] < -kSettledTolerance * (1.0f + std::fabs(rhs_[i]))) {
            return false;
        }
    }
    return true;
}

void j4ConstraintSolver::Relax()
{
    const int n = size_;
    FindNonZeros();
    for (int i = 0; i < n; ++i) {
        if (!Responds(i) || held_[i] || !std::isfinite(forces_[i]) || (!equality_[i] && forces_[i] < 0.0f)) {
            forces_[i] = 0.0f;
        }
    }
    // A sweep that changes no force beyond float rounding (of the largest
    // force) leaves every later one nothing to change either: the sweeps
    // end there. Rounding alone keeps a dependent set changing in its last
    // bits for every sweep allowed.
    bool changed = true;
    for (int sweep = 0; sweep < kRelaxSweeps && changed; ++sweep) {
        changed = false;
        float largest = 0.0f;
        for (int i = 0; i < n; ++i) {
            largest = std::max(largest, std::fabs(forces_[i]));
        }
        const float unchanged = kRelaxRounding * largest;
        for (int i = 0; i < n; ++i) {
            const float* row = matrix_ + static_cast<std::size_t>(i) * n;
            const float diagonal = row[i];
            if (!Responds(i) || held_[i]) {
                continue;  // a row that barely answers a force gets none
            }
            float a = -rhs_[i];
            for (int e = rowStart_[i]; e < rowStart_[i + 1]; ++e) {
                a += nonZeroValues_[e] * forces_[nonZeroColumns_[e]];
            }
            float f = forces_[i] - a / diagonal;
            if (!equality_[i]) {
                f = std::max(f, 0.0f);  // contacts only push
            }
            if (std::fabs(f) < kNoLimit && f != forces_[i]) {  // no force beyond any sense
                changed = changed || std::fabs(f - forces_[i]) > unchanged;
                forces_[i] = f;
            }
        }
    }
    ComputeResiduals();
}
