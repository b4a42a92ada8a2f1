/*
 * Carries a state vector across a time interval in steps whose size follows the estimated error.
 * Integrate checks its input and hands over to OdeInt, which takes the slope at the current point
 * and asks QualityStep for one accepted step at a time; QualityStep repeats CashKarp with smaller
 * steps until the error fits. The stages share the work vectors: slope_ must hold the derivative
 * at current_ before CashKarp runs. The caller's array is written only once the interval is
 * complete.
 */
#include "engine/motion/j4OdeIntegrator.h"

#include <algorithm>
#include <cmath>

#include "platform/debug.h"

namespace {

// Cash-Karp coefficients: stage nodes, stage weights, the fifth-order
// solution and its difference to the embedded fourth-order one.
constexpr float kA2 = 0.2f, kA3 = 0.3f, kA4 = 0.6f, kA5 = 1.0f, kA6 = 0.875f;
// Each row of stage weights adds up to its stage node, for example 0.3 - 0.9 + 1.2 = 0.6 = kA4; a
// changed weight that breaks this spoils the order of the method.
constexpr float kB21 = 0.2f;
constexpr float kB31 = 3.0f / 40.0f, kB32 = 9.0f / 40.0f;
constexpr float kB41 = 0.3f, kB42 = -0.9f, kB43 = 1.2f;
constexpr float kB51 = -11.0f / 54.0f, kB52 = 2.5f, kB53 = -70.0f / 27.0f, kB54 = 35.0f / 27.0f;
constexpr float kB61 = 1631.0f / 55296.0f, kB62 = 175.0f / 512.0f, kB63 = 575.0f / 13824.0f,
                kB64 = 44275.0f / 110592.0f, kB65 = 253.0f / 4096.0f;
constexpr float kC1 = 37.0f / 378.0f, kC3 = 250.0f / 621.0f, kC4 = 125.0f / 594.0f, kC6 = 512.0f / 1771.0f;
// These differences add up to zero, as both solutions have weights adding up to one, so a constant
// derivative gives no error beyond rounding.
constexpr float kDC1 = kC1 - 2825.0f / 27648.0f, kDC3 = kC3 - 18575.0f / 48384.0f, kDC4 = kC4 - 13525.0f / 55296.0f,
                kDC5 = -277.0f / 14336.0f, kDC6 = kC6 - 0.25f;

// Step control.
constexpr float kSafety = 0.9f;
constexpr float kGrow = -0.2f;
constexpr float kShrink = -0.25f;
constexpr float kErrorCondition = 1.89e-4f;  // (5 / 0.9)^(1 / -0.2): below it a step grows fivefold
// An interval counts as done when at most this share of it is left.
constexpr float kDoneShare = 1e-5f;

}  // namespace

void j4OdeIntegrator::Resize(int n, float stepGuess)
{
    stepGuess_ = stepGuess;
    SetCount(n);
}

// The vectors never shrink: a smaller count uses only their front part, so loops must run to
// count_ and not to the vector size. Growing clears them and may move them, which ends the life of
// pointers taken from TrialState or ErrorEstimate.
void j4OdeIntegrator::SetCount(int n)
{
    count_ = std::max(n, 0);
    if (count_ > capacity_) {
        // 1-based in the method's formulas; the vectors are 0-based.
        for (std::vector<float>* v : {&error_, &trial_, &stage2_, &stage3_, &stage4_, &stage5_, &stage6_, &scale_,
                                      &current_, &slope_}) {
            v->assign(static_cast<std::size_t>(count_), 0.0f);
        }
        capacity_ = count_;
    }
}

bool j4OdeIntegrator::Integrate(float* y, float t, float h, float eps)
{
    // The negated comparisons also refuse NaN, which a plain h < 0 or eps <= 0 would let through.
    if (!(h >= 0.0f) || !std::isfinite(h) || !std::isfinite(t) || !(eps > 0.0f) || (count_ > 0 && !y)) {
        plat::DebugPrintf("j4OdeIntegrator: refused interval %g from %g with accuracy %g\n", h, t, eps);
        return false;
    }
    // An empty interval is done as it stands; the step guess is kept for the
    // next one.
    const float end = t + h;
    // This also catches an h too small to change t in float: at t = 1000, h = 0.00001 is lost in
    // rounding, and the call succeeds with y unchanged.
    if (end == t) {
        return true;
    }
    left_ = budget_;
    return OdeInt(y, t, end, eps);
}

