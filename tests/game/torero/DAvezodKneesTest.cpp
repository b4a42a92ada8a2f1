// On his knees: kneeling down and getting up, and the portagayola, the one
// pase he gives there.
#include <gtest/gtest.h>

#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroStage;

// Down on his knees in the middle of the ring, no shelter near.
struct KneesStage : ToreroStage {
    KneesStage()
    {
        EXPECT_TRUE(SetTercio(2));
        PlaceTorero(0.0f, 0.0f);
        PlaceBull(0.0f, 4.0f);
        Step(0.0f);
        Send("T_JUMP");
    }
    DAvezodStateKnees& Knees() { return States().knees; }
    void KneelDown()
    {
        for (int i = 0; i < 200 && Data().neutralClip != "Arrodillado"; ++i) Step(0.02f);
        ASSERT_EQ(Data().neutralClip, "Arrodillado");
    }
    // Steps the clip to the share of its length.
    void PlayTo(const char* clip, float share)
    {
        const float len = ClipLength(clip);
        for (float t = 0.0f; t < share * len && State() == &Knees(); t += 0.01f * len) Step(0.01f * len);
    }
};

TEST(DAvezodKnees, GetsUpOnlyOnceKneelingAndIdlesAtEightTenths)
{
    KneesStage s;
    ASSERT_EQ(s.State(), &s.Knees());
    EXPECT_EQ(s.Data().walkRecords, &s.Data().records.kneeWalk);
    s.Send("T_JUMP");  // still going down
    s.KneelDown();
    s.PlayTo("Levantarse", 1.0f);  // long enough to have got up, had he started
    EXPECT_EQ(s.State(), &s.Knees());
    s.Send("T_JUMP");
    s.PlayTo("Levantarse", 0.75f);
    EXPECT_EQ(s.State(), &s.Knees());
    s.PlayTo("Levantarse", 0.1f);
    EXPECT_EQ(s.State(), s.States().currentIdle);
    EXPECT_EQ(s.Data().walkRecords, &s.Data().records.walkCapote);
    EXPECT_EQ(s.Data().turnRecords, &s.Data().records.turn);
}

TEST(DAvezodKnees, OnlyTheVeronicaActionStartsThePortagayolaAndOnlyOnce)
{
    KneesStage s;
    s.KneelDown();
    s.Send("T_LARGA_RIGHT");
    EXPECT_FALSE(s.Knees().IsPasePlaying());
    s.Send("T_VERONICA_LEFT");
    ASSERT_TRUE(s.Knees().IsPasePlaying());
    EXPECT_EQ(s.Knees().GetClip(), "Portagayola_Left");
    s.PlayTo("Portagayola_Left", 0.2f);
    const float at = s.torero.GetAnimController()->GetClipTime("Portagayola_Left");
    s.Send("T_VERONICA_RIGHT");
    EXPECT_EQ(s.Knees().GetClip(), "Portagayola_Left");
    EXPECT_EQ(s.torero.GetAnimController()->GetClipTime("Portagayola_Left"), at);
}

TEST(DAvezodKnees, PortagayolaReports)
{
    struct Case {
        bool attacking;
        float release;  // share of the clip; 0 plays it out
        std::vector<std::uint32_t> ids;
        bool endsIdle;
    };
    const Case cases[] = {
        {false, 0.4f, {TORERO_PASE_UNSCORED}, true},  // nothing more at its end
        {false, 0.2f, {}, false},                     // cut: back to kneeling
        {true, 0.0f, {TORERO_PASE_SCORED}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacking << " " << c.release);
        KneesStage s;
        s.KneelDown();
        s.torero.SetBullAttacking(c.attacking);
        s.Send("T_VERONICA_RIGHT");
        ASSERT_TRUE(s.Knees().IsPasePlaying());
        if (c.release > 0.0f) {
            s.PlayTo("Portagayola_Right", c.release);
            s.Data().frameStep = 0.0f;
            s.Send("T_PASE1_END");
        }
        s.PlayTo("Portagayola_Right", 1.0f);
        EXPECT_EQ(s.State() == s.States().currentIdle, c.endsIdle);
        ASSERT_EQ(s.log.Ids(), c.ids);
        for (const auto& e : s.log.events) {
            EXPECT_EQ(e.pase, 44);
            EXPECT_EQ(e.distance, 0.0f);
        }
    }
}

}  // namespace
