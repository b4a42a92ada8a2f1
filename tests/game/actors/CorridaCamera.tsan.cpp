// What the player sees of the fight through the corrida's own camera, on
// the generated data with the real torero, bull and picador.
#include <gtest/gtest.h>

#include "game/corrida/GCorridaRules.h"
#include "testkit/ActorsInView.h"
#include "testkit/CorridaRig.h"

namespace {

using testkit::CorridaRig;

// The first tercio opens on the bull coming out of the pen; then the fight
// camera takes over while the torero waits at his burladero, close to the
// barrier, so the camera watches him from the nearest television camera.
// From there the torero and the bull must both be in view (before the
// cameras stood low in the callejón, beside him, and he and the bull were
// seldom on screen together).
TEST(CorridaCamera, TheFightCameraKeepsTheToreroAndTheBullInView)
{
    CorridaRig::Options options;
    options.realActors = true;
    options.ini = "[GENERAL]\nCHEATCODELEVEL=0\nTIME_TERCIO1=2\nTIME_TERCIO2=2\nTIME_TERCIO3=2\n";
    CorridaRig rig(options);
    ASSERT_TRUE(rig.Start()) << rig.quiet.Text();
    ASSERT_TRUE(rig.RunUntilState(corrida::kStateTercio1, 5000));
    bool onBull = false;
    for (int i = 0; i < 4000 && !(onBull && rig.fight->GetControlledActor() == 1); ++i) {
        rig.Frame();
        onBull = onBull || rig.fight->GetControlledActor() == 4;
    }
    ASSERT_TRUE(onBull) << "the opening shows the bull";
    ASSERT_EQ(rig.fight->GetControlledActor(), 1);

    // Until the picador rides in and the camera turns to him, or 20 s.
    int ticks = 0, torero = 0, bull = 0, both = 0;
    for (int i = 0; i < 1200 && rig.fight->GetControlledActor() == 1; ++i) {
        rig.Frame();
        const testkit::ActorsInView seen = testkit::ViewOfActors(*rig.fight, *rig.ViewportAt(2));
        ASSERT_TRUE(seen.camera);
        ++ticks;
        torero += seen.torero;
        bull += seen.bull;
        both += seen.torero && seen.bull;
    }
    ASSERT_GE(ticks, 600);
    EXPECT_GE(both * 4, ticks * 3) << "torero " << torero << ", bull " << bull << ", both " << both << " of "
                                   << ticks;
}

}  // namespace