// Leaves the step guess and the derivative budget alone, but overwrites current_ and slope_.
void j4OdeIntegrator::TrialStep(const float* y, float t, float h)
{
    std::copy(y, y + count_, current_.begin());
    owner_.Derivative(t, current_.data(), slope_.data());
    CashKarp(t, h);
}

bool j4OdeIntegrator::OdeInt(float* ystart, float t1, float t2, float eps)
{
    const int n = count_;
    std::copy(ystart, ystart + n, current_.begin());
    float x = t1;
    // A guess too small to make progress (or none) starts over with the
    // whole interval.
    if (!(stepGuess_ > kMinStep) || !std::isfinite(stepGuess_)) {
        stepGuess_ = t2 - t1;
    }
    const float span = t2 - t1;
    for (int step = 0; step < kMaxSteps; ++step) {
        if (!Spend()) {
            if (trace_) {
                plat::DebugOutput("Derivative budget spent in odeint\n");
            }
            return false;
        }
        owner_.Derivative(x, current_.data(), slope_.data());
        for (int i = 0; i < n; ++i) {
            const float magnitude = std::fabs(current_[i]);
            // Error is measured relative to the size of each variable. With eps 0.001 a value of 2
            // may be off by about 0.002 a step; a value near 0 uses the fixed scale 0.001 instead,
            // which avoids dividing by almost nothing.
            scale_[i] = magnitude >= 1e-5f ? magnitude + 1e-10f : 0.001f;
        }
        // The product is positive when the step would end outside the interval. From 0 to 1 with x
        // = 0.8 and a guess of 0.5 it is 0.3 * 1.3, so the step is cut to 0.2.
        if ((x + stepGuess_ - t2) * (x + stepGuess_ - t1) > 0.0f) {
            stepGuess_ = t2 - x;
        }
        // QualityStep shrinks this copy; stepGuess_ keeps the size offered until hnext replaces
        // it. After the last step it is not replaced, so the next call starts from the size
        // offered here.
        float tried = stepGuess_;
        float hnext = 0.0f;
        if (!QualityStep(x, tried, eps, hnext)) {
            if (trace_) {
                plat::DebugOutput("Giving up on integration!  Rewind and start over!\n");
            }
            return false;
        }
        if ((x - t2) * span >= -kDoneShare * span * span) {
            std::copy(current_.begin(), current_.begin() + n, ystart);
            return true;
        }
        if (std::fabs(hnext) <= kMinStep) {
            if (trace_) {
                plat::DebugOutput("Step size too small in odeint!\n");
                plat::DebugOutput("Giving up on integration!  Rewind and start over!\n");
            }
            return false;
        }
        stepGuess_ = hnext;
    }
    if (trace_) {
        plat::DebugOutput("Too many steps in routine odeint\n");
        plat::DebugOutput("Giving up on integration. Rewind and start over!\n");
    }
    return false;
}

