// The menus in the running game on the headless back-ends: the program entry
// runs the real application with the real game UI on the generated screens
// and a stand-in corrida; the mouse and keys come through the fake input
// devices. The player hovers and clicks through the main road: play, a
// national corrida, its set-up, the fight, the pause menu, an aborted fight,
// the game-over screen, the quit confirmation (first no, then yes).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GProgramEntry.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/frontend/GGameUI.h"
#include "game/records/GPlayerSetup.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "platform/input_fake.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/ProgramParts.h"
#include "testkit/TempDir.h"
#include "testkit/UIPlayer.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The fakes, but the real input devices (on the fake input back-end).
class DemoFactory : public testkit::FakeFactory {
public:
    explicit DemoFactory(testkit::Log* log) : testkit::FakeFactory(log), log_(log) {}
    GWindow* CreateWindow() override
    {
        auto* window = new testkit::HandleWindow(log_);
        window->dc = windowDc;
        return window;
    }
    GInputDeviceManager* CreateInputDeviceManager() override { return new GW32InputDeviceManager(); }
    bool DestroyInputDeviceManager(GInputDeviceManager* manager) override
    {
        delete manager;
        return manager != nullptr;
    }

private:
    testkit::Log* log_;
};

// Keeps the requests the game UI sends to the application.
class Requests : public GObserver {
public:
    Requests() { Observe(kEventGameUI); }
    void Notify(const GEvent& event) override
    {
        if (const auto* request = dynamic_cast<const GUIEvent*>(&event)) {
            sent.push_back(request->request);
            modes.push_back(request->mode);
        }
    }
    std::vector<std::int32_t> sent;
    std::vector<std::int32_t> modes;
};

// The program entry makes the application through a plain function.
testkit::FakeGameParts* g_parts = nullptr;
testkit::FakeClock* g_clock = nullptr;
std::function<void(testkit::ScriptedGameUI&)> g_script;
std::vector<std::uint16_t> g_screens;
std::unique_ptr<Requests> g_requests;

GApplication* MakeDemoGame()
{
    GGameParts parts = g_parts->Parts();
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        auto ui = std::make_unique<testkit::ScriptedGameUI>(MakeGameUI(v, d, a, c));
        g_requests = std::make_unique<Requests>();
        ui->beforeUpdate = g_script;
        ui->onSetScreen = [](std::uint16_t screen) { g_screens.push_back(screen); };
        return std::unique_ptr<GInterfaceGameUI>(std::move(ui));
    };
    VOvadErizur* game = CreateGameApplication(std::move(parts));
    game->SetFramePacing([] { return static_cast<std::int64_t>(plat::PerformanceCounter() / 10); },
                         [](std::int64_t micros) { g_clock->Advance(static_cast<std::uint32_t>((micros + 999) / 1000)); });
    return game;
}

using Ui = testkit::UIScript<testkit::ScriptedGameUI>;

TEST(FrontendDemonstration, TheMenusLeadIntoAFightAndOut)
{
    testkit::FakeClock clock;
    testkit::NullAudio audio;
    testkit::HeadlessSurface surface(kWidth, kHeight);
    ASSERT_TRUE(surface.Ok());
    plat::FakeInput input;
    input.Install();
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    for (const char* family : {"startup", "loading", "guiscreens"}) {
        ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data",
                                          tools::GameDataOptions())
                        .ok)
            << family;
    }

    testkit::Log platformLog;
    DemoFactory factory(&platformLog);
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    system.postQuit = true;

    // The fight: Escape leaves it for the pause menu; the second time it is
    // aborted after a few frames.
    testkit::FakeGameParts parts;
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
    g_script = [&](testkit::ScriptedGameUI& ui) { player(ui); };
    g_parts = &parts;
    g_clock = &clock;
    g_screens.clear();
    testkit::ProbingHost host;

    EXPECT_EQ(RunProgramEntry(system, factory, host, &MakeDemoGame), 0);

    EXPECT_TRUE(player.Done()) << "the script stopped at " << player.Stopped();
    EXPECT_EQ(player.begun, (std::vector<std::string>{"1", "2", "7", "19", "5", "25", "1", "6", "1", "6"}));
    const gamedata::GuiRgb n = gamedata::GuiStateColour(gamedata::GuiKind::Button, 0);
    const gamedata::GuiRgb h = gamedata::GuiStateColour(gamedata::GuiKind::Button, 1);
    EXPECT_TRUE(testkit::PixelNear(normal, {n.r, n.g, n.b, 255}));
    EXPECT_TRUE(testkit::PixelNear(hovered, {h.r, h.g, h.b, 255})) << "the pointer lights PLAYGAME up";
    ASSERT_NE(g_requests, nullptr);
    EXPECT_EQ(g_requests->sent, (std::vector<std::int32_t>{UIR_SELECT_MODE, UIR_START_FIGHT, UIR_RESUME_FIGHT,
                                                           UIR_LEAVE_FIGHT, UIR_EXIT_APP}));
    EXPECT_EQ(g_requests->modes.front(), GM_INTERNATIONAL) << "a national corrida is a single corrida";
    EXPECT_FALSE(toreroAtStart.empty()) << "the set-up reached the fight's player set-up";
    EXPECT_FALSE(guiRulesAtStart) << "the fight starts without the menus' bindings";
    ASSERT_FALSE(g_screens.empty());
    EXPECT_EQ(g_screens.back(), SCR_EXIT_CREDITS) << "the credits show on the way out";
    EXPECT_EQ(system.quits, 1);
    EXPECT_TRUE(system.boxes.empty());
    g_script = nullptr;
    g_requests.reset();
    plat::ResetMessageQueue();
}

}  // namespace
