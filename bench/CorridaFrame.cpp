// A frame of the corrida as the player sees it: the real program entry and
// loop on the headless back-ends (an 800 x 600 EGL pbuffer on llvmpipe, null
// audio, fake input) in a base folder holding the generated data set. A
// script walks the menus into a national corrida and skips the paseillo;
// from a second after the first tercio's bull is out, every tick of the
// program is one iteration: the corrida's update, the render of every
// viewport and the finish of the frame's rasterisation. The tercio's own
// cameras show it: the ring camera on the bull at the gate (stands and
// audience, president, band, barrier), then the fight camera behind the
// torero; the picador waits in the ring. Measured with the [FEATURES] of
// RIREZI.CFG all on (both shadow passes, lens flare, particles, blood,
// footprints) and all off; GL calls per frame are counted through the GL
// table, and the triangles of the bull, the torero and the picador. The game's clock moves 1000/60 ms per tick whatever the wall time,
// so both runs play the same corrida.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ratio.h"
#include "framework/GIniFile.h"
#include "framework/GProgramEntry.h"
#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/actors/GCorridaActors.h"
#include "game/corrida/GBullFight.h"
#include "game/corrida/GCorridaRules.h"
#include "game/frontend/GGameUI.h"
#include "game/school/GEscuela.h"
#include "engine/render/j4Mesh.h"
#include "game/shell/GGameNumbers.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/VOvadErizur.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "platform/input_fake.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/FakePlatform.h"
#include "testkit/GLCallCounter.h"
#include "testkit/HeadlessGL.h"
#include "testkit/NullAudio.h"
#include "testkit/ProgramParts.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kResolution800 = 1;  // SCREENRESOLUTION of 800 x 600
constexpr std::uint32_t kStartMs = 5000;
constexpr std::size_t kTickFrames = 735;  // 44,100 / 60
constexpr int kFrames = 400;              // measured ticks per run
constexpr int kSettleTicks = 60;          // after the bull is out
constexpr int kTickLimit = 6000;          // a run that never gets there fails

// The generated set, made once per program.
const std::filesystem::path& DataBase()
{
    static testkit::TempDir dir;
    static const bool made = gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok;
    return made ? dir.Path() : *new std::filesystem::path();
}

// Every feature on or off, 800 x 600, a long first tercio (the picador stays
// until a third of it) and no stop for the torero's life.
bool WriteSettings(const std::filesystem::path& base, bool features)
{
    std::filesystem::remove_all(base / "Score");
    bool ok = true;
    {
        GIniFile cfg((base / "Data" / "RIREZI.CFG").string().c_str(), false);
        ok = cfg.SetValue("GENERAL", "SCREENRESOLUTION", std::to_string(kResolution800)) && ok;
        for (const char* key :
             {"BLOOD", "PARTICLES", "SHADOWOBJ", "SHADOWBULLRING", "LENSFLARE", "FOOTPRINTS", "BUMPMAPS"}) {
            ok = cfg.SetValue("FEATURES", key, features ? "1" : "0") && ok;
        }
        ok = cfg.ParseOrWrite(GIniFile::kWrite) && ok;
    }
    GIniFile ini((base / "Data" / "RIREZI.INI").string().c_str(), false);
    ok = ini.SetValue("GENERAL", "TIME_TERCIO1", "1.0") && ok;
    ok = ini.SetValue("GENERAL", "CHEATCODELEVEL", "4") && ok;
    return ini.ParseOrWrite(GIniFile::kWrite) && ok;
}

class BenchGame;

// The figures whose triangles a run counts: the bull, the torero, the
// picador on his horse.
constexpr const char* kFigures[] = {"Bull", "Matador", "Picador_Main"};

// What a run measured, kept past the application.
struct Measured {
    bool done = false;
    double callsPerFrame = 0;
    int ticks = 0;
    int triangles[std::size(kFigures)] = {};
};

// The triangles of the meshes drawn under a node.
int Triangles(j4HierarchyBase* node)
{
    if (node == nullptr || node->Visible == 0) {
        return 0;
    }
    int count = 0;
    if (node->IsA(j4TypeMesh)) {
        for (const std::vector<std::uint32_t>& list : static_cast<j4Mesh*>(node)->IndexLists) {
            count += static_cast<int>(list.size() / 3);
        }
    }
    for (int i = 0; i < node->GetChildCount(); ++i) {
        count += Triangles(node->GetChild(i));
    }
    return count;
}

// One thing the player does: a click on a widget of a screen, or keys held
// for one tick and released the next.
struct Op {
    int screen = 0;
    std::string widget;
    std::vector<std::uint8_t> keys;
};

struct Step {
    std::function<bool(BenchGame&)> when;
    std::vector<Op> ops;
};

