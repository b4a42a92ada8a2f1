// The kill: squaring up, the aim, the approach and the sword, with its begin
// and end reports and what it gives back on leaving.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/j4Transform.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroStage;

// The muleta in the left hand, the bull at his right side (+X) facing away:
// the back class and the kill zone.
struct KillStage : ToreroStage {
    // The offset and the along-line flag are given known values so that a test can see them come
    // back after the kill. The closing step of zero time lets the stage take in the placement
    // before any action is sent.
    KillStage()
    {
        EXPECT_TRUE(SetTercio(4));
        Muleta()->ToggleChanged();
        PlaceTorero(0.0f, 0.0f);
        PlaceBull(3.0f, 0.0f, 1.5707964f);
        follower.SetOffset(Vector3D{0.0f, 2.0f, -6.0f});
        follower.SetAlongLine(true);
        Step(0.0f);
    }
    GMuleta* Muleta() { return dynamic_cast<GMuleta*>(torero.GetTrasto()); }
    DAvezodStateMuerte& Kill() { return States().muerte; }
    // T_MATAR, then squared up.
    void Square()
    {
        Send("T_MATAR");
        ASSERT_EQ(State(), &Kill());
        for (int i = 0; i < 200 && Kill().GetPhase() == DAvezodStateMuerte::kSquaring; ++i) Step(0.05f);
        ASSERT_EQ(Kill().GetPhase(), DAvezodStateMuerte::kSquared);
    }
    // Press and release in one go, with no step between them.
    void Pase()
    {
        Send("T_PASE1");
        Send("T_PASE1_END");
    }
};

TEST(DAvezodKill, TenSecondsSquaredGiveUp)
{
    KillStage s;
    s.Square();
    EXPECT_EQ(s.follower.Aim, s.Data().swordAim);
    // Square returns on the first frame seen as squared, so the wait has just begun: 19 steps of
    // 0.5 make 9.5 seconds and he stays, and the twentieth makes 10 and he gives up. Halves add up
    // without rounding, so the boundary is exact.
    for (int i = 0; i < 19; ++i) s.Step(0.5f);
    EXPECT_EQ(s.State(), &s.Kill());
    s.Step(0.5f);
    EXPECT_EQ(s.State(), s.States().currentIdle);
    const std::vector<std::uint32_t> ids = {TORERO_KILL_RESULT, TORERO_KILL_RESULT};
    ASSERT_EQ(s.log.Ids(), ids);
    // The begin and the end share one id; result 1 marks the begin and 0 the end without a kill.
    EXPECT_EQ(s.log.events[0].result, 1);
    EXPECT_EQ(s.log.events[1].result, 0);
}

TEST(DAvezodKill, AimStopsAtItsLimitAndLeavesTheTurnRecords)
{
    KillStage s;
    s.Square();
    // Copied by value before any aiming, since the pointer leads to the live records that are
    // compared at the end.
    const DAvezodClip before[2] = {(*s.Data().turnRecords)[0], (*s.Data().turnRecords)[1]};
    for (const char* action : {"T_ROTATE_RIGHT", "T_ROTATE_LEFT"}) {
        // Right moves the offset negative and left positive; the sign lets one pair of bounds
        // serve both.
        const float sign = std::string(action) == "T_ROTATE_RIGHT" ? -1.0f : 1.0f;
        // The second pass starts from the limit the first one reached, so it has to cross about
        // 0.6. With steps near the 0.01 allowed for overshoot that takes some 60 sends, within the
        // 80 made here.
        for (int i = 0; i < 80; ++i) {
            // No stage step runs in this loop, so the frame time is set by hand before each send.
            s.Data().frameStep = 0.04f;
            s.Send(action);
        }
        const float aim = s.Kill().GetAimOffset() * sign;
        EXPECT_GE(aim, 0.3f - 1e-5f) << action;
        EXPECT_LT(aim, 0.3f + 0.0101f) << action;  // one step may end beyond
        EXPECT_EQ(s.Data().turnSpeed, 0.0f);
    }
    EXPECT_EQ((*s.Data().turnRecords)[0].f1, before[0].f1);
    EXPECT_EQ((*s.Data().turnRecords)[1].f1, before[1].f1);
    // Walking back calls the kill off.
    s.Send("T_WALK_BACKWARD");
    EXPECT_EQ(s.State(), s.States().currentIdle);
}

