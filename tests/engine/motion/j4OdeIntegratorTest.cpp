/*
 * Drives the integrator with small systems whose solutions or failures are known, and checks both
 * the numbers it returns and the way it picks its steps. A FunctionSystem wraps a lambda and logs
 * each evaluation, so step control can be read from the log without looking inside the integrator.
 * Resize comes before any integration. Integrate then moves the caller's array forward in place on
 * success and leaves it as it was on failure, while the step guess carries over from one call to
 * the next.
 */
#include "engine/motion/j4OdeIntegrator.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/DebugCapture.h"

namespace {

// A system given by a function, recording every evaluation.
class FunctionSystem : public j4OdeSystem {
public:
    using Function = std::function<void(float t, const float* y, float* dydt)>;
    explicit FunctionSystem(Function f) : f_(std::move(f)) {}

    // Logs the address of the state and does not copy its values. The integrator reuses its
    // buffers, so a logged pointer tells which buffer was evaluated but must not be read
    // afterwards.
    void Derivative(float t, const float* y, float* dydt) override
    {
        calls.push_back({t, y});
        f_(t, y, dydt);
    }

    struct Call {
        float t;
        const float* state;
    };
    std::vector<Call> calls;

private:
    Function f_;
};

TEST(j4OdeIntegrator, MatchesExactSolutionsOverASweepOfAccuracies)
{
    constexpr float kLambda = -1.5f;
    FunctionSystem decay([](float, const float* y, float* d) { d[0] = kLambda * y[0]; });
    FunctionSystem oscillator([](float, const float* y, float* d) {
        // Started from (1, 0), the exact solution is (cos t, -sin t), and a full turn leads back
        // to the start.
        d[0] = y[1];
        d[1] = -y[0];
    });
    for (const float eps : {1e-2f, 1e-3f, 1e-4f}) {
        SCOPED_TRACE(eps);
        j4OdeIntegrator a(decay);
        a.Resize(1, 0.33f);
        float y = 2.0f;
        // In slices, the way the world calls it.
        for (int i = 0; i < 60; ++i) {
            // Sixty slices of 1/60 end at t = 1, where the exact value is 2 * exp(-1.5), about
            // 0.446. Each start time is worked out from i, so rounding does not add up over the
            // slices.
            ASSERT_TRUE(a.Integrate(&y, i / 60.0f, 1.0f / 60.0f, eps));
        }
        EXPECT_NEAR(y, 2.0f * std::exp(kLambda), 4.0f * eps * y);

        j4OdeIntegrator b(oscillator);
        b.Resize(2, 0.33f);
        float s[2] = {1.0f, 0.0f};
        const float end = 2.0f * 3.14159265f;
        ASSERT_TRUE(b.Integrate(s, 0.0f, end, eps));
        EXPECT_NEAR(s[0], std::cos(end), 10.0f * eps);
        EXPECT_NEAR(s[1], -std::sin(end), 10.0f * eps);
    }
}

TEST(j4OdeIntegrator, NoVariablesTakeOneStepOfSixEvaluations)
{
    FunctionSystem none([](float, const float*, float*) {});
    j4OdeIntegrator integrator(none);
    integrator.Resize(0, 0.33f);
    // With no variables there is no error to measure, so the first trial is accepted: one
    // evaluation of the current state and five for the trial. A null state is allowed here.
    EXPECT_TRUE(integrator.Integrate(nullptr, 2.0f, 1.0f / 60.0f, 0.01f));
    ASSERT_EQ(none.calls.size(), 6u);
    // Shortened to end at the interval's end.
    EXPECT_FLOAT_EQ(none.calls[4].t, 2.0f + 1.0f / 60.0f);
    EXPECT_NEAR(integrator.StepGuess(), 1.0f / 60.0f, 1e-6f);
}

TEST(j4OdeIntegrator, ErrorEstimateIsOfFifthOrder)
{
    FunctionSystem f([](float t, const float* y, float* d) { d[0] = std::cos(t) * y[0] + t; });
    j4OdeIntegrator integrator(f);
    integrator.Resize(1, 0.33f);
    const float y0 = 1.0f;
    // Both trials start from the same y0, which is not moved. Halving the step from 0.4 to 0.2
    // should divide a fifth-order error by 2^5 = 32; the wide margin leaves room for higher-order
    // terms and float rounding.
    integrator.TrialStep(&y0, 0.1f, 0.4f);
    const float coarse = std::fabs(integrator.ErrorEstimate()[0]);
    integrator.TrialStep(&y0, 0.1f, 0.2f);
    const float fine = std::fabs(integrator.ErrorEstimate()[0]);
    ASSERT_GT(fine, 0.0f);
    EXPECT_NEAR(coarse / fine, 32.0f, 8.0f);
}

TEST(j4OdeIntegrator, AJumpingDerivativeShrinksEachRejectionAtMostTenfold)
{
    // The slope is 1 up to t = 0.5, drops to 0 just past it and then climbs steeply, reaching 100
    // at 0.6. A step across that point has a large error and must be rejected.
    FunctionSystem jump([](float t, const float*, float* d) { d[0] = t > 0.5f ? 1000.0f * (t - 0.5f) : 1.0f; });
    j4OdeIntegrator integrator(jump);
    integrator.Resize(1, 0.33f);
    float y = 0.0f;
    ASSERT_TRUE(integrator.Integrate(&y, 0.0f, 1.0f, 1e-4f));
    // A step begins with an evaluation of the current state; each Cash-Karp
    // trial follows with five on the trial state, the fourth at x + h.
    const float* current = jump.calls[0].state;
    float x = 0.0f;
    float previous = 0.0f;
    int rejections = 0;
    // The loop has no increment of its own: it moves on by one for the start of a step and by five
    // for a trial.
    for (std::size_t i = 0; i < jump.calls.size();) {
        if (jump.calls[i].state == current) {
            x = jump.calls[i].t;
            // Zero marks that no trial has been made in this step yet, so the first one is not
            // taken for a rejection.
            previous = 0.0f;
            ++i;
            continue;
        }
        ASSERT_LE(i + 5, jump.calls.size());
        const float h = jump.calls[i + 3].t - x;
        if (previous > 0.0f) {
            ++rejections;
            EXPECT_LT(h, previous);
            // The factor 0.999 allows for rounding, since h is recovered as the difference of two
            // logged times.
            EXPECT_GE(h, 0.1f * previous * 0.999f);
        }
        previous = h;
        i += 5;
    }
    // Without at least one rejection the checks in the loop would never have run.
    EXPECT_GT(rejections, 0);
}

TEST(j4OdeIntegrator, FailuresLeaveTheStateAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FunctionSystem broken([nan](float, const float*, float* d) { d[0] = nan; });
    j4OdeIntegrator integrator(broken);
    integrator.Resize(1, 0.33f);
    integrator.SetTrace(true);
    testkit::DebugCapture debug;
    float y = 3.0f;
    EXPECT_FALSE(integrator.Integrate(&y, 0.0f, 0.1f, 0.01f));
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(broken.calls.size(), 6u);  // at once: no retries
    EXPECT_TRUE(debug.Contains("Giving up on integration"));

    // A refused interval.
    FunctionSystem line([](float, const float*, float* d) { d[0] = 1.0f; });
    j4OdeIntegrator fine(line);
    fine.Resize(1, 0.33f);
    // NaN fails every ordered comparison, so it needs a case beside the negative and the infinite
    // interval. All three must be refused before the system is evaluated.
    for (const float h : {-0.1f, nan, std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(fine.Integrate(&y, 0.0f, h, 0.01f));
        EXPECT_EQ(y, 3.0f);
    }
    EXPECT_TRUE(line.calls.empty());
}

TEST(j4OdeIntegrator, ShortIntervalsEndAtTheirEnd)
{
    FunctionSystem line([](float, const float*, float* d) { d[0] = 1.0f; });
    j4OdeIntegrator integrator(line);
    integrator.Resize(1, 2e-7f);
    float y = 0.0f;
    ASSERT_TRUE(integrator.Integrate(&y, 0.0f, 0.001f, 0.01f));
    EXPECT_NEAR(y, 0.001f, 1e-8f);

    // An empty interval is done at once and keeps the guess for the next.
    integrator.SetStepGuess(0.25f);
    EXPECT_TRUE(integrator.Integrate(&y, 1.0f, 0.0f, 0.01f));
    EXPECT_EQ(integrator.StepGuess(), 0.25f);
    EXPECT_TRUE(integrator.Integrate(&y, 1.0f, 0.5f, 0.01f));
    EXPECT_NEAR(y, 0.501f, 1e-6f);

    // A guess not above the smallest step starts over with the interval.
    integrator.SetStepGuess(0.0f);
    y = 0.0f;
    EXPECT_TRUE(integrator.Integrate(&y, 0.0f, 0.1f, 0.01f));
    EXPECT_NEAR(y, 0.1f, 1e-6f);
}

TEST(j4OdeIntegrator, ABudgetOfEvaluationsEndsAStiffIntegrationEarly)
{
    // Stiff decay: thousands of evaluations without a budget.
    FunctionSystem stiff([](float, const float* y, float* d) { d[0] = -1e5f * y[0]; });
    j4OdeIntegrator integrator(stiff);
    integrator.Resize(1, 0.33f);
    // A step costs one evaluation plus five per trial, so the count may stop up to six short of
    // the limit, which gives the lower bound of 54.
    integrator.SetDerivativeBudget(60);
    for (int run = 0; run < 2; ++run) {  // the budget is per interval
        stiff.calls.clear();
        float y = 1.0f;
        EXPECT_FALSE(integrator.Integrate(&y, 0.0f, 1.0f, 0.01f));
        EXPECT_EQ(y, 1.0f);
        EXPECT_LE(stiff.calls.size(), 60u);
        EXPECT_GE(stiff.calls.size(), 54u);
    }
    // A smooth interval within the budget completes.
    FunctionSystem line([](float, const float*, float* d) { d[0] = 2.0f; });
    j4OdeIntegrator fine(line);
    fine.Resize(1, 0.33f);
    // The slope is constant, so the error is nil and a few evaluations are enough; y ends at 2 *
    // 0.25 = 0.5.
    fine.SetDerivativeBudget(12);
    float y = 0.0f;
    EXPECT_TRUE(fine.Integrate(&y, 0.0f, 0.25f, 0.01f));
    EXPECT_FLOAT_EQ(y, 0.5f);
}

}  // namespace
