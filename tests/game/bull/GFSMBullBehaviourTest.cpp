// The idle, the wander and the approach: the edges of what each state
// chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game/bull/GBullAI.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "tests/game/bull/BullScene.h"

namespace {

using bulltest::BullScene;
using bulltest::FightLog;
using bulltest::kPi;

// A complete bull at (x, z) heading yaw, its torero at (tx, tz), frame 0 run.
struct Ready {
    Ready(float x, float z, float yaw, float tx, float tz)
    {
        ok = s.Complete(x, z, yaw);
        s.Place(s.body, tx, tz);
        s.Refresh();
        s.bull->Frame();
        event().timeStep = 1.0f / 60.0f;
    }
    GBullEvent& event() { return *s.bull->Blackboard(); }
    GBullContext& context() { return s.bull->Context(); }
    void Send(std::uint32_t code)
    {
        event().SetCode(code);
        s.bull->Controller()->Notify(event());
        s.Refresh();
    }
    BullScene s;
    bool ok = false;
};

TEST(GFSMBullStanding, IdleChoiceTimeoutAndFixedMove)
{
    // A top-quality bull facing its target paws only on a roll of 0: over
    // many choices it picks the neutral idles.
    Ready r(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    ASSERT_TRUE(r.ok);
    r.s.bull->Stats()->quality = 1.0f;
    ChangeBullState(r.context(), r.context().standing.get());
    GFSMBullStanding& standing = *r.context().standing;
    std::set<int> chosen;
    for (int i = 0; i < 200; ++i) {
        standing.ChooseIdle(r.event(), false);
        chosen.insert(standing.ChosenClip());
    }
    EXPECT_TRUE(chosen.count(1) && chosen.count(2));
    EXPECT_LE(chosen.size(), 3u) << "a pawing clip at most on the rare zero roll";

    // A target outside the cone: a turn in place toward it, without end.
    r.s.Place(r.s.body, -8.0f, 0.0f);  // on the right
    r.s.Refresh();
    standing.ChooseIdle(r.event(), false);
    EXPECT_EQ(standing.ChosenClip(), 17);
    EXPECT_EQ(standing.Repetitions(), -1);
    // At an obstacle: a step, toward the centre when facing it, else back.
    for (auto [yaw, clip] : {std::pair{0.0f, 6}, std::pair{kPi, 12}}) {
        r.s.Place(r.s.bull->GetNode(), 0.0f, -10.0f, yaw);
        r.s.Place(r.s.body, -8.0f, -10.0f);
        r.s.Refresh();
        standing.ChooseIdle(r.event(), true);
        EXPECT_EQ(standing.ChosenClip(), clip) << yaw;
        EXPECT_EQ(standing.Repetitions(), 2);
    }

    // The idle timeout: (2 - level) * 20 + 10 + e^(total / 120).
    const GBullStats& stats = *r.s.bull->Stats();
    EXPECT_NEAR(standing.IdleTimeout(), (2.0f - stats.level) * 20.0f + 10.0f + std::exp(stats.totalTime / 120.0f),
                1e-3f);
    EXPECT_GE(standing.ViewConeCosine(), 0.866f);
    EXPECT_LE(standing.ViewConeCosine(), 0.94f);

    // A fixed-move request goes first, even past the timeout.
    FightLog log;
    r.event().fixedMoveRequest = 1;
    r.event().timeStep = 1000.0f;
    r.Send(BULL_STAND);
    EXPECT_STREQ(r.s.bull->Controller()->current->Name(), "FixedMove");
    EXPECT_EQ(log.Count(BULL_FIGHT_FIXED_MOVE), 1);
    EXPECT_EQ(r.event().fixedMoveRequest, 0);

    // Without the may-move flag the timeout never ends the idle.
    Ready still(0.0f, 0.0f, 0.0f, 0.0f, 8.0f);
    still.s.bull->DisableMovement();
    ChangeBullState(still.context(), still.context().standing.get());
    still.event().timeStep = 1000.0f;
    still.Send(BULL_STAND);
    EXPECT_STREQ(still.s.bull->Controller()->current->Name(), "Standing");
    still.s.bull->Stats()->mayMove = 1;
    still.Send(BULL_STAND);
    EXPECT_STREQ(still.s.bull->Controller()->current->Name(), "Moving");
}

TEST(GFSMBullMoving, CandidatesAndTheExitRun)
{
    GBullContext context;
    GFSMBullMoving& moving = *context.moving;
    using Step = GFSMBullMoving::Step;
    struct Case {
        const char* what;
        std::size_t index;
        Step before;
        bool exitRun;
        float angle;
        std::vector<int> candidates;
    } cases[] = {
        {"first step", 0, {}, false, 0.0f, {6, 7}},
        {"after the exit walk", 1, {6, 0, 1}, true, 1.0f, {13, 14, 8}},
        {"after the exit gallop", 1, {9, 0, 1}, true, 1.0f, {8}},
        {"after a walk, centre left", 1, {6, 0, 1}, false, 1.0f, {14, 44}},
        {"after a walk, centre right", 1, {6, 0, 1}, false, -1.0f, {13, 43}},
        {"after a trot", 1, {7, 0, 1}, false, -1.0f, {19}},
        {"after a walking turn", 3, {13, 1, 2}, false, 1.0f, {6}},
        {"after a trotting turn", 3, {20, 1, 2}, false, 1.0f, {7, 8}},
        {"after a straight gallop", 3, {9, 0, 2}, false, 1.0f, {6, 7, 8, 20}},
        {"after a brake", 3, {11, 0, 1}, false, -1.0f, {6, 13, 43}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moving.Candidates(c.index, c.index == 0 ? nullptr : &c.before, c.exitRun, c.angle), c.candidates)
            << c.what;
    }

    // The first wander of a fight is the run out of the pen: 6 to 8 steps,
    // no avoidance in its first step.
    std::set<std::size_t> budgets;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Ready r(0.0f, -10.0f, 0.0f, 0.0f, 15.0f);
        ASSERT_TRUE(r.ok);
        r.s.random.Seed(seed);
        ChangeBullState(r.context(), r.context().moving.get());
        EXPECT_TRUE(r.context().moving->IsExitRun());
        budgets.insert(r.context().moving->Budget());
    }
    EXPECT_GE(*budgets.begin(), 6u);
    EXPECT_LE(*budgets.rbegin(), 8u);

    // Later wanders take 2 to 9 steps; turn steps play at least twice.
    Ready r(0.0f, -10.0f, 0.0f, 0.0f, 15.0f);
    r.s.bull->Stats()->totalPasses = 1;
    ChangeBullState(r.context(), r.context().moving.get());
    EXPECT_FALSE(r.context().moving->IsExitRun());
    EXPECT_GE(r.context().moving->Budget(), 2u);
    EXPECT_LE(r.context().moving->Budget(), 9u);
}

TEST(GFSMBullAttack, PlansAndTheChargeStart)
{
    // Facing the target: a straight run ending in the gallop.
    {
        Ready r(0.0f, -10.0f, 0.0f, 0.0f, 5.0f);
        ASSERT_TRUE(r.ok);
        r.event().targetDistance = 15.0f;
        ChangeBullState(r.context(), r.context().attack.get());
        GFSMBullAttack& attack = *r.context().attack;
        EXPECT_EQ(attack.Mode(), 1);
        EXPECT_EQ(attack.Plan().back(), 9);
        EXPECT_TRUE(r.s.torero.IsBullAttacking());
    }
    // In the muleta tercio a standing bull never starts with the burst.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Ready r(0.0f, -10.0f, 0.0f, 0.0f, 10.0f);
        r.s.random.Seed(seed);
        r.s.bull->Stats()->phase = 2;
        r.s.bull->Stats()->aggression = 1.0f;
        r.s.bull->Stats()->quality = 1.0f;
        r.event().targetDistance = 20.0f;
        ChangeBullState(r.context(), r.context().attack.get());
        EXPECT_EQ(std::count(r.context().attack->Plan().begin(), r.context().attack->Plan().end(), 10), 0);
    }
    // Trotting with the target inside the turning circle: cancelled next
    // frame, the torero told the attack is off.
    {
        Ready r(0.0f, 0.0f, 0.0f, 1.5f, 0.5f);
        r.context().currentClip = 7;
        ChangeBullState(r.context(), r.context().attack.get());
        EXPECT_FALSE(r.context().attack->PlanValid());
        r.Send(BULL_ATTACK);
        EXPECT_STREQ(r.s.bull->Controller()->current->Name(), "Standing");
        EXPECT_FALSE(r.s.torero.IsBullAttacking());
    }
    // Standing still, the bull can always turn in place.
    {
        Ready r(0.0f, 0.0f, 0.0f, 1.5f, 0.5f);
        ChangeBullState(r.context(), r.context().attack.get());
        EXPECT_TRUE(r.context().attack->PlanValid());
        EXPECT_EQ(r.context().attack->Plan().front(), 18);
    }