// The program's application with the benchmark's tick.
class BenchGame : public VOvadErizur {
public:
    BenchGame(GGameParts parts, testkit::FakeClock* clock, plat::FakeInput* input, benchmark::State* state,
              Measured* result)
        : VOvadErizur(std::move(parts)), clock_(clock), input_(input), state_(state), result_(result)
    {
    }

    bool OnUpdate() override
    {
        if (measuring_) {
            // The last frame's rasterisation belongs to the last tick.
            plat::gl.Finish();
            if (!state_->KeepRunning()) {
                measuring_ = false;
                result_->done = true;
                result_->callsPerFrame = static_cast<double>(counter_->Total()) / kFrames;
                counter_.reset();
                plat::PostQuitMessage(0);
            }
        }
        result_->ticks = ++tick;
        clock_->Advance(kStartMs + static_cast<std::uint32_t>(tick * 1000LL / 60) - clock_->Now());
        testkit::NullAudio::Pull(kTickFrames);
        Play();
        if (!measuring_ && !started_ && ReadyToMeasure()) {
            measuring_ = true;
            started_ = true;
            CountTriangles();
            counter_ = std::make_unique<testkit::GLCallCounter>();
        }
        if (tick >= kTickLimit && !started_) {
            plat::PostQuitMessage(2);
        }
        return VOvadErizur::OnUpdate();
    }

    GGameUI* UI() const { return static_cast<GGameUI*>(GetGameUI()); }
    GBullFight* Fight() const { return dynamic_cast<GBullFight*>(GetBullFight()); }
    bool InCorrida(std::int32_t state) const
    {
        return GetState() == FS_START_GAME && Fight() && Fight()->GetState() == state;
    }

    int tick = 0;
    std::vector<Step> steps;

private:
    void CountTriangles()
    {
        for (std::size_t f = 0; f < std::size(kFigures); ++f) {
            for (const std::unique_ptr<GJ4Scene>& scene : GetGameRenderer()->Scenes()) {
                j4Base* node = scene->FindNode(kFigures[f]);
                if (node != nullptr && node->IsA(j4TypeHierarchyBase)) {
                    result_->triangles[f] = Triangles(static_cast<j4HierarchyBase*>(node));
                    break;
                }
            }
        }
    }

    // The bull out, the script done, a second to settle.
    bool ReadyToMeasure()
    {
        if (!InCorrida(corrida::kStateTercio1) || !Fight()->IsBullOut() || step_ < steps.size()) {
            settled_ = -1;
            return false;
        }
        if (settled_ < 0) {
            settled_ = tick;
        }
        return tick - settled_ >= kSettleTicks;
    }

    void Play()
    {
        if (step_ >= steps.size()) {
            return;
        }
        const Step& s = steps[step_];
        if (op_ == 0 && frame_ == 0 && !s.when(*this)) {
            return;
        }
        const Op& o = s.ops[op_];
        bool done = false;
        if (!o.keys.empty()) {
            for (std::uint8_t key : o.keys) {
                input_->SetKey(key, frame_ == 0);
            }
            done = frame_ == 1;
        } else {
            gamedata::GuiRect r{};
            for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(o.screen).widgets) {
                if (widget.name == o.widget) {
                    r = widget.rect;
                }
            }
            if (frame_ == 1) {
                input_->cursorX = static_cast<int>((r.x0 + r.x1) / 2 / 8 * kWidth);
                input_->cursorY = static_cast<int>(-(r.y0 + r.y1) / 2 / 6 * kHeight);
                input_->MoveMouse(1, 0);
            } else if (frame_ == 2) {
                input_->SetMouseButton(0, true);
            } else if (frame_ == 3) {
                input_->SetMouseButton(0, false);
                done = true;
            }
        }
        ++frame_;
        if (done) {
            frame_ = 0;
            if (++op_ == s.ops.size()) {
                op_ = 0;
                ++step_;
            }
        }
    }

    testkit::FakeClock* clock_;
    plat::FakeInput* input_;
    benchmark::State* state_;
    Measured* result_;
    std::unique_ptr<testkit::GLCallCounter> counter_;
    bool measuring_ = false;
    bool started_ = false;
    int settled_ = -1;
    std::size_t step_ = 0;
    std::size_t op_ = 0;
    int frame_ = 0;
};

std::function<bool(BenchGame&)> OnScreen(int screen)
{
    return [screen](BenchGame& game) {
        GGameUI* ui = game.UI();
        return game.GetState() != FS_START_GAME && ui && ui->GetScreen() == screen && ui->IsReady() &&
               ui->GetDirector() != nullptr;
    };
}

