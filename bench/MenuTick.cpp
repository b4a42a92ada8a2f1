// The application's menu tick (the flow's draw, the menus' update and the
// framework's draw) against one plain frame of the same viewports, headless,
// on the generated data set with the real skeleton menus. The tick draws
// twice, so about 2x is expected; the flow and the menus must add little.
#include <benchmark/benchmark.h>

#include <memory>

#include "Ratio.h"
#include "framework/GProgramEntry.h"
#include "framework/GWindow.h"
#include "game/corrida/GBullFight.h"
#include "game/frontend/GGameUI.h"
#include "game/school/GEscuela.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "platform/msgqueue.h"
#include "testkit/FakePlatform.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

// The game brought up to its main menu.
struct MenuRig {
    MenuRig() : surface(640, 480), factory(&log)
    {
        plat::SetDebugSink([](std::string_view) {});
        ok = surface.Ok() && gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok;
        factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
        system.folder = dir.Path().string() + "/";
        GGameParts parts;
        parts.makeBullFight = &MakeBullFight;
        parts.makeEscuela = &MakeEscuela;
        parts.makeGameUI = &MakeGameUI;
        game.reset(CreateGameApplication(std::move(parts)));
        game->SetFramePacing({}, {});
        ok = ok && game->Init(&factory, &system);
        for (int i = 0; ok && i < 3; ++i) {
            game->Tick();  // intro, menus, one menu frame
        }
        ok = ok && game->GetState() == FS_MENU;
    }
    ~MenuRig()
    {
        if (game) {
            game->Shutdown();
        }
        plat::ResetMessageQueue();
    }

    testkit::HeadlessSurface surface;
    testkit::TempDir dir;
    testkit::Log log;
    testkit::FakeFactory factory;
    testkit::FakeSystem system;
    std::unique_ptr<VOvadErizur> game;
    bool ok = false;
};

void BM_MenuTick(benchmark::State& state)
{
    MenuRig rig;
    if (!rig.ok) {
        state.SkipWithError("the game did not reach its menus headless");
        return;
    }
    for (auto _ : state) {
        rig.game->Tick();
        plat::gl.Finish();
    }
}

void BM_PlainFrame(benchmark::State& state)
{
    MenuRig rig;
    if (!rig.ok) {
        state.SkipWithError("the game did not reach its menus headless");
        return;
    }
    for (auto _ : state) {
        rig.game->GetWindow()->RenderAttached();
        plat::gl.Finish();
    }
}

BENCHMARK(BM_MenuTick)->Name("Menu/tick")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFrame)->Name("Menu/plain_frame")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {{"menu tick / plain frame (at most 2.1)", "Menu/tick",
                                              "Menu/plain_frame"}});
}