TEST(DAvezodKill, SwordGoesInInSlowMotionAndEverythingComesBack)
{
    KillStage s;
    // Taken before squaring up, so it holds the offset from before the kill touches the camera.
    const Vector3D offset = s.follower.GetOffset();
    s.Square();
    s.Pase();
    ASSERT_EQ(s.Kill().GetPhase(), DAvezodStateMuerte::kStarting);
    s.Pase();  // nothing while starting
    EXPECT_EQ(s.Kill().GetPhase(), DAvezodStateMuerte::kStarting);
    for (int i = 0; i < 200 && s.Kill().GetPhase() == DAvezodStateMuerte::kStarting; ++i) s.Step(0.05f);
    ASSERT_EQ(s.Kill().GetPhase(), DAvezodStateMuerte::kReady);
    // Far from the kill point he waits there for the player.
    for (int i = 0; i < 100; ++i) s.Step(0.05f);
    ASSERT_EQ(s.State(), &s.Kill());
    s.Pase();
    ASSERT_EQ(s.Kill().GetPhase(), DAvezodStateMuerte::kKilling);
    EXPECT_FLOAT_EQ(s.Data().timeScale, 5.0f);
    EXPECT_FLOAT_EQ(s.bull.timeScales.back(), 5.0f);
    // The last target is read, as earlier phases may have added their own.
    EXPECT_EQ(s.bull.targets.back(), 4);
    EXPECT_TRUE(s.Muleta()->GetKillPlacement());
    EXPECT_FALSE(s.follower.IsAlongLine());
    EXPECT_FLOAT_EQ(s.follower.GetDirection().y, 1.5707964f);
    s.Pase();  // nothing while killing
    EXPECT_EQ(s.Kill().GetPhase(), DAvezodStateMuerte::kKilling);

    // The score's distance is his, where the sword went in.
    const Vector3D at = s.Data().root->Translate;
    // Measured before the hit is sent, because he may move while the clip plays out. The bull was
    // placed at x 3, z 0, so if he stood at x 1, z 0 the distance would be 2.
    const float distance = std::hypot(at.x - 3.0f, at.z);
    s.SendBull(0x400004);
    // The sword is hidden by the hit itself, before another step runs.
    EXPECT_EQ(s.Data().swordObject->GetNode()->Visible, 0);
    ASSERT_TRUE(s.StepUntilLeft(&s.Kill()));
    EXPECT_EQ(s.State(), s.States().currentIdle);
    EXPECT_FLOAT_EQ(s.Data().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(s.bull.timeScales.back(), 1.0f);
    EXPECT_FALSE(s.Muleta()->GetKillPlacement());
    EXPECT_TRUE(s.follower.IsAlongLine());
    // Squaring up had moved the camera's aim to the sword, so leaving must hand it back to his
    // root.
    EXPECT_EQ(s.follower.Aim, s.Data().root);
    EXPECT_EQ(s.follower.GetOffset().z, offset.z);
    EXPECT_EQ(s.follower.GetOffset().y, offset.y);
    EXPECT_FLOAT_EQ(s.follower.GetDirection().y, 0.0f);

    const std::vector<std::uint32_t> ids = {TORERO_KILL_RESULT, TORERO_PASE_SCORED, TORERO_KILL_RESULT};
    // The whole log is compared, so this also shows that the ignored presses reported nothing and
    // that the score falls between begin and end.
    ASSERT_EQ(s.log.Ids(), ids);
    EXPECT_EQ(s.log.events[1].pase, 70);
    EXPECT_NEAR(s.log.events[1].distance, distance, 1e-4f);
}

TEST(DAvezodKill, MatarNeedsTheLeftHand)
{
    KillStage s;
    // The fixture already switched the muleta once, so this second toggle undoes it; the step of
    // zero time follows before the action is sent.
    s.Muleta()->ToggleChanged();
    s.Step(0.0f);
    s.Send("T_MATAR");
    EXPECT_EQ(s.State(), s.States().currentIdle);
}

}  // namespace
