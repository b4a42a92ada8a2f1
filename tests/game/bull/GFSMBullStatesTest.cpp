// The bull's state machine: where each code takes each state, the fixed
// move's plans, the kill charge, and the choice of a charge's strategy.
#include <gtest/gtest.h>

#include <string>

#include "game/bull/GBullAI.h"
#include "game/bull/GBullChargeImp.h"
#include "game/bull/GFSMBullStates.h"
#include "tests/game/bull/BullScene.h"

namespace {

using bulltest::BullScene;
using bulltest::kPi;

// Looks a state up by the text its own Name() returns, so the tables below can stay plain strings.
// A name that matches none gives null, and the caller passes the result straight to
// ChangeBullState, so a new row must spell the name exactly. The pointer still belongs to the
// context.
GFSMBullGenericState* StateNamed(GBullContext& c, const std::string& name)
{
    for (GFSMBullGenericState* s :
         std::initializer_list<GFSMBullGenericState*>{c.initial.get(), c.standing.get(), c.threating.get(),
                                                      c.attack.get(), c.moving.get(), c.fixedMove.get(),
                                                      c.aborting.get(), c.dying.get(), c.charge.get()}) {
        if (name == s->Name()) {
            return s;
        }
    }
    return nullptr;
}

TEST(GFSMBullStates, EachCodeTakesEachStateWhereTheTableSays)
{
    // A row with the same name on both sides expects the code to leave that state current: Attack
    // stays in Attack on BULL_STAND but goes to Standing on BULL_ATTACK_CANCEL.
    struct Row {
        const char* from;
        std::uint32_t code;
        const char* to;
    } rows[] = {
        {"Initial", BULL_MOVE, "Moving"},           {"Initial", BULL_STAND, "Standing"},
        {"Initial", BULL_ATTACK, "Initial"},        {"Standing", BULL_MOVE, "Moving"},
        {"Standing", BULL_FIXED_MOVE, "FixedMove"}, {"Standing", BULL_THREATEN, "Threating"},
        {"Standing", BULL_ATTACK, "Attack"},        {"Standing", BULL_CHARGE, "Charge"},
        {"Standing", BULL_DIE, "Charge"},           {"Standing", BULL_ABORT, "Standing"},
        {"Attack", BULL_ATTACK_CANCEL, "Standing"}, {"Attack", BULL_ABORT, "Aborting"},
        {"Attack", BULL_CHARGE, "Charge"},          {"Attack", BULL_STAND, "Attack"},
        {"Moving", BULL_FIXED_MOVE, "FixedMove"},   {"Moving", BULL_STAND, "Standing"},
        {"Moving", BULL_ATTACK, "Attack"},          {"Moving", BULL_DIE, "Charge"},
        {"FixedMove", BULL_STAND, "Standing"},      {"FixedMove", BULL_MOVE, "FixedMove"},
        {"Charge", BULL_MOVE, "Moving"},            {"Charge", BULL_FIXED_MOVE, "FixedMove"},
        {"Charge", BULL_STAND, "Standing"},         {"Charge", BULL_ATTACK, "Attack"},
        {"Charge", BULL_DIE, "Dying"},              {"Threating", BULL_MOVE, "Threating"},
        {"Aborting", BULL_STAND, "Aborting"},       {"Dying", BULL_MOVE, "Dying"},
    };
    for (const Row& r : rows) {
        // Each row gets its own scene, so flags and stats changed by one transition cannot steer
        // the next.
        BullScene s;
        ASSERT_TRUE(s.Complete(0.0f, -5.0f));
        s.Place(s.body, 0.0f, 5.0f);
        s.Refresh();
        GBull& b = *s.bull;
        GBullContext& c = b.Context();
        GBullEvent& event = *b.Blackboard();
        event.timeStep = 1.0f / 60.0f;
        // The state is entered directly, whatever the controller held before. The row's code is
        // written only afterwards, so Notify sees that code even if entering the state touched the
        // event.
        ChangeBullState(c, StateNamed(c, r.from));
        event.SetCode(r.code);
        b.Controller()->Notify(event);
        const std::string what = std::string(r.from) + " on " + std::to_string(r.code - 0x8000000);
        EXPECT_STREQ(b.Controller()->current->Name(), r.to) << what;
        // Death takes two steps. BULL_DIE in Standing or Moving first starts a charge, with the
        // kill requested and the code rewritten to BULL_CHARGE; only BULL_DIE during Charge leads
        // to Dying.
        if (r.code == BULL_DIE && std::string(r.to) == "Charge") {
            EXPECT_EQ(event.killRequest, 1) << what << ": the kill charge";
            EXPECT_EQ(event.GetCode(), BULL_CHARGE) << what;
        }
    }
}

TEST(GFSMBullStates, FixedMovePlansATurnOnlyWhenTheCentreIsOffTheHeading)
{
    // The bull stands at z = -10, so yaw 0 looks straight at the centre and needs no turn. At yaw
    // pi/2 the centre lies to its right and clip 17 goes in front of the same 7, 6 run; at -pi/2
    // it is clip 18.
    struct Case {
        const char* what;
        float yaw;
        std::vector<int> plan;
    } cases[] = {
        {"centre straight ahead", 0.0f, {7, 6}},
        {"centre on the right", kPi / 2, {17, 7, 6}},
        {"centre on the left", -kPi / 2, {18, 7, 6}},
    };
    for (const Case& k : cases) {
        BullScene s;
        ASSERT_TRUE(s.Complete(0.0f, -10.0f, k.yaw));
        GBull& b = *s.bull;
        // The plan is read without sending any code, so it has to be complete once the state is
        // entered.
        ChangeBullState(b.Context(), b.Context().fixedMove.get());
        EXPECT_EQ(b.Context().fixedMove->Plan(), k.plan) << k.what;
    }
}

TEST(GFSMBullStates, ChargeKindFromTargetPhaseAndFlags)
{
    // Several rows meet more than one condition and so pin the precedence: the horse gives 2 even
    // in phase 0, a kill request turns the muleta's 4 into 5, and boards in between turn that into
    // 6. Boards count only after a pass, hence 0 in the last row.
    struct Case {
        const char* what;
        std::uint32_t targetKind;
        int phase, passes;
        std::uint8_t kill, brake;
        bool boardsBetween;
        int kind;
    } cases[] = {
        {"torero, capote", 1, 0, 0, 0, 0, false, 0},
        {"torero, capote, braking", 1, 0, 0, 0, 1, false, 1},
        {"the horse", 2, 0, 3, 0, 0, false, 2},
        {"banderillas", 1, 1, 3, 0, 0, false, 3},
        {"muleta", 1, 2, 3, 0, 0, false, 4},
        {"the kill", 1, 2, 3, 1, 0, false, 5},
        {"the boards in between after a pass", 1, 2, 3, 1, 0, true, 6},
        {"the boards in between before any pass", 1, 0, 0, 0, 0, true, 0},
    };
    for (const Case& k : cases) {
        BullScene s;
        ASSERT_TRUE(s.Complete(0.0f, 10.0f));
        GBull& b = *s.bull;
        GBullEvent& event = *b.Blackboard();
        b.Frame();  // hands the obstacles to the blackboard
        // With the bull at z = 10, a torero at 30 has the boards between them, while one at 14 is
        // 4 units away on the same side.
        s.Place(s.body, 0.0f, k.boardsBetween ? 30.0f : 14.0f);
        s.Refresh();
        event.targetKind = k.targetKind;
        event.killRequest = k.kill;
        event.brake = k.brake;
        b.Stats()->phase = k.phase;
        b.Stats()->totalPasses = k.passes;
        const std::size_t before = s.torero.AttackingCalls().size();
        EXPECT_EQ(SelectChargeKind(event), k.kind) << k.what;
        // Growth is compared rather than a total, since setting up the scene may already have
        // recorded calls. The boards row has its kill flag set too, yet must add none.
        EXPECT_EQ(s.torero.AttackingCalls().size() > before, k.kind == 4 || k.kind == 5) << k.what;
    }
    EXPECT_EQ(GBullChargeFactory::Instance().Create("GBullChargeNoSuchImp"), nullptr);
}

TEST(GFSMBullStates, DyingPlaysOneSideAndSendsDeadOnce)
{
    BullScene s;
    ASSERT_TRUE(s.Complete());
    GBull& b = *s.bull;
    GBullContext& c = b.Context();
    GBullEvent& event = *b.Blackboard();
    event.timeStep = 0.1f;
    bulltest::FightLog log;
    ChangeBullState(c, c.dying.get());
    std::vector<int> clips;
    // The cap of 2000 steps of 0.1 ends the test with a failure if the state never finishes. The
    // code is set again on every pass, so what remains after the loop is what the last Notify
    // left.
    for (int i = 0; i < 2000 && std::string(b.Controller()->current->Name()) == "Dying"; ++i) {
        event.SetCode(BULL_DYING);
        b.Controller()->Notify(event);
        // Only changes of clip are recorded, so a clip held for many steps counts once, but going
        // back to an earlier one would add an entry and break the size check.
        if (clips.empty() || clips.back() != c.currentClip) {
            clips.push_back(c.currentClip);
        }
    }
    EXPECT_STREQ(b.Controller()->current->Name(), "Initial");
    EXPECT_EQ(event.GetCode(), BULL_DEAD);
    EXPECT_EQ(log.Count(BULL_FIGHT_DEAD), 1);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0], 5);
    EXPECT_TRUE((clips[1] == 56 && clips[2] == 58) || (clips[1] == 57 && clips[2] == 59)) << clips[1] << clips[2];
}

TEST(GFSMBullStates, LeavingTheFirstChargeSendsExitOnce)
{
    BullScene s;
    ASSERT_TRUE(s.Complete());
    GBull& b = *s.bull;
    GBullContext& c = b.Context();
    bulltest::FightLog log;
    // The second round leaves a charge again, which must not send another exit.
    for (int i = 0; i < 2; ++i) {
        ChangeBullState(c, c.charge.get());
        ChangeBullState(c, c.standing.get());
    }
    EXPECT_EQ(log.Count(BULL_FIGHT_EXIT), 1);
    EXPECT_FALSE(s.torero.IsBullAttacking());
}

}  // namespace
