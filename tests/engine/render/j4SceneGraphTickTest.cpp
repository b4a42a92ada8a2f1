// The scene clock: Tick reads the frame timer of a fake clock and evaluates
// the scene in bounded steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/j4SceneGraph.h"
#include "testkit/FakeClock.h"
#include "testkit/GraphFixture.h"

namespace {

using testkit::Ref;

// A node that records the times it is evaluated at.
class Counter : public j4Base {
public:
    void SetTime(float t) override
    {
        times.push_back(t);
        j4Base::SetTime(t);
    }
    std::vector<float> times;
};

class SceneClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene's frame timer starts on the fake clock (a member, so
        // installed already).
        scene = Ref<j4SceneGraph>(new j4SceneGraph);
        scene->BindAttributeTable();
        counter = Ref<Counter>(new Counter);
        scene->AddNode(counter.get());
        scene->RebuildLists();
        scene->MaxTimeStep = 0.02f;
        // Whatever earlier scenes left on the program-wide clock is taken
        // as the start, not evaluated.
        scene->Frozen = true;
        scene->Tick();
        scene->Frozen = false;
        start = j4SceneGraph::SceneClock();
    }

    // Advances the clock by ms, ticks, and returns the evaluations made.
    std::vector<float> Frame(std::uint32_t ms)
    {
        counter->times.clear();
        clock.Advance(ms);
        scene->Tick();
        return counter->times;
    }

    testkit::FakeClock clock;
    Ref<j4SceneGraph> scene;
    Ref<Counter> counter;
    double start = 0.0;
};

TEST_F(SceneClock, FramesAreEvaluatedInBoundedStepsThatKeepToTheClock)
{
    const struct {
        std::uint32_t ms;
        std::size_t evaluations;
        float graphTime;  // after the frame
    } frames[] = {
        {50, 3, 0.06f},   // 0.02 steps; the last overshoots by 0.01
        {25, 1, 0.075f},  // the overshoot is paid back: back on the clock
        {45, 3, 0.135f},  // overshoots by 0.015
        {5, 1, 0.135f},   // shorter than the overshoot: the time holds
        {35, 2, 0.175f},  // 0.16 on the clock, 0.015 ahead
        {1000, 8, 0.335f},  // a long frame: eight steps, the rest carried
        {0, 8, 0.495f},
    };
    double clockTime = 0.0;
    for (const auto& f : frames) {
        const std::vector<float> times = Frame(f.ms);
        clockTime += f.ms / 1000.0;
        EXPECT_NEAR(j4SceneGraph::SceneClock() - start, clockTime, 1e-6) << f.ms;
        ASSERT_EQ(times.size(), f.evaluations) << f.ms;
        EXPECT_NEAR(times.back(), f.graphTime, 1e-5f) << f.ms;
        EXPECT_NEAR(scene->CurrentTime, f.graphTime, 1e-5f) << f.ms;
    }
    // Every step of a frame is one maximum step.
    const std::vector<float> times = Frame(50);
    ASSERT_EQ(times.size(), 8u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_NEAR(times[i] - times[i - 1], 0.02f, 1e-5f);
    }
}

TEST_F(SceneClock, APausedSceneCatchesUpAndAFrozenOneSkips)
{
    scene->Paused = true;
    EXPECT_TRUE(Frame(90).empty());
    EXPECT_EQ(scene->CurrentTime, 0.0f);
    EXPECT_NEAR(j4SceneGraph::SceneClock() - start, 0.09, 1e-6);  // the clock runs on
    scene->Paused = false;
    // The paused time is evaluated when the scene goes on.
    std::vector<float> times = Frame(0);
    EXPECT_EQ(times.size(), 5u);
    EXPECT_NEAR(scene->CurrentTime, 0.10f, 1e-5f);

    scene->Frozen = true;
    EXPECT_TRUE(Frame(200).empty());
    scene->Frozen = false;
    // The frozen time is skipped; the earlier overshoot (0.01) is paid.
    times = Frame(15);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.105f, 1e-5f);
}

}  // namespace
