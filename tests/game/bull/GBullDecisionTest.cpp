// The bull's per-frame decision and perception: one table of situations and
// the code each gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/game/bull/BullScene.h"

namespace {

using bulltest::BullScene;
using bulltest::kPi;

// One row of the decision table: the torero's place in polar form around the bull's head, the code
// the bull comes from and the code Move must return for it.
struct Situation {
    const char* what;
    // Some rows turn on this alone: with the torero 30 away and no setUp, BULL_DIE gives
    // BULL_DYING while BULL_ATTACK_CANCEL gives BULL_STAND.
    std::uint32_t lastCode;
    float toreroAhead;    // distance from the bull's head, straight ahead...
    float toreroDegrees;  // ...turned this far to the left
    // Runs after the torero is placed, so it may move him again; null where the row needs nothing
    // more.
    std::function<void(BullScene&)> setUp;
    std::uint32_t expected;
};

TEST(GBullDecision, CodesFromWhatTheBullPerceives)
{
    const auto alert = [](BullScene& s) { s.bull->Stats()->alert = 1; };
    const auto kill = [](BullScene& s) {
        s.bull->Stats()->phase = 2;
        s.bull->SelectTarget(4);
    };
    const Situation situations[] = {
        {"kill within 3 of the head: die", BULL_STAND, 2.9f, 0, kill, BULL_DIE},
        {"kill from 3 on: attack", BULL_STAND, 3.05f, 0, kill, BULL_ATTACK},
        {"muleta, inside the attack distance, open ring: charge", BULL_STAND, 2.0f, 0,
         [](BullScene& s) {
             s.bull->Stats()->phase = 2;
             s.bull->SelectTarget(1);
         },
         BULL_CHARGE},
        {"muleta, inside the attack distance, facing the boards within 7: stand", BULL_STAND, 2.0f, 0,
         [](BullScene& s) {
             s.bull->Stats()->phase = 2;
             s.bull->SelectTarget(1);
             // The loop placed the torero for a bull at the start position, so both move here.
             // With the head about 1.2 in front of the node it comes to z 16.2, which leaves the
             // torero at 18.2 the row's 2 ahead.
             s.Place(s.bull->GetNode(), 0.0f, 15.0f);
             s.Place(s.body, 0.0f, 18.2f);
         },
         BULL_STAND},
        {"muleta, out of the attack distance: stand", BULL_MOVE, 9.0f, 0,
         [](BullScene& s) {
             s.bull->Stats()->phase = 2;
             s.bull->SelectTarget(1);
         },
         BULL_STAND},
        {"capote, a brave bull that noticed the torero: attack", BULL_MOVE, 8.0f, 30, alert, BULL_ATTACK},
        {"not alert: not perceived", BULL_MOVE, 8.0f, 0, nullptr, BULL_MOVE},
        {"alert but 12 away: not perceived", BULL_MOVE, 12.5f, 0, alert, BULL_MOVE},
        {"alert but behind: not perceived", BULL_MOVE, 6.0f, 180, alert, BULL_MOVE},
        {"a running attack at the horse goes on", BULL_ATTACK, 30.0f, 0,
         [](BullScene& s) { s.bull->Blackboard()->targetKind = 2; }, BULL_ATTACK},
        {"dying follows die", BULL_DIE, 30.0f, 0, nullptr, BULL_DYING},
        {"a cancelled attack stands", BULL_ATTACK_CANCEL, 30.0f, 0, nullptr, BULL_STAND},
        {"after the tercio advanced an attack is cancelled", BULL_ATTACK, 30.0f, 0,
         [](BullScene& s) {
             s.bull->Stats()->temper = 1.0f;  // never aborts
             s.bull->AdvanceTercio();
         },
         BULL_ATTACK_CANCEL},
        {"after the tercio advanced a walk becomes the fixed move", BULL_MOVE, 30.0f, 0,
         [](BullScene& s) { s.bull->AdvanceTercio(); }, BULL_FIXED_MOVE},
    };
    // Each row gets a scene of its own, so a changed phase, target or tercio can't leak into the
    // next.
    for (const Situation& c : situations) {
        BullScene s;
        ASSERT_TRUE(s.Complete()) << c.what;
        GBull& b = *s.bull;
        b.Frame();  // frame 0 makes the clocks
        b.Stats()->quality = 1.0f;
        const float a = c.toreroDegrees * kPi / 180.0f;
        s.Refresh();
        // Read after the Refresh above, since this is a world matrix. The bull heads +z, so 8 away
        // at 30 degrees puts the torero at x 4 and about 6.93 beyond the head.
        const float z = b.GetHeadNode()->WorldTransformMatrix.m[14];  // the head, ahead of the bull
        s.Place(s.body, c.toreroAhead * std::sin(a), z + c.toreroAhead * std::cos(a));
        s.Refresh();
        if (c.setUp) {
            c.setUp(s);
        }
        // A setUp may have moved nodes, and their world matrices must follow before Move.
        s.Refresh();
        // Set after Frame, so that the decision starts from the row's code.
        b.SetLastCode(c.lastCode);
        s.clock.Advance(16);
        EXPECT_EQ(b.Move(), c.expected) << c.what;
    }
}

TEST(GBullDecision, PerceptionTests)
{
    // One scene serves all the cases, as only the torero's body moves between them.
    BullScene s;
    ASSERT_TRUE(s.Complete());
    GBull& b = *s.bull;
    b.Frame();
    struct Case {
        const char* what;
        float x, z;
        // The two answers are independent: 40 ahead is too far to be seen yet still threatened,
        // and 10 ahead is the reverse.
        bool sees, threatens;
    } cases[] = {
        {"dead ahead, the cosine at 1", 0.0f, 10.0f, true, false},
        {"15 ahead: threatened", 0.0f, 16.2f, true, true},
        {"15 away, 30 degrees off: seen, not threatened", 7.5f, 1.2f + 13.0f, true, false},
        {"beyond the sight distance", 0.0f, 40.0f, false, true},
        {"behind", 0.0f, -6.0f, false, false},
    };
    // Positions are from the scene's origin, not the head: z 16.2 less the head's 1.2 gives 15,
    // and (7.5, 14.2) is also 15 away but 30 degrees off.
    for (const Case& c : cases) {
        s.Place(s.body, c.x, c.z);
        s.Refresh();
        float d = -1.0f;
        EXPECT_EQ(b.CanSeeTarget(1, d), c.sees) << c.what;
        EXPECT_EQ(b.ShouldThreaten(), c.threatens) << c.what;
    }
    float d = -1.0f;
    EXPECT_FALSE(b.CanSeeTarget(2, d)) << "no record";
}

}  // namespace