    // The charge-start test.
    struct Case {
        const char* what;
        std::uint32_t kind;
        int phase, passes;
        float distance;  // bull to target, the head offset taken off after
        bool starts, brake;
    } cases[] = {
        {"at the attack distance", 1, 1, 5, 1.2f + 3.0f, true, false},
        {"far in the open", 1, 1, 5, 1.2f + 12.0f, false, false},
        {"the horse within 5.25", 2, 0, 0, 1.2f + 5.2f, true, false},
        {"the horse beyond", 2, 0, 0, 1.2f + 8.0f, false, false},
        {"the brake window of the first tercio", 1, 0, 0, -1.0f, true, true},
        {"no brake window later", 1, 1, 0, -1.0f, false, false},
    };
    for (const Case& c : cases) {
        Ready r(0.0f, -10.0f, 0.0f, 0.0f, 0.0f);
        GBullEvent& e = r.event();
        const float brakeAt = r.context().clipTable[33].cycleMotion.y;
        const float d = c.distance < 0.0f ? brakeAt + 1.2f : c.distance;
        r.s.Place(r.s.body, 0.0f, -10.0f + d);
        r.s.Refresh();
        e.headOffset = 1.2f;
        e.targetKind = c.kind;
        e.brake = 0;
        r.s.bull->Stats()->phase = c.phase;
        r.s.bull->Stats()->totalPasses = c.passes;
        r.s.bull->Stats()->quality = 1.0f;
        r.s.bull->Stats()->attackDistance = 4.0f;
        EXPECT_EQ(r.context().attack->ShouldStartCharge(e), c.starts) << c.what;
        EXPECT_EQ(e.brake, c.brake ? 1 : 0) << c.what;
    }
}

}  // namespace
