#include <gtest/gtest.h>

#include <vector>

#include "framework/GObserver.h"
#include "game/corrida/GBullFight.h"

namespace {

class CodeRecorder : public GObserver {
public:
    void Notify(const GEvent& event) override
    {
        if (event.GetId() == kEventBullFight) {
            codes.push_back(static_cast<const GBullFightEvent&>(event).code);
        }
    }
    std::vector<std::int32_t> codes;
};

// The checks that abort a corrida run every frame; the game mode hears of it
// once.
TEST(BullFight, AbortingTellsTheGameModeOnce)
{
    GBullFight fight;
    CodeRecorder recorder;
    ASSERT_TRUE(recorder.Observe(kEventBullFight));
    EXPECT_FALSE(fight.WasAborted());
    EXPECT_TRUE(fight.AbortCorrida());
    EXPECT_TRUE(fight.AbortCorrida());
    EXPECT_TRUE(fight.WasAborted());
    EXPECT_EQ(recorder.codes, (std::vector<std::int32_t>{BFE_ABORTED}));
    recorder.StopObserving(kEventBullFight);
}

}  // namespace
