// The torero caught: the catch clip of phase, cloth, school and horn side,
// and where he ends.
#include <gtest/gtest.h>

#include "engine/core/j4Transform.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroStage;

constexpr float kPi = 3.1415927f;

// TakeHit picks the clip while entering the caught state, so the name is checked straight after
// the hit with no step between. The phase, school flag, cloth and both positions must therefore be
// in place before it.
TEST(DAvezodCogida, ClipOfPhaseClothSchoolAndSide)
{
    struct Case {
        int phase;
        bool changed;  // capote changed, or muleta in the left hand
        bool school;
        float bullYaw;  // he faces +Z
        const char* clip;
    };
    // The bull stands at the same point, 1 ahead of him, in each case, so the side comes from its
    // heading and not its place. With yaw 0 it faces the way he does and counts as behind him,
    // though it stands in front; with kPi it faces him; kPi / 2 and -kPi / 2 give right and left.
    const Case cases[] = {
        {4, false, false, 0.0f, "Cogida_Back_Right"},  // from behind
        {4, true, false, kPi, "Cogida_Front_Left"},
        {4, true, true, kPi / 2, "Cogida_Escuela_Left_Right"},
        {2, true, false, kPi, "Cogida_Atras_Front"},
        {2, false, true, kPi / 2, "Cogida_Escuela_Right"},
        {3, false, false, -kPi / 2, "Cogida_Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        ToreroStage s;
        ASSERT_TRUE(s.SetTercio(c.phase));
        s.Data().inSchool = c.school ? 1 : 0;
        s.PlaceTorero(0.0f, 0.0f);
        s.PlaceBull(0.0f, 1.0f, c.bullYaw);
        if (c.changed && c.phase == 2) {
            s.Send("T_CHANGE");  // the capote's change also swaps the walk records
            s.Step(0.05f);
            ASSERT_EQ(s.Data().walkRecords, &s.Data().records.walkCapoteChanged);
        } else if (c.changed) {
            // In phase 4 the cloth is switched directly, with no action sent and no step needed
            // before the hit.
            dynamic_cast<GTrapo*>(s.torero.GetTrasto())->ToggleChanged();
        }
        s.torero.TakeHit();
        ASSERT_EQ(s.State(), &s.States().cogida);
        EXPECT_EQ(s.States().cogida.GetClip(), c.clip);
    }
}

TEST(DAvezodCogida, EndsBehindTheBurladeroWithTheCapoteBack)
{
    ToreroStage s;
    ASSERT_TRUE(s.SetTercio(2));
    // He is expected to end at x 0 and z 10, so the x of -1 given here is not where he is put.
    s.AddBurladero(-1.0f, 10.0f, 3);
    s.PlaceTorero(0.0f, 0.0f);
    s.Send("T_CHANGE");
    s.Step(0.05f);
    auto* capote = dynamic_cast<GTrapo*>(s.torero.GetTrasto());
    ASSERT_TRUE(capote->IsChanged());
    s.follower.SetAlongLine(true);
    // Mode 3 differs from the mode 2 expected at the end, so the test can tell a mode set on
    // leaving from one merely left alone.
    s.follower.SetMode(3);
    EXPECT_EQ(s.torero.TakeHit(), s.Data().lifeDec);
    EXPECT_FALSE(s.follower.IsAlongLine());
    // Nothing sends him elsewhere while caught.
    s.torero.ReturnToIdle(1);
    ASSERT_EQ(s.State(), &s.States().cogida);
    ASSERT_TRUE(s.StepUntilLeft(&s.States().cogida));
    EXPECT_EQ(s.State(), &s.States().behindBurladero);
    EXPECT_FLOAT_EQ(s.Data().root->Translate.x, 0.0f);  // the middle mark
    EXPECT_FLOAT_EQ(s.Data().root->Translate.z, 10.0f);
    // The cloth and the walk records were switched together by T_CHANGE and must come back
    // together, or he would walk with clips for the wrong side of the capote.
    EXPECT_FALSE(capote->IsChanged());
    EXPECT_EQ(s.Data().runningDisabled, 0);
    EXPECT_EQ(s.Data().walkRecords, &s.Data().records.walkCapote);
    EXPECT_TRUE(s.follower.IsAlongLine());
    EXPECT_EQ(s.follower.GetMode(), 2u);
    EXPECT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_COGIDA_END});
}

TEST(DAvezodCogida, TheLastCatchReportsNoEndAndTheSchoolEndsIdle)
{
    for (const bool school : {false, true}) {
        SCOPED_TRACE(school);
        ToreroStage s;
        ASSERT_TRUE(s.SetTercio(4));
        s.Data().inSchool = school ? 1 : 0;
        s.PlaceTorero(0.0f, 0.0f);
        // Life equal to one decrement makes this hit bring it to exactly 0, which is what
        // suppresses the end report.
        if (!school) s.Data().life = s.Data().lifeDec;
        s.torero.TakeHit();
        ASSERT_TRUE(s.StepUntilLeft(&s.States().cogida));
        if (school) {
            EXPECT_EQ(s.State(), s.States().currentIdle);
            // The school catch leaves him where he was caught, at z 0, and still reports its end.
            EXPECT_FLOAT_EQ(s.Data().root->Translate.z, 0.0f);
            EXPECT_EQ(s.log.Ids(), std::vector<std::uint32_t>{TORERO_COGIDA_END});
        } else {
            EXPECT_EQ(s.Data().life, 0);
            EXPECT_TRUE(s.log.events.empty());
        }
    }
}

}  // namespace
