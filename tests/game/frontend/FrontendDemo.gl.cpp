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
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class Host : public GProgramHost {
public:
    bool ProbeVideo() override { return true; }
    bool ProbeInput() override { return true; }
    bool ProbeSound() override { return true; }
    void* LoadKillLibrary() override { return nullptr; }
    KillFunction FindKillFunction(void*) override { return nullptr; }
    void FreeKillLibrary(void*) override {}
};

// A window with a handle, so that the input devices take it.
class DemoWindow : public testkit::FakeWindow {
public:
    using testkit::FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return dc; }
};

// The fakes, but the real input devices (on the fake input back-end).
class DemoFactory : public testkit::FakeFactory {
public:
    explicit DemoFactory(testkit::Log* log) : testkit::FakeFactory(log), log_(log) {}
    GWindow* CreateWindow() override
    {
        auto* window = new DemoWindow(log_);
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

// The real game UI, with the test's script run before each of its frames.
class ScriptedUI : public GInterfaceGameUI {
public:
    explicit ScriptedUI(std::unique_ptr<GInterfaceGameUI> real) : real_(std::move(real)) {}
    bool SetLearnCategory(std::int32_t category) override { return real_->SetLearnCategory(category); }
    bool SetManoAManoResult(GScoreCard* a, GScoreCard* b) override { return real_->SetManoAManoResult(a, b); }
    bool SetPlayerSetups(GPlayerSetup* a, GPlayerSetup* b) override { return real_->SetPlayerSetups(a, b); }
    bool SetScreen(std::uint16_t screen) override
    {
        screens->push_back(screen);
        return real_->SetScreen(screen);
    }
    bool Update() override
    {
        if (script) {
            script(*this);
        }
        return real_->Update();
    }
    GGameUI& Real() { return static_cast<GGameUI&>(*real_); }

    std::vector<std::uint16_t>* screens = nullptr;  // outlives the game UI
    std::function<void(ScriptedUI&)> script;

private:
    std::unique_ptr<GInterfaceGameUI> real_;
};

// The program entry makes the application through a plain function.
testkit::FakeGameParts* g_parts = nullptr;
testkit::FakeClock* g_clock = nullptr;
std::function<void(ScriptedUI&)> g_script;
std::vector<std::uint16_t> g_screens;
std::unique_ptr<Requests> g_requests;

GApplication* MakeDemoGame()
{
    GGameParts parts = g_parts->Parts();
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        auto ui = std::make_unique<ScriptedUI>(MakeGameUI(v, d, a, c));
        g_requests = std::make_unique<Requests>();
        ui->script = g_script;
        ui->screens = &g_screens;
        return std::unique_ptr<GInterfaceGameUI>(std::move(ui));
    };
    VOvadErizur* game = CreateGameApplication(std::move(parts));
    game->SetFramePacing([] { return static_cast<std::int64_t>(plat::PerformanceCounter() / 10); },
                         [](std::int64_t micros) { g_clock->Advance(static_cast<std::uint32_t>((micros + 999) / 1000)); });
    return game;
}

gamedata::GuiRect RectOf(int screen, const std::string& name)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == name) {
            return widget.rect;
        }
    }
    ADD_FAILURE() << "no widget " << name;
    return {};
}

int PixelX(const gamedata::GuiRect& r) { return static_cast<int>((r.x0 + r.x1) / 2 / 8 * kWidth); }
int PixelY(const gamedata::GuiRect& r) { return static_cast<int>(-(r.y0 + r.y1) / 2 / 6 * kHeight); }

// The player's hand: puts the pointer on a widget, clicks it over two
// frames, or presses a key.
struct Hand {
    plat::FakeInput& input;

    void PointAt(int screen, const std::string& name)
    {
        const gamedata::GuiRect r = RectOf(screen, name);
        input.cursorX = PixelX(r);
        input.cursorY = PixelY(r);
        input.MoveMouse(1, 0);
    }
    void Press(bool down) { input.SetMouseButton(0, down); }
};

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

    // The menus, frame by frame: each step waits for its screen, then points,
    // presses and releases over three frames.
    Hand hand{input};
    const std::string playGame = "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002";
    const std::string exitButton = "BTN_GRP_01_EXIT\xC7" "LOAD_006";
    struct Step {
        int screen;
        std::string button;
    };
    const std::vector<Step> steps = {
        {1, playGame},
        {2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007"},
        {7, ""},  // the torero screen: on to the set-up, as the flow's set-up state would
        {19, "BTN_LOAD\xC7" "LOAD_002"},
        {5, "BTN_GRP_CONTINUE"},
        {25, "BTN_BACK\xC7" "LOAD_001"},
        {1, exitButton},
        {6, "BTN_GRP_01_NO\xC7" "RETURN"},
        {1, exitButton},
        {6, "BTN_GRP_01_YES\xC7" "EXITAPP"},
    };
    std::size_t step = 0;
    int frame = 0;
    bool hoverChecked = false;
    testkit::Rgba normal{};
    testkit::Rgba hovered{};
    std::vector<std::uint16_t> visited;
    g_script = [&](ScriptedUI& ui) {
        if (step >= steps.size()) {
            return;
        }
        const Step& s = steps[step];
        if (ui.Real().GetScreen() != s.screen || !ui.Real().IsReady() || ui.Real().GetDirector() == nullptr) {
            frame = 0;
            return;
        }
        if (s.button.empty()) {
            visited.push_back(static_cast<std::uint16_t>(s.screen));
            ++step;
            ui.SetScreen(SCR_CFG_SCENE);
            return;
        }
        const gamedata::GuiRect r = RectOf(s.screen, s.button);
        const int glY = kHeight - 1 - PixelY(r);
        switch (frame++) {
        case 0:
            break;  // a frame drawn before the pointer comes
        case 1:
            if (!hoverChecked) {
                normal = testkit::ReadPixel(PixelX(r), glY);
            }
            hand.PointAt(s.screen, s.button);
            break;
        case 3:
            if (!hoverChecked) {
                hovered = testkit::ReadPixel(PixelX(r), glY);
                hoverChecked = true;
            }
            hand.Press(true);
            break;
        case 4:
            hand.Press(false);
            visited.push_back(static_cast<std::uint16_t>(s.screen));
            ++step;
            frame = 0;
            break;
        default:
            break;
        }
    };
    g_parts = &parts;
    g_clock = &clock;
    g_screens.clear();
    Host host;

    EXPECT_EQ(RunProgramEntry(system, factory, host, &MakeDemoGame), 0);

    EXPECT_EQ(step, steps.size()) << "the script stopped at step " << step;
    EXPECT_EQ(visited, (std::vector<std::uint16_t>{1, 2, 7, 19, 5, 25, 1, 6, 1, 6}));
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
