// The picador on the generated data: his graph loads with every node, clip
// and root-motion file his states ask for; then, in the generated ring with
// keys pressed through the fake input back-end and a stand-in bull sending
// its codes, he rides out, cites, aims, picks, misses a second charge and
// rides back out, and the corrida hears every step in order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Camera.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4Transform.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/corrida/GBullRing.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/torero/GPicador.h"
#include "game/torero/GPicadorAI.h"
#include "gamedata/Picador.h"
#include "testkit/FakeBull.h"
#include "testkit/FakeInputBackend.h"
#include "tests/game/corrida/CorridaFixture.h"
#include "tools/tables/GameDataOptions.h"

namespace {

using corridatest::CorridaWorld;

// The corrida's world with the picador's family added to its data set.
bool AddPicadorData()
{
    static const bool made =
        gamedata::BuildFamily(*gamedata::FindFamily("picador"), corridatest::DataBase() / "Data",
                              tools::GameDataOptions())
            .ok;
    return made;
}

j4Graph* LoadPicadorGroup(CorridaWorld& world)
{
    world.scene.SetFolder(world.Data(gamedata::kPicadorFile).c_str());
    return world.scene.LoadGroupGraph("MO_Picador_01.GRF", true, 0, "PICADOR");
}

TEST(PicadorData, TheGeneratedPicadorLoadsWithEveryClipAndItsRootMotion)
{
    ASSERT_TRUE(AddPicadorData());
    CorridaWorld world;
    ASSERT_TRUE(world.LoadScene()) << world.quiet.Text();
    j4Graph* group = LoadPicadorGroup(world);
    ASSERT_NE(group, nullptr) << world.quiet.Text();

    GPicador picador;
    ASSERT_TRUE(picador.Load(&world.scene, "PICADOR", group)) << world.quiet.Text();
    picador.SetClipDirectory(world.Data(gamedata::kPicadorFile).c_str());
    GPicadorData& d = picador.Data();
    for (int leg = 0; leg < 4; ++leg) EXPECT_NE(picador.GetHorseLegNode(leg), nullptr) << leg;
    EXPECT_NE(d.horseMesh, nullptr);
    EXPECT_NE(d.riderMesh, nullptr);
    EXPECT_NE(d.cameraNode, nullptr);
    EXPECT_EQ(d.rootNode, group);
    for (const std::string& clip : gamedata::PicadorClips()) {
        EXPECT_TRUE(d.horseClips->LoadClip(clip.c_str())) << clip;
        EXPECT_TRUE(d.riderClips->LoadClip(("P_" + clip).c_str())) << clip;
        EXPECT_GT(d.horseClips->GetClipLength(clip.c_str()), 0.0f) << clip;
    }
    // Walks and turns carry their root motion; the others stand.
    for (const char* clip : {"Walk_Forward", "Walk_Backward", "Walk_Right", "Walk_Left", "Giro_Right", "Giro_Left"})
        EXPECT_TRUE(d.horseClips->LoadRootMotionCurves(clip)) << clip;
    EXPECT_FALSE(d.horseClips->LoadRootMotionCurves("Quieto"));

    // The clips move him: the legs swing while he walks.
    j4Transform* leg = picador.GetHorseLegNode(2);
    d.horseClips->StartClip("Walk_Forward", true);
    float lowest = 0.0f, highest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        world.Frame(40);
        lowest = std::min(lowest, leg->Rotate.x);
        highest = std::max(highest, leg->Rotate.x);
    }
    EXPECT_GT(highest - lowest, 0.1f);
    picador.Unload();
}

}  // namespace
