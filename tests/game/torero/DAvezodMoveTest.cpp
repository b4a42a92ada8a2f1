// Clip-driven walking on the generated torero: the walk clip's root motion
// moves him, loop after loop, and the speed accumulators stay at rest.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/j4Transform.h"
#include "game/corrida/DAvezodParamTable.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "testkit/ToreroStage.h"

namespace {

using testkit::ToreroStage;

std::size_t RowOf(const DAvezodParamTable& table, const char* key)
{
    for (std::size_t r = 0; r < DAvezodParamTable::kRows; ++r) {
        if (std::strcmp(table.Key(r), key) == 0) return r;
    }
    ADD_FAILURE() << key;
    return 0;
}

TEST(DAvezodMove, ClipDrivenWalkingMovesByTheClipLoopAfterLoop)
{
    // The forward walk named after a generated clip that carries root motion:
    // 0.5 to the side and 0.6 ahead in the first 60% of it, then still.
    DAvezodParamTable table;
    table.SetValue(RowOf(table, "WALK_CAPOTE_FORWARD"), "Matar_Principio,0.002f,0.03487f");
    for (const bool byClip : {true, false}) {
        SCOPED_TRACE(byClip);
        ToreroStage s;
        s.torero.ApplyParams(table, 0, DAvezodParamTable::kRows - 1);
        ASSERT_TRUE(s.SetTercio(2));
        s.PlaceTorero(0.0f, 0.0f);
        s.PlaceBull(0.0f, -20.0f);
        s.torero.SetClipDrivenWalk(byClip);
        const float len = s.ClipLength("Matar_Principio");
        ASSERT_GT(len, 0.0f);
        // Two loops and 70% of a third in frames of 5%.
        for (int frame = 0; frame < 54; ++frame) {
            s.Send("T_WALK_FORWARD");
            if (byClip) {
                EXPECT_EQ(s.Data().forwardSpeed, 0.0f);
                EXPECT_EQ(s.Data().lateralSpeed, 0.0f);
            }
            s.Step(0.05f * len);
            // The scene's evaluation, which the stage leaves out, takes the
            // wrapped time into the clip.
            GJ4AnimController* anim = s.torero.GetAnimController();
            anim->SetManagerClipTime("Matar_Principio", anim->GetManagerClipTime("Matar_Principio"));
        }
        const Vector3D at = s.Data().root->Translate;
        if (byClip) {
            // Each wrap restarts the motion from where the last loop ended.
            EXPECT_NEAR(at.x, 1.5f, 0.06f);
            EXPECT_NEAR(at.z, 1.8f, 0.06f);
        } else {
            // The speeds walk him straight ahead.
            EXPECT_EQ(at.x, 0.0f);
            EXPECT_GT(at.z, 0.0f);
            EXPECT_GT(s.Data().forwardSpeed, 0.0f);
        }
    }
}

}  // namespace
