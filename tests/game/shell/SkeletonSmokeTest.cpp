// The real skeleton menus, corrida and school in the application on the
// generated data set, with an engine renderer that draws nothing: the menus
// are clicked, the corrida takes its keys, and the menus ignore keys.
#include <gtest/gtest.h>

#include "game/actors/GCorridaActors.h"
#include "game/corrida/GBullFight.h"
#include "framework/GInputCursor.h"
#include "framework/GInputLogic.h"
#include "framework/GInputRule.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/school/GEscuela.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "platform/msgqueue.h"
#include "tests/game/shell/GameRig.h"
#include "testkit/FakeInputDevice.h"
#include "tools/tables/GameDataOptions.h"

namespace {

TEST(SkeletonSmoke, ClicksTakeTheGameThroughOneCorridaAndOutAndMenusIgnoreKeys)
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

    // A click on a widget of the generated screen, as the input logic
    // reports it (the pointer there, then the left button), and two frames
    // for the game UI and the flow to act on it.
    auto click = [&](int screen, const std::string& node) {
        gamedata::GuiRect r{};
        bool found = false;
        for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
            if (widget.name == node) {
                r = widget.rect;
                found = true;
            }
        }
        ASSERT_TRUE(found) << node;
        GInputCursor cursor("MOUSE");
        cursor.rawX = (r.x0 + r.x1) / 2 / 8.0f * ui->GetContext().screenWidth;
        cursor.rawY = -(r.y0 + r.y1) / 2 / 6.0f * ui->GetContext().screenHeight;
        for (const char* action : {"GUI_MOUSE", "GUI_MOUSE_LEFT"}) {
            GInputRule rule;
            rule.name = action;
            GInputLogicEvent event(nullptr, &rule);
            event.GetData().AddCursor(&cursor);
            ui->Notify(event);
        }
        game.Tick();
        game.Tick();
    };

    game.Tick();
    game.Tick();
    ASSERT_EQ(game.GetState(), FS_MENU);
    EXPECT_EQ(ui->GetScreen(), SCR_MAIN_MENU);
    EXPECT_NE(game.GetViewport(kViewportGUI)->scene->graph, nullptr) << "the menu backdrop";

    // Return and Escape on a menu do nothing.
    press("RETURN");
    press("ESCAPE");
    game.Tick();
    EXPECT_EQ(ui->GetScreen(), SCR_MAIN_MENU);

    // Play, the national corrida, the torero's name, then the set-up's start.
    click(1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002");
    EXPECT_EQ(ui->GetScreen(), 2);
    click(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007");
    EXPECT_EQ(ui->GetScreen(), SCR_USER_NAME);
    // The name goes in as typing would leave it.
    auto* names = dynamic_cast<GUserNameDirector*>(ui->GetDirector());
    ASSERT_NE(names, nullptr);
    names->nameField->RefreshText("Ana");
    click(7, "BTN_OK\xC7" "LOAD_002");
    EXPECT_EQ(ui->GetScreen(), SCR_CFG_SCENE);
    click(19, "BTN_LOAD\xC7" "LOAD_002");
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

    // On the pause menu the keys change nothing: Escape does not leave the
    // fight, Return does not resume it.
    for (const char* key : {"ESCAPE", "RETURN"}) {
        press(key);
        game.Tick();
        EXPECT_EQ(game.GetState(), FS_PAUSE_MENU) << key;
    }
    click(5, "BTN_GRP_CONTINUE");
    EXPECT_EQ(game.GetState(), FS_RESUME_GAME);

    press("ESCAPE");
    game.Tick();
    ASSERT_EQ(game.GetState(), FS_PAUSE_MENU);
    click(5, "BTN_GRP_EXIT");
    game.Tick();
    EXPECT_EQ(game.GetState(), FS_MENU);
    EXPECT_FALSE(ring->IsVisible());

    // Exit asks whether to leave; yes ends the program.
    click(1, "BTN_GRP_01_EXIT\xC7" "LOAD_006");
    EXPECT_EQ(ui->GetScreen(), 6);
    click(6, "BTN_GRP_01_YES\xC7" "EXITAPP");
    EXPECT_EQ(game.GetState(), FS_QUIT);
    EXPECT_TRUE(game.Shutdown());
    plat::ResetMessageQueue();
}

}  // namespace
