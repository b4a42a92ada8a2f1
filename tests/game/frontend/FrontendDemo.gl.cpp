// The menus in the running game on the headless back-ends: the program entry
// runs the real application with the real game UI on the generated screens
// and a stand-in corrida; the mouse and keys come through the fake input
// devices. The player hovers and clicks through the main road: play, a
// national corrida, its set-up, the fight, the pause menu, an aborted fight,
// the game-over screen, the quit confirmation (first no, then yes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "game/frontend/GGameUI.h"
#include "game/records/GPlayerSetup.h"
#include "gamedata/GuiScreens.h"
#include "platform/input_fake.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/MenuProgram.h"
#include "testkit/ProgramParts.h"
#include "testkit/UIPlayer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Ui = testkit::UIScript<testkit::ScriptedGameUI>;

TEST(FrontendDemonstration, TheMenusLeadIntoAFightAndOut)
{
    testkit::MenuProgram program(kWidth, kHeight);
    ASSERT_TRUE(program.surface.Ok());
    ASSERT_TRUE(program.Build({"startup", "loading", "guiscreens"}));
    plat::FakeInput& input = program.input;
    testkit::RealPartsFactory factory(&program.platformLog, {.clock = false, .sound = false});

    // The fight: Escape leaves it for the pause menu; the second time it is
    // aborted after a few frames.
    testkit::FakeGameParts& parts = program.parts;
    int fights = 0;
    std::string toreroAtStart;
    bool guiRulesAtStart = true;
    parts.setUpFight = [&](testkit::FakeBullFight& fight) {
        fight.onStart = [&](GJ4Renderer*, std::vector<GJ4Viewport*>&, GWindow*, GDataPath*,
                            GApplicationCommon* application) {
            if (fights == 0 && fight.lastPlayer) {
                toreroAtStart = fight.lastPlayer->GetToreroName();
                guiRulesAtStart = false;
                for (const GInputRule* rule : application->GetInputLogic()->Rules()) {
                    guiRulesAtStart = guiRulesAtStart || rule->name.rfind("GUI_", 0) == 0;
                }
            }
            return true;
        };
        fight.onUpdate = [&](testkit::FakeBullFight& f) {
            if (f.IsPaused()) {
                return;
            }
            const int frame = f.updates;
            if (fights == 0 && frame == 3) {
                input.SetKey(plat::dik::ESCAPE, true);
            } else if (fights == 0 && frame == 5 && input.keys[plat::dik::ESCAPE]) {
                input.SetKey(plat::dik::ESCAPE, false);
                ++fights;
                f.Send(BFE_LEAVE);
            } else if (fights == 1 && frame > 12) {
                ++fights;
                f.AbortCorrida();
            }
        };
    };

    // The menus, frame by frame: each step waits for its screen, then points
    // and rests a frame, presses and releases. The first click reads its
    // button before and under the pointer.
    const std::string playGame = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";
    const std::string exitButton = "BTN_GRP_01_EXIT\xC7" "LOAD_006";
    testkit::Rgba normal{};
    testkit::Rgba hovered{};
    // The looks run as the pointer comes and as the button goes down.
    auto click = [](int screen, const std::string& widget, Ui::Look pointed = nullptr, Ui::Look pressed = nullptr) {
        return Ui::Idle(1) + Ui::PointAt(screen, widget).Then(std::move(pointed)) + Ui::Idle(1) +
               Ui::Button(true).Then(std::move(pressed)) + Ui::Button(false);
    };
    auto readPlayGame = [&playGame](testkit::Rgba* pixel) -> Ui::Look {
        return [&playGame, pixel](auto&) { *pixel = testkit::WidgetPixel(1, playGame, kWidth, kHeight); };
    };
    Ui::Player player(&input,
                      {
                          Ui::On(1, {click(1, playGame, readPlayGame(&normal), readPlayGame(&hovered))}),
                          Ui::On(2, {click(2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007")}),
                          // The torero screen: on to the set-up, as the flow's set-up state would.
                          Ui::On(7, {Ui::Check([](testkit::ScriptedGameUI& ui) { ui.SetScreen(SCR_CFG_SCENE); })}),
                          Ui::On(19, {click(19, "BTN_LOAD\xC7" "LOAD_002")}),
                          Ui::On(5, {click(5, "BTN_GRP_CONTINUE")}),
                          Ui::On(25, {click(25, "BTN_BACK\xC7" "LOAD_001")}),
                          Ui::On(1, {click(1, exitButton)}),
                          Ui::On(6, {click(6, "BTN_GRP_01_NO\xC7" "RETURN")}),
                          Ui::On(1, {click(1, exitButton)}),
                          Ui::On(6, {click(6, "BTN_GRP_01_YES\xC7" "EXITAPP")}),
                      },
                      kWidth, kHeight);
    EXPECT_EQ(program.Run(factory, [&](testkit::ScriptedGameUI& ui) { player(ui); }), 0);

    EXPECT_TRUE(player.Done()) << "the script stopped at " << player.Stopped();
    EXPECT_EQ(player.begun, (std::vector<std::string>{"1", "2", "7", "19", "5", "25", "1", "6", "1", "6"}));
    const gamedata::GuiRgb n = gamedata::GuiStateColour(gamedata::GuiKind::Button, 0);
    const gamedata::GuiRgb h = gamedata::GuiStateColour(gamedata::GuiKind::Button, 1);
    EXPECT_TRUE(testkit::PixelNear(normal, {n.r, n.g, n.b, 255}));
    EXPECT_TRUE(testkit::PixelNear(hovered, {h.r, h.g, h.b, 255})) << "the pointer lights PLAYGAME up";
    ASSERT_NE(program.requests, nullptr);
    EXPECT_EQ(program.requests->Numbers(), (std::vector<std::int32_t>{UIR_SELECT_MODE, UIR_START_FIGHT,
                                                                      UIR_RESUME_FIGHT, UIR_LEAVE_FIGHT, UIR_EXIT_APP}));
    EXPECT_EQ(program.requests->Modes().front(), GM_INTERNATIONAL) << "a national corrida is a single corrida";
    EXPECT_FALSE(toreroAtStart.empty()) << "the set-up reached the fight's player set-up";
    EXPECT_FALSE(guiRulesAtStart) << "the fight starts without the menus' bindings";
    ASSERT_FALSE(program.screens.empty());
    EXPECT_EQ(program.screens.back(), SCR_EXIT_CREDITS) << "the credits show on the way out";
    EXPECT_EQ(program.system.quits, 1);
    EXPECT_TRUE(program.system.boxes.empty());
}

}  // namespace
