// The game shell's loader and cut scenes: a cut-scene update with 500
// pending events against a plain loop over the same records, and one loader
// job's thread start and hand-off against the synchronous load of the same
// graph of about 1 MB (no loading-screen frames: the loader has no window).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "gamedata/ScriptWriter.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/FakePlatform.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kEvents = 500;
// Each of these transforms brings two curves, so the saved graph holds 6,000 nodes besides the
// scene.
constexpr int kGraphNodes = 2000;

// The fixture scene with a script of kEvents timed commands that never fall
// due while the clip plays.
struct PendingScene {
    PendingScene()
    {
        testkit::WriteCutSceneFixture(dir.Path().string());
        gamedata::ScriptWriter writer("SceneManager", "Scene");
        for (int i = 0; i < kEvents; ++i) {
            // Times run from 1000 to 1499 and the commands alternate, ACTION for even i and
            // VISIBLE for odd. The benchmarks keep the clip time at about 3 or below, so no event
            // is reached.
            writer.At(1000.0f + static_cast<float>(i), i % 2 ? "VISIBLE" : "ACTION", {"Actor", "Shown", "1"});
        }
        const std::string script = dir.Write("PENDING.SCP", writer.Text());
        scene.SetFolder(dir.File(testkit::kCutSceneFile).c_str());
        scene.LoadGraph(testkit::kCutSceneFile);
        // The viewport must have its scene before Load, which receives the viewport and not the
        // scene.
        viewport.scene = &scene;
        cut.Load(&viewport, nullptr, nullptr, script.c_str());
        cut.Play(false);
    }
    // Unload runs while the scene and viewport still exist, since members are destroyed only after
    // this body.
    ~PendingScene() { cut.Unload(); }

    testkit::TempDir dir;
    GJ4Scene scene;
    GJ4Viewport viewport;
    GJ4CutScene cut;
};

void CutSceneUpdate(benchmark::State& state)
{
    PendingScene p;
    float t = 0.0f;
    for (auto _ : state) {
        p.cut.Controller()->SetManagerClipTime("Scene", t);
        benchmark::DoNotOptimize(p.cut.Update());
        // Advances 0.016 a pass until t exceeds 3, then restarts at 0, so the clip time never
        // comes near the first event at 1000.
        t = t > 3.0f ? 0.0f : t + 0.016f;
    }
}
BENCHMARK(CutSceneUpdate);

// The same records and the same clip-time read, scanned in a plain loop.
void PlainEventLoop(benchmark::State& state)
{
    PendingScene p;
    struct Record {
        float time;
        bool done;
    };
    std::vector<Record> records;
    // The records are copied from a loaded cut scene and not made up here, so both benchmarks scan
    // the same 500 times and flags.
    for (const GCutSceneEvent& e : p.cut.Events()) {
        records.push_back({e.time, e.done});
    }
    float t = 0.0f;
    int fired = 0;
    for (auto _ : state) {
        p.cut.Controller()->SetManagerClipTime("Scene", t);
        // Both sides are cut to whole numbers before comparing, so a clip time of 2.9 counts as 2
        // and would match an event at 2.0. With events from 1000 up none matches, and every pass
        // scans all the records.
        const long now = static_cast<long>(p.cut.Controller()->GetClipTime("Scene"));
        for (Record& r : records) {
            if (!r.done && static_cast<long>(r.time) == now) {
                r.done = true;
                ++fired;
            }
        }
        // Keeps the compiler from dropping the scan, whose only other result is the flags in a
        // local vector.
        benchmark::DoNotOptimize(fired);
        t = t > 3.0f ? 0.0f : t + 0.016f;
    }
}
BENCHMARK(PlainEventLoop);

class BaseSystem : public testkit::FakeSystem {
public:
    char* GetCurrentDirectory(char* buffer) override
    {
        std::strcpy(buffer, "/tmp");
        return buffer;
    }
};

// Runs one job on a worker exactly as Run does, without the screen.
class BareLoader : public GGameLoader {
public:
    using GGameLoader::GGameLoader;
    // Starts the worker, waits for the status to leave kRunning, joins, and reports whether the
    // job ended as kDone. It returns only after the thread has finished, so the caller may then
    // destroy the scene.
    bool RunOne(GLoadJob* job)
    {
        GThread worker = StartWorkerThread(job);
        // Polls without sleeping, so no sleep interval is added to the hand-off time being
        // measured.
        while (GetStatus() == kRunning) {
        }
        worker.Join();
        return GetStatus() == kDone;
    }
};

