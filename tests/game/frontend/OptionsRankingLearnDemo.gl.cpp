// The options, rankings and pass catalogue in the running game on the
// headless back-ends: the program entry runs the real application with the
// real game UI on the generated screens; the mouse and keys come through
// the fake input devices. The player turns the effects off, a video switch,
// binds Q and tries SPACE on the keys tab, OKs, looks at the rankings of
// three saved players, then the test opens the pass catalogue as the
// school's pause would, learns a muleta pass, leaves, and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4Texture.h"
#include "framework/GIniFile.h"
#include "framework/GObserver.h"
#include "framework/GProgramEntry.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GLearnDirector.h"
#include "game/frontend/GOptionsDirector.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GUITextField.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/TempDir.h"
#include "tests/game/frontend/RankingProfiles.h"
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

class DemoWindow : public testkit::FakeWindow {
public:
    using testkit::FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return dc; }
};

// The fakes, but the real input devices (on the fake input back-end) and
// the real sound render (on the null audio sink).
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
    GSoundRender* CreateSoundRender(int kind) override { return kind == 2 ? new GW32DX8SoundRender() : nullptr; }
    bool DestroySoundRender(GSoundRender* render) override
    {
        delete render;
        return render != nullptr;
    }
    bool DestroyInputDeviceManager(GInputDeviceManager* manager) override
    {
        delete manager;
        return manager != nullptr;
    }

private:
    testkit::Log* log_;
};

// Every request the game UI sends to the application, as sent.
class Requests : public GObserver {
public:
    Requests() { Observe(kEventGameUI); }
    void Notify(const GEvent& event) override
    {
        if (const auto* request = dynamic_cast<const GUIEvent*>(&event)) {
            sent.push_back(*request);
        }
    }
    std::vector<std::int32_t> Numbers() const
    {
        std::vector<std::int32_t> out;
        for (const GUIEvent& e : sent) {
            out.push_back(e.request);
        }
        return out;
    }
    std::vector<GUIEvent> sent;
};

// The real game UI, with the test's script run before each of its frames.
class ScriptedUI : public GInterfaceGameUI {
public:
    explicit ScriptedUI(std::unique_ptr<GInterfaceGameUI> real) : real_(std::move(real)) {}
    bool SetLearnCategory(std::int32_t category) override { return real_->SetLearnCategory(category); }
    bool SetManoAManoResult(GScoreCard* a, GScoreCard* b) override { return real_->SetManoAManoResult(a, b); }
    bool SetPlayerSetups(GPlayerSetup* a, GPlayerSetup* b) override { return real_->SetPlayerSetups(a, b); }
    bool SetScreen(std::uint16_t screen) override { return real_->SetScreen(screen); }
    bool Update() override
    {
        if (script) {
            script(Real());
        }
        return real_->Update();
    }
    GGameUI& Real() { return static_cast<GGameUI&>(*real_); }
    std::function<void(GGameUI&)> script;

private:
    std::unique_ptr<GInterfaceGameUI> real_;
};

testkit::FakeGameParts* g_parts = nullptr;
testkit::FakeClock* g_clock = nullptr;
std::function<void(GGameUI&)> g_script;
std::unique_ptr<Requests> g_requests;

