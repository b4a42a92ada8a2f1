// The headless corrida: the real controller on the generated ring, display,
// overlay and ceremonies with the stand-in actors, from the paseillo to its
// end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/GObserver.h"
#include "game/corrida/GCorridaRules.h"
#include "game/corrida/GTercio1.h"
#include "game/corrida/GTercioLate.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GPicadorBullFightEvent.h"
#include "game/records/GScoreCard.h"
#include "testkit/CorridaRig.h"

namespace {

class CodeRecorder : public GObserver {
public:
    CodeRecorder() { Observe(kEventBullFight); }
    void Notify(const GEvent& event) override { codes.push_back(static_cast<const GBullFightEvent&>(event).code); }
    std::vector<std::int32_t> codes;
};

// Tercios of 0.05 minutes, cheat level 0, a clock at 1/60 s: the stand-ins
// report two good picas, two runs placing two banderillas each, scored
// pases, the kill at distance 0.5 and the bull's death.
TEST(CorridaHeadless, RunsFromTheParadeThroughTheTerciosToItsEnd)
{
    testkit::CorridaRig rig;
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    std::vector<std::int32_t> states = {rig.fight->GetState()};
    int inState = 0;
    int mulesFrames = 0;
    for (int i = 0; i < 6000 && !(states.back() == corrida::kStateEnd && rig.fight->GetPendingEvent() == 0); ++i) {
        rig.Frame();
        const std::int32_t state = rig.fight->GetState();
        if (state != states.back()) {
            states.push_back(state);
            inState = 0;
        }
        ++inState;
        if (state == corrida::kStateMules) {
            ++mulesFrames;
        }
        testkit::FakeCorridaTorero* torero = rig.Torero();
        if (state == corrida::kStateTercio1 && inState == 20) {
            torero->Send(TORERO_PASE_SCORED, 36, 0.5f);
            rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
            rig.Picador()->Send(PICADOR_PICA_DONE, 60, 0);
        }
        if (state == corrida::kStateTercio2 && (inState == 20 || inState == 40)) {
            torero->Send(TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0.0f, 0, 1);
            torero->Send(TORERO_PASE_SCORED, 52, 0.0f, 0.0f, 2);
            torero->Send(TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0.0f, 0, 0);
        }
        if (state == corrida::kStateTercio3 && inState == 20) {
            torero->Send(TORERO_PASE_SCORED, 72, 1.5f);
            torero->Send(TORERO_KILL_RESULT, 0, 0.0f, 0.0f, 0, 1);
            torero->Send(TORERO_PASE_SCORED, 70, 0.5f);
            torero->Send(TORERO_KILL_RESULT, 0, 0.0f, 0.0f, 0, 0);
            rig.Bull()->Send(BULL_FIGHT_DEAD);
        }
    }
    // The card's total stays under the lap: the mules take the bull out.
    EXPECT_EQ(states, (std::vector<std::int32_t>{corrida::kStateStart, corrida::kStatePaseillo, corrida::kStateTercio1,
                                                 corrida::kStateTercio2, corrida::kStateTercio3, corrida::kStateMules,
                                                 corrida::kStateEnd}));
    // Nobody touches a key: the mules play their whole clip (3 s) out.
    EXPECT_GE(mulesFrames, 180);
    EXPECT_LE(mulesFrames, 190);
    EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_FINISHED}));
    EXPECT_TRUE(rig.fight->MinimumWorkDone());
    EXPECT_FALSE(rig.fight->WasAborted());
    EXPECT_TRUE(rig.system.boxes.empty());  // every tercio started

    const GScoreCard* card = rig.fight->GetScoreCard();
    ASSERT_NE(card, nullptr);
    auto items = [&](std::uint32_t t) {
        std::vector<std::uint32_t> ids;
        for (const GScoreRecord& record : card->GetTercioScore(t)->GetRecords().Records()) {
            ids.push_back(record.item);
        }
        return ids;
    };
    EXPECT_EQ(items(1), (std::vector<std::uint32_t>{36, 48, 48}));
    EXPECT_EQ(items(2), (std::vector<std::uint32_t>{52, 52}));
    EXPECT_EQ(items(3), (std::vector<std::uint32_t>{72, 70}));
    EXPECT_EQ(card->GetTercioScore(3)->GetRecords().Records()[1].distance, kDistanceNear);
    EXPECT_GT(card->Total(), 0);
    // The bull pen's gate opened and let the bull loose.
    EXPECT_NE(std::find(rig.Bull()->calls.begin(), rig.Bull()->calls.end(), "Activate"), rig.Bull()->calls.end());
    // Two good picas sent the picador out.
    EXPECT_NE(std::find(rig.Picador()->calls.begin(), rig.Picador()->calls.end(), "RequestEntrada"),
              rig.Picador()->calls.end());
}

}  // namespace
