#pragma once
// j4OdeIntegrator: advances a state vector over one interval with adaptive
// fifth-order Runge-Kutta steps (Cash-Karp embedded pairs under a
// quality-controlled step rule). The rigid-body world integrates its packed
// body states with it; any system that can give the derivative of its state
// can be integrated.
//
// The step size is kept from one call to the next, so a smoothly moving
// system crosses each interval in one or a few steps. All arithmetic is in
// 32-bit floats.
#include <vector>

// The source of derivatives: dy/dt at time t for count variables.
class j4OdeSystem {
public:
    virtual void Derivative(float t, const float* state, float* derivative) = 0;

protected:
    ~j4OdeSystem() = default;
};

class j4OdeIntegrator {
public:
    static constexpr int kMaxSteps = 1000;
    static constexpr float kMinStep = 1e-7f;

    explicit j4OdeIntegrator(j4OdeSystem& owner) : owner_(owner) {}

    // Sets the step guess and makes room for n variables.
    void Resize(int n, float stepGuess);
    // Variables of the next calls (grows the work vectors when needed).
    void SetCount(int n);
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    float StepGuess() const { return stepGuess_; }
    void SetStepGuess(float h) { stepGuess_ = h; }

    // Debugger lines of the run are written only while tracing.
    void SetTrace(bool on) { trace_ = on; }
    // Derivative evaluations one Integrate may spend before it gives up
    // (0, the default: only the step limit bounds it).
    void SetDerivativeBudget(int calls) { budget_ = calls; }

    // Advances y (Count() values) from t over the interval h >= 0 to accuracy
    // eps. True when the interval was completed; y then holds the state at
    // its end. On false y is unchanged: too many steps, a step too small to
    // count, a derivative or error that is not a finite number, or an
    // interval that is negative or not a number, or a spent budget.
    bool Integrate(float* y, float t, float h, float eps);

    // One Cash-Karp step of size h from (t, y) without acceptance: fills
    // TrialState() and ErrorEstimate(). For checking the method's order.
    void TrialStep(const float* y, float t, float h);
    const float* TrialState() const { return trial_.data(); }
    const float* ErrorEstimate() const { return error_.data(); }

private:
    bool OdeInt(float* ystart, float t1, float t2, float eps);
    // Advances x by an accepted step; false when the step cannot be made.
    bool QualityStep(float& x, float& h, float eps, float& hnext);
    void CashKarp(float x, float h);

    j4OdeSystem& owner_;
    int capacity_ = 0;
    int count_ = 0;
    float stepGuess_ = 0.0f;
    // Spends one derivative evaluation; false once the budget is spent.
    bool Spend();

    bool trace_ = false;
    int budget_ = 0;
    int left_ = 0;
    std::vector<float> error_, trial_, stage2_, stage3_, stage4_, stage5_, stage6_, scale_, current_, slope_;
};
