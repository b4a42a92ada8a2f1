// The whole game on the headless back-ends: the program entry runs the real
// application on the data set that tools/make_game_data writes, with a
// stand-in corrida that loads the game scene through the real background
// loader, and menus that press their way through one corrida.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/GProgramEntry.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GUserGameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/ProgramParts.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

// The program entry makes the application through a plain function.
testkit::FakeGameParts* g_parts = nullptr;
std::function<void(testkit::FakeGameUI&)> g_menus;
testkit::FakeClock* g_clock = nullptr;
int g_sleeps = 0;

GApplication* MakeDemoGame()
{
    GGameParts parts = g_parts->Parts();
    auto makeUI = parts.makeGameUI;
    parts.makeGameUI = [makeUI](GJ4Viewport* v, GDataPath* d, GApplicationCommon* a, GGameConfig* c) {
        auto ui = makeUI(v, d, a, c);
        static_cast<testkit::FakeGameUI*>(ui.get())->onUpdate = g_menus;
        return ui;
    };
    VOvadErizur* game = CreateGameApplication(std::move(parts));
    // Frames are paced on the fake clock: a wait moves it on.
    game->SetFramePacing([] { return static_cast<std::int64_t>(plat::PerformanceCounter() / 10); },
                         [](std::int64_t micros) {
                             ++g_sleeps;
                             g_clock->Advance(static_cast<std::uint32_t>((micros + 999) / 1000));
                         });
    return game;
}

TEST(GameDemonstration, FromStartThroughOneCorridaToQuitHeadless)
{
    testkit::FakeClock clock;
    testkit::NullAudio audio;
    testkit::HeadlessSurface surface(640, 480);
    ASSERT_TRUE(surface.Ok());
    plat::ResetMessageQueue();
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok);

    testkit::Log platformLog;
    testkit::FakeFactory factory(&platformLog);
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    testkit::FakeSystem system;
    system.folder = dir.Path().string() + "/";
    system.postQuit = true;

    testkit::FakeGameParts parts;
    int loadedJobs = 0;
    bool ringShown = false;
    parts.setUpFight = [&](testkit::FakeBullFight& fight) {
        fight.cardTotal = 300;
        // The corrida's start: two graph jobs through the real loader.
        fight.onStart = [&](GJ4Renderer* renderer, std::vector<GJ4Viewport*>& viewports, GWindow* window,
                            GDataPath* dataPath, GApplicationCommon* application) {
            GJ4Viewport* game = viewports[kViewportGame];
            GGameLoader loader(viewports[6], window, dataPath, application->GetFontManager(), game->scene, renderer);
            auto camera = std::make_unique<GLoadJob>();
            camera->InitGraphJob(1, "MO_Camera.GRF", nullptr, "camera");
            loader.AddJob(std::move(camera));
            auto ring = std::make_unique<GLoadJob>();
            ring->InitGraphJob(2, "MO_PRI_BARCELONA.GRF", "BULLRING", "bullring");
            loader.AddJob(std::move(ring));
            const bool loaded = loader.Run();
            for (std::size_t i = 0; i < loader.GetJobCount(); ++i)
                loadedJobs += loader.GetJob(i)->GetGraph() != nullptr;
            loader.ClearJobs();
            game->SetVisible(loaded);
            ringShown = loaded && game->scene->FindNode("SandShape") != nullptr;
            return loaded;
        };
        // A few frames of fighting, then the corrida is over.
        fight.onUpdate = [](testkit::FakeBullFight& f) {
            if (f.updates == 5)
                f.Send(BFE_FINISHED);
        };
    };
    // The menus: the first main menu starts a single corrida for "Demo", the
    // second quits.
    std::size_t handled = 0;
    g_menus = [&handled](testkit::FakeGameUI& ui) {
        if (ui.screen != SCR_MAIN_MENU || ui.screens.size() == handled)
            return;
        handled = ui.screens.size();
        if (std::count(ui.screens.begin(), ui.screens.end(), SCR_MAIN_MENU) == 1) {
            ui.Send(UIR_SELECT_MODE, GM_INTERNATIONAL);
            ASSERT_NE(ui.players[0], nullptr);
            ui.players[0]->SetToreroName("Demo");
            ui.Send(UIR_START_FIGHT);
        } else {
            ui.Send(UIR_EXIT_APP);
        }
    };
    g_parts = &parts;
    g_clock = &clock;
    g_sleeps = 0;
    testkit::ProbingHost host;

    EXPECT_EQ(RunProgramEntry(system, factory, host, &MakeDemoGame), 0);

    // The flow: intro skipped, the menus, the corrida, the menus, the exit.
    const std::vector<std::string> expected = {"ui screen 1", "fight start", "fight release", "fight release all",
                                               "ui screen 28"};
    std::vector<std::string> trace;
    for (const std::string& line : parts.log) {
        if (std::find(expected.begin(), expected.end(), line) != expected.end())
            trace.push_back(line);
    }
    // The exit credits show before the corrida's final release.
    EXPECT_EQ(trace, (std::vector<std::string>{"ui screen 1", "fight start", "fight release", "ui screen 1",
                                               "ui screen 28", "fight release all"}));
    EXPECT_EQ(loadedJobs, 2);
    EXPECT_TRUE(ringShown);
    EXPECT_EQ(system.quits, 1);
    EXPECT_TRUE(system.boxes.empty());
    EXPECT_GT(g_sleeps, 0) << "frames are paced";

    GUserGameData profile;
    ASSERT_TRUE(profile.Open(system.folder, "Demo", false));
    ASSERT_NE(profile.GetScoreBook(), nullptr);
    EXPECT_EQ(profile.GetScoreBook()->Cards().size(), 1u) << "the corrida's card was counted and saved";
    g_menus = nullptr;
    plat::ResetMessageQueue();
}

}  // namespace