// Retries reuse slope_, since x and current_ stay put until a step is accepted. A first try thus
// costs six evaluations with the driver's one, and each retry five more.
bool j4OdeIntegrator::QualityStep(float& x, float& h, float eps, float& hnext)
{
    const int n = count_;
    float errmax = 0.0f;
    for (;;) {
        // Too small to move x: said, and the shrinking goes on (every
        // rejection shrinks h, so it reaches 0 at worst, where the error is
        // 0 and the driver's step limit ends the call).
        if (x + h == x && trace_) {
            plat::DebugOutput("stepsize underflow in rkqs\n");
        }
        // The five further evaluations of a trial step.
        for (int k = 0; k < 5; ++k) {
            if (!Spend()) {
                if (trace_) {
                    plat::DebugOutput("Derivative budget spent in rkqs\n");
                }
                return false;
            }
        }
        CashKarp(x, h);
        errmax = 0.0f;
        bool finite = true;
        for (int i = 0; i < n; ++i) {
            const float e = std::fabs(error_[i] / scale_[i]);
            // A number that is not finite fails the step at once: no step
            // size makes it better.
            if (!(e <= 3.0e38f) || !std::isfinite(trial_[i])) {
                finite = false;
                break;
            }
            errmax = std::max(errmax, e);
        }
        // From here 1 means exactly the allowed error, so a smaller eps rejects more steps.
        errmax /= eps;
        if (!finite || !std::isfinite(errmax)) {
            if (trace_) {
                plat::DebugOutput("Derivative not finite in rkqs\n");
            }
            return false;
        }
        if (errmax <= 1.0f) {
            break;
        }
        const float shrunk = kSafety * h * std::pow(errmax, kShrink);
        // An error 16 times too large gives 0.9 * 16^-0.25 = 0.45 of the step. The lower bound of
        // a tenth keeps one very bad estimate from collapsing the step.
        h = std::max(shrunk, 0.1f * h);
    }
    // Growth is capped at fivefold, which also keeps pow away from an error of 0. An accepted step
    // can still suggest a smaller one: errmax = 1 gives 0.9 h.
    hnext = errmax > kErrorCondition ? kSafety * h * std::pow(errmax, kGrow) : 5.0f * h;
    x += h;
    std::copy(trial_.begin(), trial_.begin() + n, current_.begin());
    return true;
}

bool j4OdeIntegrator::Spend()
{
    // A budget of 0 or less means no limit, and left_ is then not touched.
    if (budget_ <= 0) {
        return true;
    }
    if (left_ <= 0) {
        return false;
    }
    --left_;
    return true;
}

// trial_ is the input of each further stage before it receives the result, so a state pointer
// passed to Derivative holds its values only during that call.
void j4OdeIntegrator::CashKarp(float x, float h)
{
    const int n = count_;
    const float* y = current_.data();
    const float* k1 = slope_.data();
    float* t = trial_.data();
    for (int i = 0; i < n; ++i) {
        t[i] = y[i] + kB21 * h * k1[i];
    }
    owner_.Derivative(x + kA2 * h, t, stage2_.data());
    const float* k2 = stage2_.data();
    for (int i = 0; i < n; ++i) {
        t[i] = y[i] + h * (kB31 * k1[i] + kB32 * k2[i]);
    }
    owner_.Derivative(x + kA3 * h, t, stage3_.data());
    const float* k3 = stage3_.data();
    for (int i = 0; i < n; ++i) {
        t[i] = y[i] + h * (kB41 * k1[i] + kB42 * k2[i] + kB43 * k3[i]);
    }
    owner_.Derivative(x + kA4 * h, t, stage4_.data());
    const float* k4 = stage4_.data();
    for (int i = 0; i < n; ++i) {
        t[i] = y[i] + h * (kB51 * k1[i] + kB52 * k2[i] + kB53 * k3[i] + kB54 * k4[i]);
    }
    owner_.Derivative(x + kA5 * h, t, stage5_.data());
    const float* k5 = stage5_.data();
    for (int i = 0; i < n; ++i) {
        t[i] = y[i] + h * (kB61 * k1[i] + kB62 * k2[i] + kB63 * k3[i] + kB64 * k4[i] + kB65 * k5[i]);
    }
    owner_.Derivative(x + kA6 * h, t, stage6_.data());
    const float* k6 = stage6_.data();
    for (int i = 0; i < n; ++i) {
        // The second and fifth stages have weight zero in the solution; the fifth still counts in
        // the error, which needs no further evaluation.
        t[i] = y[i] + h * (kC1 * k1[i] + kC3 * k3[i] + kC4 * k4[i] + kC6 * k6[i]);
        error_[i] = h * (kDC1 * k1[i] + kDC3 * k3[i] + kDC4 * k4[i] + kDC5 * k5[i] + kDC6 * k6[i]);
    }
}
