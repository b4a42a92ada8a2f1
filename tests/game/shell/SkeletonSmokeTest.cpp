// The real skeleton menus, corrida and school in the application, driven by
// keys on the generated data set, with an engine renderer that draws nothing.
#include <gtest/gtest.h>

#include "game/actors/GCorridaActors.h"
#include "game/corrida/GBullFight.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/school/GEscuela.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "gamedata/GameData.h"
#include "platform/msgqueue.h"
#include "tests/game/shell/GameRig.h"
#include "testkit/FakeInputDevice.h"
#include "tools/tables/GameDataOptions.h"

namespace {

TEST(SkeletonSmoke, ReturnAndEscapeTakeTheGameThroughOneCorridaAndOut)
{
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok);
    testkit::Log log;
    testkit::FakeFactory factory(&log);
    factory.windowDc = static_cast<plat::WindowId>(1);
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    GGameParts parts;
    parts.makeBullFight = &MakeRealBullFight;
    parts.makeEscuela = &MakeEscuela;
    parts.makeGameUI = &MakeGameUI;
    shelltest::RecordingGame game(std::move(parts));
    game.SetFramePacing({}, {});
    ASSERT_TRUE(game.Init(&factory, &system));
    auto* devices = static_cast<testkit::FakeInputDeviceManager*>(game.GetInputDeviceManager());
    ASSERT_NE(devices->keyboard, nullptr);
    auto* ui = static_cast<GGameUI*>(game.GetGameUI());

    // Presses a key for one frame and lets it go in the next; then one more
    // frame for the flow to take the posted event.
    auto press = [&](const char* key) {
        devices->keyboard->Hold(key, true);
        game.Tick();
        devices->keyboard->Hold(key, false);
        game.Tick();
    };

    game.Tick();
    game.Tick();
    ASSERT_EQ(game.GetState(), FS_MENU);
    EXPECT_EQ(ui->GetScreen(), SCR_MAIN_MENU);
    EXPECT_NE(game.GetViewport(kViewportGUI)->scene->graph, nullptr) << "the menu backdrop";

    // Return takes each menu's first choice: play, the national corrida, the
    // torero's name, then the set-up's start.
    press("RETURN");
    game.Tick();
    EXPECT_EQ(ui->GetScreen(), 2);
    press("RETURN");
    game.Tick();
    EXPECT_EQ(ui->GetScreen(), SCR_USER_NAME);
    // The name field takes keys once clicked; this renderer draws nothing to
    // click on, so the name goes in as typing would leave it.
    auto* names = dynamic_cast<GUserNameDirector*>(ui->GetDirector());
    ASSERT_NE(names, nullptr);
    names->nameField->RefreshText("Ana");
    press("RETURN");
    game.Tick();
    EXPECT_EQ(ui->GetScreen(), SCR_CFG_SCENE);
    press("RETURN");
    game.Tick();  // the fight is asked for a frame after the start
    EXPECT_EQ(game.GetState(), FS_START_GAME);
    EXPECT_EQ(game.GetModeIndex(), GM_INTERNATIONAL);
    GJ4Viewport* ring = game.GetViewport(kViewportGame);
    EXPECT_NE(ring->scene->FindNode("SandShape"), nullptr) << "the player's ring loaded";
    EXPECT_TRUE(system.boxes.empty());
    EXPECT_NE(ring->scene->FindNode("Matador"), nullptr) << "the torero loaded with the ring";

    // The opening parade begins; any key skips it, and Escape then asks to
    // leave the first tercio.
    auto* fight = static_cast<GBullFight*>(game.GetBullFight());
    game.Tick();
    EXPECT_EQ(fight->GetState(), 2);
    EXPECT_TRUE(ring->IsVisible());
    press("RETURN");
    game.Tick();
    EXPECT_EQ(fight->GetState(), 3);
    press("ESCAPE");
    game.Tick();
    EXPECT_EQ(game.GetState(), FS_PAUSE_MENU);
    EXPECT_EQ(ui->GetScreen(), SCR_INGAME_CORRIDA);

    press("RETURN");
    game.Tick();
    EXPECT_EQ(game.GetState(), FS_RESUME_GAME);

    press("ESCAPE");
    game.Tick();
    ASSERT_EQ(game.GetState(), FS_PAUSE_MENU);
    press("ESCAPE");
    game.Tick();
    EXPECT_EQ(game.GetState(), FS_MENU);
    EXPECT_FALSE(ring->IsVisible());

    // Escape asks whether to leave; Return says yes.
    press("ESCAPE");
    game.Tick();
    EXPECT_EQ(ui->GetScreen(), 6);
    press("RETURN");
    EXPECT_EQ(game.GetState(), FS_QUIT);
    EXPECT_TRUE(game.Shutdown());
    plat::ResetMessageQueue();
}

}  // namespace
