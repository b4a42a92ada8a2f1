// The kill on the generated data: the torero with his clips, root motion
// and sword, in the generated ring, against the generated bull standing in
// the third tercio. The player's keys go through the fake input back-end and
// the torero's bindings (T_MATAR comes as the corrida's combination fires
// it); the bull decides and tests the sword itself. Checked: he squares up,
// is brought onto the kill point, the bull waits for the sword, the sword
// goes in and the kill is scored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "framework/win32/GW32BaseTime.h"
#include "game/bull/GBull.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullCharges.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GCorridaTorero.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStates.h"
#include "testkit/ActionEvents.h"
#include "testkit/BullArena.h"
#include "testkit/ToreroRing.h"
#include "testkit/ToreroStage.h"

namespace {

constexpr plat::WindowId kWindow{7};
constexpr const char* kRing = "MO_TER_RONDA.GRF";

// Where the player stands him: metres in front of the bull, and how far
// (radians, + toward his back) the bull lies off his right side.
struct Stance {
    const char* name;
    float distance, off;
};

class ToreroKillDemo : public ::testing::TestWithParam<Stance> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ring.Load(kRing));
        ASSERT_TRUE(ring.Enter(torero, &clock));
        ASSERT_TRUE(arena.Loaded()) << bull().LoadError();
        ASSERT_TRUE(arena.Complete(0.0f, -15.0f, 0.0f));
        torero.SetBull(&bull(), bull().GetNode(), bull().GetShouldersNode());
        torero.SetCameraFollower(&follower);
        ASSERT_TRUE(log.ObserveAll());
        ASSERT_TRUE(input.Listen());
        ring.Refresh();
    }
    void TearDown() override
    {
        input.logic.StopListeningToInput();
        torero.Unload();
    }

    GBull& bull() { return arena.Bull(); }
    std::string BullState()
    {
        GBullAI* ai = bull().Controller();
        return ai != nullptr && ai->current != nullptr ? ai->current->Name() : "none";
    }
    void BullFrame()
    {
        arena.Step();
        const std::string s = BullState();
        if (s != last) bullStates += s + " ";
        last = s;
    }
    // One 1/60 s frame of both with these keys held.
    void Frame(const std::set<std::string>& held = {})
    {
        input.Hold(held);
        BullFrame();  // the arena's clock is both's
        torero.Update();
        ring.scene.Update();  // his clips drive his arms
        ring.Refresh();
    }
    DAvezodGenericState* state() { return torero.GetController()->GetState(); }
    DAvezodStates& states() { return *torero.Data().states; }
    int phase() { return states().muerte.GetPhase(); }

    testkit::ToreroRing ring;
    testkit::BullArena arena{7};
    GW32BaseTime clock;
    GJ4Follower follower;
    testkit::ToreroEventLog log;
    testkit::BullFightLog fight;
    DAvezod torero;
    testkit::ToreroKeys input{kWindow};
    std::string bullStates, last;
};

