// The capote and muleta pases on the generated torero: how each is judged
// and reported.
#include <gtest/gtest.h>

#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroEventRecord;
using testkit::ToreroStage;

// Steps a clip of length len to the given share of it, in frames of 2%.
void PlayTo(ToreroStage& s, float share, float len)
{
    for (float t = 0.0f; t < share * len; t += 0.02f * len) s.Step(0.02f * len);
}

TEST(DAvezodPaseCapote, JudgedOnAttackDistanceAndRelease)
{
    struct Case {
        bool attacking;
        float distance;
        bool releaseBeforeCommit;
        std::vector<std::uint32_t> ids;  // the reports
        float reportedDistance;
    };
    const Case cases[] = {
        {true, 4.99f, false, {TORERO_PASE_SCORED}, 4.99f},
        {true, 5.0f, false, {TORERO_PASE_UNSCORED}, 0.0f},
        {false, 1.0f, false, {TORERO_PASE_UNSCORED}, 0.0f},
        {true, 4.99f, true, {}, 0.0f},
        {false, 4.99f, true, {TORERO_PASE_UNSCORED}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacking << " " << c.distance << " " << c.releaseBeforeCommit);
        ToreroStage s;
        ASSERT_TRUE(s.SetTercio(2));
        s.PlaceTorero(0.0f, 0.0f);
        s.PlaceBull(0.0f, c.distance);
        s.torero.SetBullAttacking(c.attacking);
        const float len = s.ClipLength("Larga_Right");
        ASSERT_GT(len, 0.0f);
        s.Send("T_LARGA_RIGHT");
        ASSERT_EQ(s.State(), &s.States().paseCapote);
        EXPECT_EQ(s.States().paseCapote.GetClip(), "Larga_Right");
        EXPECT_EQ(s.Data().pasePlaying, 1);
        EXPECT_FLOAT_EQ(dynamic_cast<GTrapo*>(s.torero.GetTrasto())->GetHandOffset(), 1.0f);
        // Larga: commit 0.5, completion 0.8.
        PlayTo(s, c.releaseBeforeCommit ? 0.3f : 0.6f, len);
        ASSERT_EQ(s.State(), &s.States().paseCapote);
        s.Data().frameStep = 0.0f;
        s.Send("T_PASE1_END");
        if (!c.releaseBeforeCommit) {
            EXPECT_EQ(s.State(), &s.States().paseCapote) << "a committed pase plays out";
            EXPECT_TRUE(s.StepUntilLeft(&s.States().paseCapote, 0.02f * len));
        }
        EXPECT_EQ(s.State(), s.States().currentIdle);
        EXPECT_EQ(s.log.Ids(), c.ids);
        if (!c.ids.empty()) {
            EXPECT_EQ(s.log.events[0].pase, 42);  // Larga
            EXPECT_NEAR(s.log.events[0].distance, c.reportedDistance, 1e-4f);
        }
        EXPECT_EQ(s.Data().paseInProgress, 0);
        EXPECT_EQ(s.Data().pasePlaying, 0);
    }
}

TEST(DAvezodPaseCapote, BullTouchingTheCapotePlaysTheDesarme)
{
    ToreroStage s;
    ASSERT_TRUE(s.SetTercio(2));
    s.Send("T_FAROL_LEFT");
    ASSERT_EQ(s.State(), &s.States().paseCapote);
    s.SendBull(0x40000A);
    ASSERT_EQ(s.State(), &s.States().execClip);
    EXPECT_EQ(s.States().execClip.GetClip(), "Desarme_Left");
    EXPECT_TRUE(s.log.events.empty());
    EXPECT_TRUE(s.StepUntilLeft(&s.States().execClip));
    EXPECT_EQ(s.State(), s.States().currentIdle);
}

