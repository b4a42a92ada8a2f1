#pragma once
// j4ConstraintSolver: finds the row forces f of the rigid-body world's
// constraint list from the measured matrix A (how each row reacts to a unit
// force of every row) and r = -b (the rows without constraint forces), so
// that a = A f + b is zero on equality rows and, on inequality rows (which
// may only push), f >= 0, a >= 0 and f a = 0. The inequality rows are
// settled by pivoting: each violated row is driven to zero in turn, moving
// rows between the clamped set (a = 0) and the free set (f = 0) on the way.
//
// Row numbers are the list's (0-based here); the rows are scanned and
// pivoted in list order, with strict comparisons, so equal candidates keep
// the earlier row.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/motion/j4LinearSolver.h"

class j4RBConstraintForce;

class j4ConstraintSolver {
public:
    // Residuals down to this much below zero are taken as zero.
    static constexpr float kResidualTolerance = 1e-5f;
    // Pivoting drives allowed per row of the problem. A solve that would
    // drive a row from a clamped set it drove it from before is going round
    // in circles and stops as at the cap, from its kRevisits + 1-th time.
    static constexpr int kDrivesPerRow = 10;
    static constexpr int kRevisits = 2;
    // Relaxation sweeps that settle the forces when the drives run out.
    static constexpr int kRelaxSweeps = 100;
    // A sweep whose changes stay within this share of the largest force
    // has settled.
    static constexpr float kRelaxRounding = 1e-6f;
    // A contact row accelerating into its contact by more than this share
    // of its free acceleration is not settled.
    static constexpr float kSettledTolerance = 1e-3f;
    // An inequality row of which the equality rows leave no more than this
    // share of its diagonal free is held by them and gets no force.
    static constexpr float kHeldShare = 1e-3f;

    // Rows of the next problem; the storage only grows.
    void SetSize(int n);
    int Size() const { return size_; }
    int Capacity() const { return capacity_; }

    // Solves the problem of Size() rows: matrix is n x n, row-major, rhs is
    // -b; the equality rows are those whose element answers IsEquality.
    void Solve(const float* matrix, const float* rhs, std::span<j4RBConstraintForce* const> list);
    // The same with the equality rows given (0-based, ascending).
    void Solve(const float* matrix, const float* rhs, std::span<const int> equalityRows);

    // The solution f and the residuals a = A f + b of the last solve.
    std::span<const float> Forces() const { return {forces_.data(), static_cast<std::size_t>(size_)}; }
    std::span<const float> Residuals() const;
    // Drives the last solve took; whether it stopped at the cap.
    int Drives() const { return drives_; }
    bool HitCap() const { return hitCap_; }
    // Rows that left the clamped set during the last solve.
    int Releases() const { return releases_; }

    // On (the default): the sub-system's factor is updated as rows join and
    // leave it. Off: it is packed and solved afresh for every drive, as a
    // reference for the updates.
    void SetFactorUpdates(bool on) { factorUpdates_ = on; }

private:
    void Run();
    // The pivoting from the equality rows' solve until no row is violated.
    void Settle();
    // Solves with the clamped set the last solve of this size ended with;
    // true when that gives the solution (the state is left as it was
    // otherwise).
    bool SettleOnLastSet();
    // Leaves the equality rows that depend on earlier ones out of the
    // sub-systems (with the factor of the others), and notes how they
    // depend on them.
    void FindDependentEqualities();
    // Gives the dependent rows the share of the force that the
    // pseudo-inverse would: the least forces with the same A f.
    void ShareDependentForces();
    // Marks the inequality rows that the independent equality rows hold
    // entirely (their factor must be the current one).
    void FindHeldRows();
    // Whether a row shares a body with an equality row of the sub-systems.
    bool MeetsEqualityRows(int row) const;
    // The non-zero entries of each row of the matrix (a contact row meets
    // only the rows of its two bodies): the products run over these.
    void FindNonZeros();  // once a solve
    void SolveEqualities();
    // Marks the equality and clamped rows (returns their number), and packs
    // the sub-matrix of the marked rows.
    int MarkSubsystem();
    void PackSubsystem();
    // A pseudo-inverse kept for the sub-system of some rows, within one
    // solve.
    struct KeptPseudoInverse {
        std::vector<int> Rows;
        j4LinearSolver::Decomposition Decomposition;
    };
    static constexpr int kKeptPseudoInverses = 8;
    // The kept pseudo-inverse of the marked rows, if any.
    KeptPseudoInverse* FindKept();
    // False when the solve must stop (the drive cap).
    bool DriveToZero(int d);
    // Forces, residuals and sets back as they were before this drive.
    void RestoreSavedDrive();
    void FindDirection(int d);
    // Whether this solve has driven row d from the present clamped set
    // before (and notes it otherwise).
    bool Revisits(int d);
    void ComputeResiduals() const;
    // Projected Gauss-Seidel from the current forces: equality rows to zero,
    // inequality rows to a >= 0 with f >= 0.
    void Relax();
    // Every force a number, no inequality row clearly violated.
    bool Settled() const;
    // Whether row i answers a force of its own noticeably.
    bool Responds(int i) const;