GApplication* MakeDemoGame()
{
    GGameParts parts = g_parts->Parts();
    parts.makeGameUI = [](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        auto ui = std::make_unique<ScriptedUI>(MakeGameUI(v, d, a, c));
        g_requests = std::make_unique<Requests>();
        ui->script = g_script;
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
testkit::Rgba PixelOf(int screen, const std::string& name)
{
    const gamedata::GuiRect r = RectOf(screen, name);
    return testkit::ReadPixel(PixelX(r), kHeight - 1 - PixelY(r));
}

// Pixels of a field's texture in the text colour (white on orange).
int BrightPixels(const GUITextField& field)
{
    const j4Texture* texture = field.GetModel()->GetStateTexture(0);
    if (!texture || !texture->PixelMapArray || !texture->PixelMapArray[0] || texture->BytesPerPixel != 4) {
        return -1;
    }
    int bright = 0;
    const std::uint8_t* p = texture->PixelMapArray[0];
    for (int i = 0; i < texture->Width * texture->Height; ++i, p += 4) {
        bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
    }
    return bright;
}

// One step of the player: on its screen, a click on a widget, or a key, or
// only the check; then the check.
struct Step {
    int screen;
    std::string node;
    std::string key;
    std::function<void(GGameUI&)> check;
};

TEST(OptionsRankingLearnDemonstration, OptionsRankingsAndThePassCatalogueInTheGame)
{
    testkit::FakeClock clock;
    testkit::NullAudio audio;
    testkit::HeadlessSurface surface(kWidth, kHeight);
    ASSERT_TRUE(surface.Ok());
    testkit::FakeInputBackend input;
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    for (const char* family : {"startup", "sounds", "loading", "guiscreens"}) {
        ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data",
                                          tools::GameDataOptions())
                        .ok)
            << family;
    }
    const std::string base = dir.Path().string() + "/";
    frontendtest::SaveProfile(base, "Ana", {{7, 2, false}, {2, 1, false}});
    frontendtest::SaveProfile(base, "Blas", {{1, 2, true}});
    frontendtest::SaveProfile(base, "Cruz", {{8, 1, false}, {9, 0, true}});

    testkit::Log platformLog;
    DemoFactory factory(&platformLog);
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    testkit::FakeSystem system;
    system.folder = base;
    system.postQuit = true;
    testkit::FakeGameParts parts;

    const gamedata::GuiRgb label = gamedata::GuiStateColour(gamedata::GuiKind::Label, 0);
    const testkit::Rgba markColour{label.r, label.g, label.b, 255};
    testkit::Rgba markBefore{};
    testkit::Rgba markAfter{};
    bool voicePlayed = false;
    std::vector<std::string> ranked;
    auto director = [](GGameUI& ui) { return ui.GetDirector(); };
    const std::vector<Step> steps = {
        {1, "BTN_GRP_01_OPTIONS\xC7" "LOAD_008", "", nullptr},
        {8, "", "", [&](GGameUI&) { markBefore = PixelOf(8, "|pPlane20"); }},
        {8, "AUDIO|pPlane21", "", nullptr},
        {8, "", "", [&](GGameUI&) { markAfter = PixelOf(8, "|pPlane20"); }},
        {8, "pPlane24", "", nullptr},
        {8, "CUADRADO_pPlane23", "",
         [](GGameUI& ui) { EXPECT_EQ(ui.GetSetup()->videos[GGameSetup::kEdited].flags[4], 0) << "lens flare off"; }},
        {8, "pPlane23", "", nullptr},
        {8, "TXF_LST_GRP_01_SREPLAY_7_0", "", nullptr},
        {8, "", "Q", nullptr},
        {8, "TXF_LST_GRP_01_SREPLAY_7_7", "", nullptr},
        {8, "", "SPACE",
         [&](GGameUI& ui) {
             auto* options = dynamic_cast<GOptionsDirector*>(director(ui));
             ASSERT_NE(options, nullptr);
             EXPECT_EQ(options->KeyField(0)->GetText(), "Q");
             EXPECT_GT(BrightPixels(*options->KeyField(0)), 0) << "the name is drawn into the field";
             EXPECT_EQ(options->KeyField(1)->GetText(), "END") << "SPACE is slot 9's";
         }},
        {8, "BTN_OK\xC7" "LOAD_002", "", nullptr},
        {1, "BTN_GRP_01_RANKING\xC7" "LOAD_003", "", nullptr},
        {3, "", "",
         [&](GGameUI& ui) {
             auto* ranking = dynamic_cast<GRankingDirector*>(director(ui));
             ASSERT_NE(ranking, nullptr);
             for (int row = 0; row < 4; ++row) {
                 ranked.push_back(ranking->NameField(row)->GetText());
             }
         }},
        {3, "BTN_GRP_01_DOWNARROW\xC7SCROLLDOWN_LST_GRP_01_SREPLAY", "",
         [&](GGameUI& ui) {
             auto* ranking = dynamic_cast<GRankingDirector*>(director(ui));
             ASSERT_NE(ranking, nullptr);
             EXPECT_EQ(ranking->GetPage(), 1);
             for (int row = 0; row < 4; ++row) {
                 ranked.push_back(ranking->NameField(row)->GetText());
             }
         }},
        {3, "BTN_BACK\xC7LOAD_001", "", nullptr},
        // The school's pause, as the flow opens it.
        {1, "", "",
         [](GGameUI& ui) {
             ui.SetLearnCategory(3);
             ASSERT_TRUE(ui.SetScreen(18));
         }},
        {18, "", "",
         [&](GGameUI& ui) {
             auto* learn = dynamic_cast<GLearnDirector*>(director(ui));
             ASSERT_NE(learn, nullptr);
             EXPECT_EQ(learn->Row(0)->GetText(), "Vuelta");
             EXPECT_EQ(learn->Row(14)->GetText(), "Tir\xF3n");
             voicePlayed = ui.GetContext().soundManager->IsPlaying(0x400003);
         }},
        {18, "TXF_LST_GRP_01_SREPLAY_7_2", "", nullptr},
        // Back from the lesson, the pause shows the catalogue again.
        {18, "", "", [](GGameUI& ui) { ASSERT_TRUE(ui.SetScreen(18)); }},
        {18, "pPlane10", "", nullptr},
        {1, "BTN_GRP_01_EXIT\xC7" "LOAD_006", "", nullptr},
        {6, "BTN_GRP_01_YES\xC7" "EXITAPP", "", nullptr},
    };

    std::size_t step = 0;
    int frame = 0;
    g_script = [&](GGameUI& ui) {
        if (step >= steps.size()) {
            return;
        }
        const Step& s = steps[step];
        if (ui.GetScreen() != s.screen || !ui.IsReady() || ui.GetDirector() == nullptr) {
            frame = 0;
            return;
        }
        bool done = false;
        if (!s.node.empty()) {
            const gamedata::GuiRect r = RectOf(s.screen, s.node);
            switch (frame++) {
            case 1:
                input.cursorX = PixelX(r);
                input.cursorY = PixelY(r);
                input.MoveMouse(1, 0);
                break;
            case 2:
                input.SetButton("MOUSE_LEFT", true);
                break;
            case 3:
                input.SetButton("MOUSE_LEFT", false);
                done = true;
                break;
            default:
                break;
            }
        } else if (!s.key.empty()) {
            switch (frame++) {
            case 1:
                input.SetButton(s.key, true);
                break;
            case 2:
                input.SetButton(s.key, false);
                break;
            case 3:
                done = true;
                break;
            default:
                break;
            }
        } else {
            done = frame++ >= 1;
        }
        if (done) {
            if (s.check) {
                s.check(ui);
            }
            ++step;
            frame = 0;
        }
    };
    g_parts = &parts;
    g_clock = &clock;
    Host host;

    EXPECT_EQ(RunProgramEntry(system, factory, host, &MakeDemoGame), 0);

    EXPECT_EQ(step, steps.size()) << "the script stopped at step " << step;
    EXPECT_TRUE(testkit::PixelNear(markBefore, markColour)) << "the effects mark shows";
    EXPECT_FALSE(testkit::PixelNear(markAfter, markColour)) << "and is gone with the effects";
    EXPECT_EQ(ranked, (std::vector<std::string>{"Blas", "Ana", "Cruz", "...", "Cruz", "Ana", "Blas", "..."}));
    EXPECT_TRUE(voicePlayed) << "the muleta's voice";

    ASSERT_NE(g_requests, nullptr);
    const std::vector<std::int32_t> numbers = g_requests->Numbers();
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{UIR_APPLY_SOUND, UIR_LEARN_PASS, UIR_LEAVE_FIGHT, UIR_EXIT_APP}));
    for (const GUIEvent& e : g_requests->sent) {
        if (e.request == UIR_APPLY_SOUND) {
            EXPECT_FALSE(e.effectsOn);
        } else if (e.request == UIR_LEARN_PASS) {
            EXPECT_EQ(e.passValue, SC_MULETA);
            EXPECT_EQ(e.passName, "Derechazo");
        }
    }

    GIniFile cfg((base + "Data/RIREZI.CFG").c_str(), true);
    const char* const kKeys[13] = {"Q", "END", "DELETE", "PAGE_DOWN", "INSERT", "PAGE_UP", "ALT_LEFT",
                                   "S", "A",   "SPACE",  "X",         "D",      "W"};
    for (int key = 0; key < 13; ++key) {
        const std::string name = std::string(key < 10 ? "KEY0" : "KEY") + std::to_string(key);
        std::string value;
        EXPECT_TRUE(cfg.GetValue("GENERAL", name, value)) << name;
        EXPECT_EQ(value, kKeys[key]) << name;
    }
    EXPECT_EQ(system.quits, 1);
    EXPECT_TRUE(system.boxes.empty());
    g_script = nullptr;
    g_requests.reset();
    plat::ResetMessageQueue();
}

}  // namespace