TEST_P(ToreroKillDemo, SquaredAtTheBullsSideTheSwordGoesIn)
{
    const Stance stance = GetParam();
    // The bull out, in the muleta's tercio, standing after its fixed move.
    bull().Activate();
    for (int i = 0; i < 60 * 60 && !(fight.Count(BULL_FIGHT_EXIT) == 1 && last == "Standing"); ++i) BullFrame();
    ASSERT_EQ(last, "Standing") << bullStates;
    bull().AdvanceTercio();
    bull().AdvanceTercio();
    bool moved = false;
    for (int i = 0; i < 60 * 60 && !(moved && last == "Standing"); ++i) {
        BullFrame();
        moved = moved || last == "FixedMove";
    }
    ASSERT_EQ(last, "Standing") << bullStates;

    // The torero takes the muleta in the left hand and stands in front of
    // the bull, the bull at his right.
    ASSERT_TRUE(ring.StartTercio(torero, 4));
    ASSERT_TRUE(torero.ObserveBullEvents());
    ASSERT_TRUE(bull().RegisterTarget(torero.GetMainObject(), LureOf(torero), 1));
    ASSERT_TRUE(bull().AddCollisionObject(torero.GetSwordObject(), 70));
    Frame({"X"});
    for (int i = 0; i < 200 && state() != states().currentIdle; ++i) Frame();
    ASSERT_EQ(state(), states().currentIdle);
    const Vector3D b = testkit::GroundOf(bull().GetNode());
    const Vector3D h = testkit::HeadingOf(bull().GetNode());
    torero.Data().root->SetTranslate(Vector3D{b.x + stance.distance * h.x, 0.0f, b.z + stance.distance * h.z});
    torero.Data().root->SetRotate(Vector3D{0.0f, std::atan2(h.z, -h.x) - stance.off, 0.0f});
    Frame();

    ASSERT_TRUE(testkit::SendAction(input.logic, "T_MATAR"));
    ASSERT_EQ(state(), &states().muerte);
    for (int i = 0; i < 600 && phase() == DAvezodStateMuerte::kSquaring; ++i) Frame();
    ASSERT_EQ(phase(), DAvezodStateMuerte::kSquared);
    // He aims at the bull with the turn keys (DELETE turns him toward +yaw).
    for (int i = 0; i < 120; ++i) {
        const Vector3D r = testkit::GroundOf(torero.Data().root);
        float off = std::atan2(b.x - r.x, b.z - r.z) - torero.Data().root->Rotate.y;
        off = std::remainder(off, 2.0f * 3.1415927f);
        if (std::fabs(off) < 0.02f) break;
        Frame({off > 0.0f ? "DELETE" : "PAGE_DOWN"});
    }
    Frame({"D"});
    Frame();
    ASSERT_EQ(phase(), DAvezodStateMuerte::kStarting);
    for (int i = 0; i < 600 && phase() == DAvezodStateMuerte::kStarting; ++i) Frame();
    ASSERT_EQ(phase(), DAvezodStateMuerte::kReady);
    for (int i = 0; i < 120 && !states().muerte.IsOnKillPoint(); ++i) Frame();
    ASSERT_TRUE(states().muerte.IsOnKillPoint());
    const Vector3D at = testkit::GroundOf(torero.Data().root);
    const Vector3D head = testkit::GroundOf(bull().GetHeadNode());
    EXPECT_LT(std::hypot(at.x - head.x, at.z - head.z), 3.0f);
    ASSERT_EQ(phase(), DAvezodStateMuerte::kReady) << "on the kill point and waiting";

    Frame({"D"});
    Frame();
    ASSERT_EQ(phase(), DAvezodStateMuerte::kKilling);
    // The bull waits for the sword on the kill's charge while he goes in.
    bool waited = false;
    for (int i = 0; i < 60 * 30 && state() == &states().muerte; ++i) {
        Frame();
        GBullChargeImp* charge = last == "Charge" ? bull().Context().charge->Strategy() : nullptr;
        waited = waited || dynamic_cast<GBullChargeDeathImp*>(charge) != nullptr;
    }
    EXPECT_TRUE(waited) << bullStates;
    EXPECT_NE(state(), &states().muerte);
    EXPECT_EQ(fight.Count(BULL_FIGHT_SWORD_IN), 1) << bullStates;
    EXPECT_EQ(fight.Count(BULL_FIGHT_SWORD_MISSED), 0);
    for (int i = 0; i < 60 * 10 && last == "Charge"; ++i) Frame();
    EXPECT_EQ(last, "Dying") << bullStates;

    const auto scored = std::find_if(log.events.begin(), log.events.end(), [](const testkit::ToreroEventRecord& e) {
        return e.id == TORERO_PASE_SCORED && e.pase == 70;
    });
    EXPECT_NE(scored, log.events.end());
}

// Square at the bull, nearer and farther within the kill point's reach, and
// with the bull a little ahead of or behind his side (the squaring up then
// leaves him that far off, within the aim the kill allows).
INSTANTIATE_TEST_SUITE_P(Stances, ToreroKillDemo,
                         ::testing::Values(Stance{"Square", 4.9f, 0.0f}, Stance{"Nearer", 4.6f, 0.0f},
                                           Stance{"Farther", 5.2f, 0.0f}, Stance{"BullBehind", 4.9f, 0.3f},
                                           Stance{"BullAhead", 4.9f, -0.3f}),
                         [](const ::testing::TestParamInfo<Stance>& info) { return std::string(info.param.name); });

}  // namespace