    // The Cholesky factor L of the sub-matrix of the equality and clamped
    // rows, kept in the order the rows joined (set_) and updated as a row
    // joins (one new row of L) or leaves (Givens rotations), instead of
    // being packed and factored afresh for every drive. When a row makes
    // the sub-matrix not safely positive definite the factor is given up
    // and the packed solve (Cholesky, else the pseudo-inverse) serves until
    // a row leaves and a fresh factor succeeds.
    void FactorRebuild();
    void FactorAppend(int row);
    void FactorRemove(int row);
    // Computes row p of L from the rows before it; false on a pivot not
    // above share times the row's own diagonal entry (the pivot, L_pp
    // squared, goes to pivot when given).
    bool FactorRow(int p, float share = 0.0f, float* pivot = nullptr);
    // Whether every pivot is still above its floor: a small share of its
    // row's own diagonal entry.
    bool FactorSound() const;
    // Solves the sub-system in place: x holds the right-hand side of each
    // row of set_, in set_'s order.
    void FactorSolve(float* x) const;
    // The forward half, L y = x in place; returns |y|^2.
    float FactorForward(float* x) const;
    // x = A_SS^-1 b over the marked sub-system, b given by row (b[row] for
    // each row of the set), written back by row into out (others left).
    void SolveSubsystem(const float* b, float* out);
    float* FactorRowData(int i) { return factor_.data() + static_cast<std::size_t>(i) * factorStride_; }
    const float* FactorRowData(int i) const
    {
        return factor_.data() + static_cast<std::size_t>(i) * factorStride_;
    }

    int size_ = 0;
    int capacity_ = 0;
    const float* matrix_ = nullptr;
    const float* rhs_ = nullptr;
    j4LinearSolver linear_;
    std::vector<float> packedMatrix_;
    std::vector<float> packedVector_;
    mutable std::vector<float> residual_;
    mutable bool residualsStale_ = false;
    std::vector<float> forceStep_;
    std::vector<float> residualStep_;
    std::vector<float> forces_;
    std::vector<std::uint8_t> marked_;
    std::vector<std::uint8_t> equality_;
    std::vector<std::uint8_t> givenUp_;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint8_t> inSet_;  // scratch, all 0 between drives
    std::vector<int> equalityRows_;
    // The equality rows in the sub-systems, and those left out as dependent
    // with their coefficients c_e over the others (one row of dependence_
    // each).
    std::vector<int> independentRows_;
    std::vector<int> dependentRows_;
    std::vector<float> dependence_;
    std::vector<float> gram_, shares_;
    std::vector<int> clampedRows_;
    std::vector<int> lastClamped_;
    int lastSize_ = 0;
    std::vector<int> freeRows_;
    // The state at the start of a drive, restored when the drive gives up.
    std::vector<float> savedForces_, savedResidual_;
    std::vector<int> savedClamped_, savedFree_;
    int drives_ = 0;
    int releases_ = 0;
    bool hitCap_ = false;
    bool factorUpdates_ = true;
    // The non-zeros are found when a drive first needs them.
    bool nonZerosFound_ = false;
    std::vector<int> rowStart_;
    std::vector<int> nonZeroColumns_;
    std::vector<float> nonZeroValues_;
    std::vector<int> set_;
    // Row p of L is zero before column factorFirst_[p] (its envelope).
    std::vector<int> factorFirst_;
    std::vector<float> factor_;
    // 1 / L_pp: the factor's divisions become multiplications.
    std::vector<float> factorInverse_;
    std::vector<float> factorWork_;
    std::size_t factorStride_ = 0;
    bool factorOk_ = false;
    // The latest pseudo-inverses of this solve, replaced oldest first.
    std::vector<KeptPseudoInverse> kept_ = std::vector<KeptPseudoInverse>(kKeptPseudoInverses);
    int keptCount_ = 0;
    int keptNext_ = 0;
    // The (clamped set, driven row) states of this solve, hashed.
    std::vector<std::pair<std::uint64_t, int>> visited_;
    bool factorStale_ = true;
    // The largest diagonal entry of the whole matrix (for Responds).
    float largestDiagonal_ = 0.0f;
};