struct BigGraph {
    BigGraph()
    {
        // Transforms, each driven by two curves of their own.
        testkit::Counted<j4SceneGraph> scene = testkit::NewNode<j4SceneGraph>();
        for (int i = 0; i < kGraphNodes; ++i) {
            const std::string n = std::to_string(i);
            j4Transform* t = testkit::AddNode(*scene, testkit::NewNode<j4Transform>(("t" + n).c_str()));
            const float x = static_cast<float>(i);
            // Each key is time, value and two slopes. For i = 5 the curve goes from 5 at time 0 to
            // 6 at time 1 and back to 5 at time 2.
            j4AnimationCurve* tx = testkit::AddNode(
                *scene, testkit::NewCurve(("tx" + n).c_str(), {{0, x, 0, 0}, {1, x + 1, 1, 1}, {2, x, 0, 0}}));
            j4AnimationCurve* ry = testkit::AddNode(
                *scene, testkit::NewCurve(("ry" + n).c_str(), {{0, 0, 0, 0}, {1, 1.5f, 0, 0}, {2, 3, 0, 0}}));
            // Only the transform becomes a child of the scene. The curves are plain nodes of the
            // graph, tied to it by the connections below.
            scene->AddChild(t);
            t->Connect(tx, testkit::kCurveCurrentValue, testkit::kTranslateX, 0, 0, 1.0f);
            t->Connect(ry, testkit::kCurveCurrentValue, testkit::kRotateY, 0, 0, 1.0f);
        }
        scene->RebuildLists();
        path = dir.File("Big.znb");
        testkit::SaveGraph(*scene, path);
        // The current graph is unset before the scene is cleared, so that it does not go on naming
        // a graph being emptied.
        SetCurrentGraph(nullptr);
        scene->Clear();
        bytes = static_cast<double>(std::filesystem::file_size(path));
        job.InitGraphJob(0, "Big.znb", nullptr, "big");
    }
    testkit::TempDir dir;
    std::string path;
    double bytes = 0;
    // Must stay declared above data, which is constructed from it; members are initialised in
    // declaration order.
    BaseSystem system;
    GDataPath data{system};
    GLoadJob job;
};

void LoadOnWorker(benchmark::State& state)
{
    // An empty sink discards debug text, so that printing it does not count in the load time.
    plat::SetDebugSink([](std::string_view) {});
    BigGraph big;
    for (auto _ : state) {
        // Making the scene and the loader is left out of the timing, as is destroying the scene
        // below. The loader's own destructor runs at the end of the loop body, after timing
        // resumes, in this benchmark and in LoadGraphNow alike.
        state.PauseTiming();
        auto scene = std::make_unique<GJ4Scene>();
        scene->SetFolder(big.path.c_str());
        BareLoader loader(nullptr, nullptr, &big.data, nullptr, scene.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(loader.RunOne(&big.job));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = big.bytes;
}
BENCHMARK(LoadOnWorker)->Unit(benchmark::kMillisecond);

// Has the same set-up and pauses as LoadOnWorker and loads the same kind of graph on the calling
// thread, so the difference between the two is the cost of the thread and its hand-off.
void LoadGraphNow(benchmark::State& state)
{
    plat::SetDebugSink([](std::string_view) {});
    BigGraph big;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<GJ4Scene>();
        scene->SetFolder(big.path.c_str());
        BareLoader loader(nullptr, nullptr, &big.data, nullptr, scene.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(loader.LoadGraphNow(scene.get(), &big.job));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = big.bytes;
}
BENCHMARK(LoadGraphNow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Each entry names the measured benchmark first and its reference second, by the function
    // names that BENCHMARK registered.
    return bench::RunWithRatios(argc, argv,
                                {{"cut-scene update, 500 pending events", "CutSceneUpdate", "PlainEventLoop"},
                                 {"one loader job on a worker vs at once", "LoadOnWorker", "LoadGraphNow"}});
}