// The corrida has been in one of its states for a few ticks.
std::function<bool(BenchGame&)> InCorrida(std::int32_t state, int ticks)
{
    return [state, ticks, since = -1](BenchGame& game) mutable {
        if (!game.InCorrida(state)) {
            since = -1;
            return false;
        }
        if (since < 0) {
            since = game.tick;
        }
        return game.tick - since >= ticks;
    };
}

std::vector<Step> ToTheFirstTercio()
{
    const Op ok{7, "BTN_OK\xC7" "LOAD_002", {}};
    return {
        {OnScreen(1), {{1, "BTN_GRP_01_PLAYGAME\xC7" "LOAD_002", {}}}},
        {OnScreen(2), {{2, "BTN_GRP_01_NATIONAL\xC7" "LOAD_007", {}}}},
        {OnScreen(7),
         {{7, "TXF_GRP_04_USERNAME", {}},
          {0, "", {plat::dik::LSHIFT, plat::dik::A}},
          {0, "", {plat::dik::N}},
          {0, "", {plat::dik::A}},
          ok}},
        {OnScreen(19), {{19, "BTN_LOAD\xC7" "LOAD_002", {}}}},
        {InCorrida(corrida::kStatePaseillo, 20), {{0, "", {plat::dik::RETURN}}}},
    };
}

struct Making {
    testkit::FakeClock* clock = nullptr;
    plat::FakeInput* input = nullptr;
    benchmark::State* state = nullptr;
    Measured* result = nullptr;
};
Making g_making;

GApplication* MakeBenchGame()
{
    GGameParts parts;
    parts.makeBullFight = &MakeRealBullFight;
    parts.makeEscuela = &MakeEscuela;
    parts.makeGameUI = &MakeGameUI;
    auto* game = new BenchGame(std::move(parts), g_making.clock, g_making.input, g_making.state, g_making.result);
    game->SetFramePacing({}, {});
    game->SetSeedClock([] { return plat::TickCount() / 1000; });
    game->steps = ToTheFirstTercio();
    return game;
}

// llvmpipe's rasteriser threads: LP_NUM_THREADS, else its default of one per
// processor.
int LlvmpipeThreads()
{
    if (const char* value = std::getenv("LP_NUM_THREADS")) {
        return std::atoi(value);
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

void BM_CorridaFrame(benchmark::State& state, bool features)
{
    plat::SetDebugSink([](std::string_view) {});
    const std::filesystem::path& base = DataBase();
    if (base.empty() || !WriteSettings(base, features)) {
        state.SkipWithError("no generated data set");
        return;
    }
    testkit::FakeClock clock(kStartMs);
    testkit::NullAudio audio;
    testkit::HeadlessSurface surface(kWidth, kHeight);
    if (!surface.Ok()) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    plat::FakeInput input;
    input.Install();
    plat::ResetMessageQueue();
    testkit::Log log;
    testkit::RealPartsFactory factory(&log);
    factory.windowDc = static_cast<plat::WindowId>(static_cast<std::uint32_t>(surface.Drawable()));
    testkit::FakeSystem system;
    system.folder = base.string() + "/";
    system.postQuit = true;
    testkit::ProbingHost host;

    // The game measures itself through KeepRunning, one call per tick.
    Measured result;
    g_making = {&clock, &input, &state, &result};
    const int exitCode = RunProgramEntry(system, factory, host, &MakeBenchGame);
    g_making = {};
    plat::ResetMessageQueue();
    if (!result.done) {
        state.SkipWithError(("the corrida's first tercio was not reached; exit " + std::to_string(exitCode) +
                             " after " + std::to_string(result.ticks) + " ticks")
                                .c_str());
        return;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["gl_calls_per_frame"] = result.callsPerFrame;
    state.counters["lp_threads"] = LlvmpipeThreads();
    state.counters["tris_bull"] = result.triangles[0];
    state.counters["tris_torero"] = result.triangles[1];
    state.counters["tris_picador"] = result.triangles[2];
}

BENCHMARK_CAPTURE(BM_CorridaFrame, features_on, true)
    ->Name("CorridaFrame/features_on")
    ->Iterations(kFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CorridaFrame, features_off, false)
    ->Name("CorridaFrame/features_off")
    ->Iterations(kFrames)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    std::printf("llvmpipe threads: %d (%s)\n", LlvmpipeThreads(),
                std::getenv("LP_NUM_THREADS") ? "LP_NUM_THREADS" : "default: one per processor");
    return bench::RunWithRatios(argc, argv, {{"corrida frame, features on / off (60 fps is 16.7 ms)",
                                              "CorridaFrame/features_on/iterations:400/real_time",
                                              "CorridaFrame/features_off/iterations:400/real_time"}});
}