struct MuletaStage : ToreroStage {
    MuletaStage()
    {
        EXPECT_TRUE(SetTercio(4));
        PlaceTorero(0.0f, 0.0f);
    }
    // The bull ahead (front class), behind (back) or to his left (+X, the
    // right hand's side class); the class is taken on the next update.
    void BullAt(float x, float z)
    {
        PlaceBull(x, z);
        Step(0.0f);
    }
    // Plays the pase of the action to its end.
    void Pase(const char* action, bool attacking)
    {
        torero.SetBullAttacking(attacking);
        Send(action);
        ASSERT_EQ(State(), &States().paseMuleta) << action;
        const float len = ClipLength(States().paseMuleta.GetClip().c_str());
        ASSERT_GT(len, 0.0f);
        for (int frame = 0; frame < 200 && State() == &States().paseMuleta; ++frame) {
            torero.SetBullAttacking(attacking);  // the bull keeps charging
            Step(0.02f * len);
        }
        ASSERT_EQ(State(), States().currentIdle);
    }
};

TEST(DAvezodPaseMuleta, AnAdornoScoresOnceOnTheCreditOfACountedPase)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    s.Pase("T_DERECHAZO", true);
    s.BullAt(0.0f, -2.0f);
    s.Pase("T_ABANICO_RIGHT", false);
    s.Pase("T_ABANICO_RIGHT", false);
    const std::vector<std::uint32_t> ids = {TORERO_PASE_SCORED, TORERO_PASE_SCORED, TORERO_PASE_UNSCORED,
                                            TORERO_PASE_UNSCORED, TORERO_PASE_UNSCORED};
    ASSERT_EQ(s.log.Ids(), ids);
    EXPECT_EQ(s.log.events[0].pase, 57);  // Derechazo
    EXPECT_NEAR(s.log.events[0].distance, 3.0f, 1e-4f);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(s.log.events[i].pase, 64) << i;  // Abanico
    EXPECT_NEAR(s.log.events[1].distance, 2.0f, 1e-4f);
    EXPECT_EQ(s.Data().adornoCredit, 0);
    // The bull was given the torero again halfway through the Derechazo.
    EXPECT_FALSE(s.bull.targets.empty());
}

TEST(DAvezodPaseMuleta, WithoutAPaseInProgressOneUnscoredReportAtOnce)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    // Entered from outside with a Derechazo's index: the abandon inside the
    // entry is the change that holds.
    s.Controller().GetRecord().pase = 2;
    s.Data().paseInProgress = 0;
    s.Controller().ChangeState(&s.States().paseMuleta);
    EXPECT_EQ(s.State(), s.States().currentIdle);
    ASSERT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_PASE_UNSCORED});
    EXPECT_EQ(s.log.events[0].pase, 57);
}

TEST(DAvezodPaseMuleta, ReleasedBeforeItsCommitItReportsOnce)
{
    MuletaStage s;
    s.BullAt(0.0f, 3.0f);
    s.Send("T_DERECHAZO");
    ASSERT_EQ(s.State(), &s.States().paseMuleta);
    s.Step(0.01f);
    s.Send("T_PASE1_END");
    EXPECT_EQ(s.State(), s.States().currentIdle);
    EXPECT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_PASE_UNSCORED});
}

TEST(DAvezodPaseMuleta, PedresinaMovesTheClothToTheOtherHandAndBack)
{
    MuletaStage s;
    s.BullAt(3.0f, 0.5f);
    ASSERT_EQ(s.Data().muletaClass, 1);
    auto* muleta = dynamic_cast<GTrapo*>(s.torero.GetTrasto());
    ASSERT_NE(muleta, nullptr);
    s.Send("T_PEDRESINA");
    ASSERT_EQ(s.State(), &s.States().paseMuleta);
    EXPECT_EQ(s.States().paseMuleta.GetClip(), "Pedresina");
    EXPECT_FLOAT_EQ(muleta->GetHandOffset(), -s.Data().trapoDist);
    EXPECT_TRUE(s.StepUntilLeft(&s.States().paseMuleta, 0.05f));
    EXPECT_FLOAT_EQ(muleta->GetHandOffset(), s.Data().trapoDist);
    EXPECT_EQ(s.log.events.back().pase, 61);
}

}  // namespace
