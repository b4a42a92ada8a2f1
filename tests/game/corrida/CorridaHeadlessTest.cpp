// The headless corrida: the real controller on the generated ring, display,
// overlay and ceremonies with the stand-in actors, from the paseillo to its
// end.
#include <gtest/gtest.h>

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

TEST(CorridaHeadless, RunsFromTheParadeThroughTheTerciosToItsEnd)
{
    testkit::CorridaRig rig;
    CodeRecorder codes;
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    std::vector<std::int32_t> states;
    std::int32_t lastState = 0;
    int inState = 0;
    for (int i = 0; i < 6000 && rig.fight->GetState() != corrida::kStateEnd; ++i) {
        rig.Frame();
        const std::int32_t state = rig.fight->GetState();
        if (state != lastState) {
            states.push_back(state);
            lastState = state;
            inState = 0;
        }
        ++inState;
        testkit::FakeCorridaTorero* torero = rig.Torero();
        if (state == corrida::kStateTercio1 && inState == 20) {
            rig.Picador()->Send(PICADOR_PICA_DONE, 50, 1);
            torero->Send(TORERO_PASE_SCORED, 36, 0.5f);
            rig.Picador()->Send(PICADOR_PICA_DONE, 60, 0);
        }
        if (state == corrida::kStateTercio2 && (inState == 20 || inState == 40)) {
            torero->Send(TORERO_PASE_SCORED, 52, 0.0f, 0.0f, 2);
        }
        if (state == corrida::kStateTercio3 && inState == 20) {
            torero->Send(TORERO_PASE_SCORED, 72, 1.5f);
            torero->Send(TORERO_PASE_SCORED, 70, 0.5f);
            rig.Bull()->Send(BULL_FIGHT_DEAD);
        }
    }
    EXPECT_EQ(rig.fight->GetState(), corrida::kStateEnd) << rig.quiet.Text();
    for (auto s : states) std::printf("%d ", s);
    std::printf("\n");
    EXPECT_EQ(codes.codes, (std::vector<std::int32_t>{BFE_FINISHED}));
    EXPECT_TRUE(rig.fight->MinimumWorkDone());
}

}  // namespace
