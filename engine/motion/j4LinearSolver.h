#pragma once
// j4LinearSolver: solves the small symmetric systems of the constraint-force
// solver. A Cholesky factorisation serves the well-conditioned case; a
// matrix that is not safely positive definite is solved through its
// pseudo-inverse from a singular value decomposition, which gives dependent
// rows (four corners of a box on a plane, two identical contacts) the
// least-norm forces instead of huge opposing ones. Work storage grows to the
// largest system asked for.
#include <vector>

class j4LinearSolver {
public:
    // A pivot not above this share of the largest diagonal entry fails the
    // factorisation; singular values below this share of the largest are
    // dropped from the pseudo-inverse. Relative, so that heavy and light
    // bodies are treated alike.
    static constexpr float kRelativeTolerance = 1e-4f;
    static constexpr int kMaxSweeps = 30;

    // Solves the k x k system matrix * x = b in place (x holds b on entry);
    // matrix is row-major with k floats a row. True when the Cholesky
    // factorisation served; false when the pseudo-inverse did, or when the
    // matrix held a value that is not a finite number (x is then zero).
    // A singular value decomposition kept for further right-hand sides of
    // the same matrix (K is 0 when none is kept).
    struct Decomposition {
        int K = 0;
        std::vector<float> U, V, W;
    };

    // Solves the k x k system matrix * x = b in place (x holds b on entry);
    // matrix is row-major with k floats a row. True when the Cholesky
    // factorisation served; false when the pseudo-inverse did (its
    // decomposition then goes into kept, when given), or when the matrix
    // held a value that is not a finite number (x is then zero).
    bool Solve(const float* matrix, float* x, int k, Decomposition* kept = nullptr);
    // Solves through a kept decomposition: x = its pseudo-inverse times x.
    void Solve(const Decomposition& kept, float* x);

    int Capacity() const { return capacity_; }

private:
    bool Cholesky(float* x, int k);
    void PseudoInverse(const float* matrix, float* x, int k);

    void Reserve(int k);

    int capacity_ = 0;
    std::vector<float> work_;      // k x k: the factor, or U of the decomposition (column by column)
    std::vector<float> v_;         // k x k: V, column by column
    std::vector<float> diagonal_;  // the Cholesky diagonal, or the singular values
    std::vector<float> temp_;
    std::vector<double> norms_;  // squared column lengths during the decomposition
};
