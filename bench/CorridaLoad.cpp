// The corrida's loading on the generated data, headless: the first build's
// 24 jobs (14 graphs on workers behind the loading screen, then the load
// steps with the real torero, bull and picador) against reading the same 16
// graph files with the engine's graph readers alone; and a reload's 10 jobs
// against reading the ring's graph alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Ratio.h"
#include "game/shell/GJ4Scene.h"
#include "platform/debug.h"
#include "testkit/CorridaRig.h"

namespace {

// Both corrida benchmarks take their options from here, so the first build and the reload run with
// the same real actors.
testkit::CorridaRig::Options RealOptions()
{
    testkit::CorridaRig::Options options;
    options.realActors = true;
    return options;
}

std::string DataPath(const std::string& sub)
{
    return (testkit::CorridaDataBase() / "Data").string() + "/" + sub;
}

// file of folder into scene: the main graph without group, else a group.
bool ReadInto(GJ4Scene& scene, const char* folder, const char* file, const char* group)
{
    // The path given to SetFolder ends in the file name itself: "Misc" and "MO_Camera.GRF" give
    // .../Data/Misc/MO_Camera.GRF, and the load below then gets the bare name. If the folder is
    // refused, no load is tried.
    if (!scene.SetFolder(DataPath(std::string(folder) + "/" + file).c_str())) {
        return false;
    }
    return group == nullptr ? scene.LoadGraph(file) != nullptr
                            : scene.LoadGroupGraph(file, true, 0, group) != nullptr;
}

void CorridaFirstBuild(benchmark::State& state)
{
    // Debug text goes to a sink that drops it, so that printing does not enter the times.
    plat::SetDebugSink([](std::string_view) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<testkit::CorridaRig>(RealOptions());
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig->Start());
        state.PauseTiming();
        // Without this the rig would be destroyed at the end of the loop body, after the clock has
        // started again, and its teardown would count as loading.
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(CorridaFirstBuild)->Unit(benchmark::kMillisecond);

void GraphReadersFirstBuild(benchmark::State& state)
{
    plat::SetDebugSink([](std::string_view) {});
    struct File {
        const char* folder;
        const char* file;
        const char* group;
    };
    // A null group marks a main graph: only the camera has none, and the other thirteen go through
    // LoadGroupGraph into the same scene. With the two interface graphs below that makes 14 + 2 =
    // 16 reads.
    const File files[] = {
        {"Misc", "MO_Camera.GRF", nullptr},
        {"BullRings", "MO_PRI_MADRID.GRF", "BULLRING"},
        {"Toreros", "MO_TORERO_01.GRF", "RIREZI"},
        {"Trastos", "MO_Capote_01.GRF", "CAPOTE"},
        {"Trastos", "MO_Muleta_01.GRF", "MULETA"},
        {"Toreros", "MO_Picador_01.GRF", "PICADOR"},
        {"Toreros", "MO_Peon_01.GRF", "PEON1"},
        {"Toreros", "MO_Peon_02.GRF", "PEON2"},
        {"Toreros", "MO_Peon_03.GRF", "PEON3"},
        {"Bulls", "MO_BULL_01.GRF", "BULL"},
        {"Misc", "MO_Pisadas_Toro.GRF", "BULLSTEPS"},
        {"Toreros", "MO_Caballo_Alguacilillo_01.GRF", "ALGUACILHORSE"},
        {"Toreros", "MO_Alguacil_02.GRF", "ALGUACIL"},
        {"Toreros", "MO_Mulillas_01.GRF", "MULILLAS"},
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GJ4Scene>();
        auto hud = std::make_unique<GJ4Scene>();
        auto overlay = std::make_unique<GJ4Scene>();
        state.ResumeTiming();
        bool ok = true;
        for (const File& f : files) {
            // The read stands left of &&, so a failed file does not keep the later ones from being
            // read.
            ok = ReadInto(*game, f.folder, f.file, f.group) && ok;
        }
        ok = ReadInto(*hud, "Interface", "MO_LittleUI.GRF", nullptr) && ok;
        ok = ReadInto(*overlay, "Interface", "MO_GUI#027.GRF", nullptr) && ok;
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        game.reset();
        hud.reset();
        overlay.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(GraphReadersFirstBuild)->Unit(benchmark::kMillisecond);

void CorridaReload(benchmark::State& state)
{
    plat::SetDebugSink([](std::string_view) {});
    testkit::CorridaRig rig(RealOptions());
    // The first build runs before the loop, so each timed Start is a reload on a rig that was
    // started before.
    rig.Start();
    const char* rings[] = {"MO_TER_RONDA.GRF", "MO_PRI_MADRID.GRF"};
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.fight->Release(false);
        // Even passes take Ronda and odd ones Madrid, so from the second pass on each Start gets
        // another ring than the pass before.
        rig.player.SetBullRingFile(rings[n++ % 2]);
        // The recording renderer logs every call of every loading-screen
        // frame; a log kept from earlier runs would make each run's frames
        // slower than the last.
        rig.engine.ClearCalls();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.Start());
    }
}
BENCHMARK(CorridaReload)->Unit(benchmark::kMillisecond);

void GraphReadersReload(benchmark::State& state)
{
    plat::SetDebugSink([](std::string_view) {});
    GJ4Scene game;
    ReadInto(game, "Misc", "MO_Camera.GRF", nullptr);
    const char* rings[] = {"MO_TER_RONDA.GRF", "MO_PRI_MADRID.GRF"};
    int n = 0;
    j4Graph* ring = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        // The first pass has no ring to detach. Later ones drop the previous ring off the clock,
        // so the scene does not gather rings from pass to pass.
        if (ring) {
            game.DetachGraph(ring, true);
        }
        const char* file = rings[n++ % 2];
        // Setting the folder is off the clock here, while ReadInto does it inside the timed part
        // of the first-build reader.
        game.SetFolder(DataPath(std::string("BullRings/") + file).c_str());
        state.ResumeTiming();
        ring = game.LoadGroupGraph(file, true, 0, "BULLRING");
        benchmark::DoNotOptimize(ring);
    }
}
BENCHMARK(GraphReadersReload)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The second and third strings repeat the names the benchmarks are registered under, so a
    // renamed function has to be renamed here too.
    return bench::RunWithRatios(argc, argv,
                                {{"corrida first build vs its graphs read alone", "CorridaFirstBuild",
                                  "GraphReadersFirstBuild"},
                                 {"corrida reload vs its ring read alone", "CorridaReload", "GraphReadersReload"}});
}
