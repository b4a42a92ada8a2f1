// The background loader behind the generated loading screen, drawn through
// the game renderer on the recording renderer: the progress bar frame by
// frame, the failures that stop a run, a thread that cannot start, a second
// run on the same screen, and the synchronous load. Every run leaves the
// renderer's exclusive mode.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4Shader.h"
#include "gamedata/GameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakePlatform.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;

// Fakes a system whose current directory is the test's temporary folder, so a GDataPath built over
// it finds the files that the fixture writes there.
class DirectorySystem : public testkit::FakeSystem {
public:
    explicit DirectorySystem(std::string directory) : directory_(std::move(directory)) {}
    char* GetCurrentDirectory(char* buffer) override
    {
        // strncpy writes no terminator when the source fills the given length, so the last byte is
        // left out of the copy and set to zero by hand on the next line.
        std::strncpy(buffer, directory_.c_str(), kSystemBufferSize - 1);
        buffer[kSystemBufferSize - 1] = '\0';
        return buffer;
    }

private:
    std::string directory_;
};

// Runs each job to its end before the loader polls, so the frames of a run
// are known exactly (the threads themselves are raced in the tsan tests).
class SyncLoader : public GGameLoader {
public:
    using GGameLoader::GGameLoader;
    // Set before Run to make the next worker start throw instead of creating a thread.
    bool failStart = false;

protected:
    GThread StartWorkerThread(GLoadJob* job) override
    {
        if (failStart) {
            // Thrown before the base class is called, so no thread exists and there is nothing to
            // join when the error leaves the loader.
            throw GThreadStartError();
        }
        GThread thread = GGameLoader::StartWorkerThread(job);
        // Joining here means the job's result is settled before the loader gets the thread back.
        // Without it the number of frames drawn would depend on thread timing and the exact frame
        // lists below could not be compared.
        thread.Join();
        return thread;
    }
};

// Attached after the game renderer: what each drawn frame showed.
class FrameProbe : public GWindowAble {
public:
    // Adds one entry to both lists per drawn frame, so the same index in exclusive and bar belongs
    // to the same frame.
    void Render() override
    {
        exclusive.push_back(renderer->GetExclusiveViewport());
        // -1 marks a frame drawn before the bar texture was known. The expected offsets run from 0
        // to 0.5, so it can't pass for a real one.
        bar.push_back(texture ? texture->UVOffset.x : -1.0f);
    }
    GJ4Renderer* renderer = nullptr;
    // Not owned. The finder in Run sets it on each frame, because a run can replace the progress
    // group and its texture with it.
    j4Texture* texture = nullptr;
    std::vector<GJ4Viewport*> exclusive;
    std::vector<float> bar;
};

// Counts the calls the game renderer makes to its registered renderables. It stays at 0 during a
// run and moves again with the first normal Render afterwards.
class CountingRenderable : public GJ4Rendererable {
public:
    bool OnFrame() override
    {
        ++frames;
        return true;
    }
    int frames = 0;
};

// Looks up the bar's shape inside the PROGRESS group and returns the first texture map of its
// first shader, or null while the shape isn't in the scene. A shape that is found must have a
// shader with at least one texture map, since begin() is dereferenced unchecked.
j4Texture* BarTexture(GJ4Scene& scene)
{
    j4Base* shape = scene.FindGroupMember("PROGRESS_BAR1Shape", "PROGRESS");
    if (shape == nullptr) {
        return nullptr;
    }
    j4Shader* shader = static_cast<j4Mesh*>(shape)->GetShader(0);
    return static_cast<j4Texture*>(shader->TextureMaps.begin()->second.Texture.Get());
}

// Builds a small data folder, a game renderer with a target scene, and a separate viewport and
// scene for the loading screen. Tests make a loader with MakeLoader, fill it through Graph and
// Callback, and start it with Run, which also checks the exclusive viewport.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bar counter is static and survives a loader, so without the reset the values would
        // depend on which tests ran before.
        GGameLoader::ResetBarCounter();
        const fs::path data = dir.Path() / "Data";
        ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("loading"), data, tools::GameDataOptions()).ok);
        fs::create_directories(data / "Misc");
        fs::create_directories(data / "Bulls");
        ASSERT_TRUE(testkit::WriteTexturedGraph((data / "Misc" / "Ring.grf").string(), "Ring", true));
        ASSERT_TRUE(testkit::WriteTexturedGraph((data / "Bulls" / "Bull.grf").string(), "Bull", false));

        ASSERT_TRUE(renderer.Init(&engine, &window, nullptr, 32, 24, 8, 0));
        // The renderer keeps ownership of its scenes; target and loading are plain pointers that
        // are valid only as long as it lives.
        target = renderer.Scenes()[0].get();
        loading = renderer.AddViewport();
        loading->scene = renderer.AddScene(false);
        // Starts hidden, so that a visible screen after a run can only come from the run itself.
        loading->SetVisible(false);
        probe.renderer = &renderer;
        window.AttachRenderable(&probe);
        renderer.RegisterRenderable(&counting);
    }
    // The probe is declared after the window and destroyed before it, so it has to leave the
    // window's list while both still exist.
    void TearDown() override { window.DetachRenderable(&probe); }

    std::unique_ptr<SyncLoader> MakeLoader(GDataPath* data)
    {
        return std::make_unique<SyncLoader>(loading, &window, data, nullptr, target, &renderer);
    }
    // Category selects the data folder and group names the node the graph is attached under. With
    // a null group the graph becomes the scene's main graph. The file name doubles as the job's
    // display text.
    static std::unique_ptr<GLoadJob> Graph(int category, const char* file, const char* group = nullptr)
    {
        auto job = std::make_unique<GLoadJob>();
        job->InitGraphJob(category, file, group, file);
        return job;
    }
    static std::unique_ptr<GLoadJob> Callback(std::function<bool()> f)
    {
        auto job = std::make_unique<GLoadJob>();
        job->InitCallbackJob(std::move(f), "callback");
        return job;
    }
    // Before each run the probe forgets; the bar texture exists once the
    // screen was loaded, so the first frame finds it.
    bool Run(GGameLoader& loader)
    {
        probe.exclusive.clear();
        probe.bar.clear();
        probe.texture = nullptr;
        struct Finder : GWindowAble {
            void Render() override { probe->texture = BarTexture(*scene); }
            FrameProbe* probe;
            GJ4Scene* scene;
        } finder;
        finder.probe = &probe;
        finder.scene = loading->scene;
        // The probe is taken off and attached again behind the finder, so in each frame the finder
        // sets the texture before the probe reads it. In the other order the first frame would
        // record -1.
        window.DetachRenderable(&probe);
        window.AttachRenderable(&finder);
        window.AttachRenderable(&probe);
        const bool ok = loader.Run();
        // The finder is a local object and must be detached before this function returns, or the
        // window would keep a pointer to a dead one.
        window.DetachRenderable(&finder);
        EXPECT_EQ(renderer.GetExclusiveViewport(), nullptr);
        for (GJ4Viewport* v : probe.exclusive) {
            // Each frame of the run must have been drawn with the loading viewport as the
            // exclusive one.
            EXPECT_EQ(v, loading);
        }
        return ok;
    }

    testkit::DebugCapture quiet;
    // The order of these members matters: system takes its path from dir, data is built over
    // system, and window receives the address of log.
    testkit::TempDir dir;
    DirectorySystem system{dir.Path().string()};
    GDataPath data{system};
    testkit::Log log;
    testkit::FakeWindow window{&log};
    testkit::RecordingRenderer engine;
    GJ4Renderer renderer;
    GJ4Scene* target = nullptr;
    GJ4Viewport* loading = nullptr;
    FrameProbe probe;
    CountingRenderable counting;
};

// Bar offsets for the points from up to but not including to, at 0.005 a point. Points(0, 99)
// gives 99 values from 0 to 0.49.
std::vector<float> Points(int from, int to)
{
    std::vector<float> v;
    for (int p = from; p < to; ++p) {
        v.push_back(static_cast<float>(p) * 0.005f);
    }
    return v;
}

// Compares the bar offset of each frame with the number of jobs. The expected values fit a
// whole-number share of 100 points per job: 3 jobs get 33 each, which makes 99 frames, while 101
// jobs get 0 and leave only the closing frame.
TEST_F(LoaderTest, RunsJobsBehindTheProgressBar)
{
    int calls = 0;
    const struct {
        const char* what;
        int jobs;
        std::vector<float> bar;  // the first bar's offset on each frame
        std::int32_t counter;    // the animation counter afterwards
    } cases[] = {
        {"three jobs", 3, [] {
             auto v = Points(0, 99);
             // The closing frame shows the full bar, 100 points at 0.005. The 99 frames before it
             // move the counter by 10 each, and 990 modulo 200 is the 190 expected below.
             v.push_back(0.5f);
             return v;
         }(),
         190},
        {"no job", 0, {0.5f}, 0},
        {"more than 100 jobs", 101, {0.5f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case states an absolute counter value, so the counter must not carry over from the
        // case before.
        GGameLoader::ResetBarCounter();
        auto loader = MakeLoader(&data);
        for (int i = 0; i < c.jobs; ++i) {
            loader->AddJob(Callback([&] { return ++calls > 0; }));
        }
        loading->SetVisible(false);
        calls = 0;
        EXPECT_TRUE(Run(*loader));
        EXPECT_EQ(calls, c.jobs);
        // Stops here on a different frame count, because the loop below indexes both lists.
        ASSERT_EQ(probe.bar.size(), c.bar.size());
        for (std::size_t f = 0; f < c.bar.size(); ++f) {
            EXPECT_NEAR(probe.bar[f], c.bar[f], 1e-6f) << "frame " << f;
        }
        EXPECT_EQ(GGameLoader::GetBarCounter(), c.counter);
        EXPECT_FALSE(loading->IsVisible());
        EXPECT_EQ(counting.frames, 0);  // no renderable is called while loading
    }
}

// Job order matters here: the last two jobs carry categories that leave the folder alone, so they
// find Bull.grf only because the job before them selected the Bulls folder.
TEST_F(LoaderTest, GraphJobsLoadIntoTheTargetScene)
{
    auto loader = MakeLoader(&data);
    loader->AddJob(Graph(1, "Ring.grf"));
    loader->AddJob(Graph(4, "Bull.grf", "BULL"));
    loader->AddJob(Graph(0, "Bull.grf", "BULL2"));  // the folder set before
    loader->AddJob(Graph(9, "Bull.grf", "BULL3"));
    ASSERT_TRUE(Run(*loader));
    EXPECT_EQ(loader->GetJob(0)->GetGraph(), target->graph);
    ASSERT_NE(target->graph, nullptr);
    EXPECT_NE(target->FindNode("RingShape"), nullptr);
    for (std::size_t i = 1; i < 4; ++i) {
        j4Graph* group = loader->GetJob(i)->GetGraph();
        ASSERT_NE(group, nullptr) << i;
        // The same file is loaded under three groups, so the shape is searched for within each
        // job's own graph and not in the whole scene.
        EXPECT_EQ(target->FindNode("BullShape", group) != nullptr, true);
    }
    // Only the three grouped graphs count as attached; the ungrouped ring is the main graph.
    EXPECT_EQ(target->AttachedGraphs().size(), 3u);
    EXPECT_EQ(loader->GetJob(4), nullptr);
    EXPECT_EQ(counting.frames, 0);

    // Afterwards the renderer draws and calls renderables again.
    renderer.Render();
    EXPECT_EQ(counting.frames, 1);
}

TEST_F(LoaderTest, AFailedJobStopsTheRun)
{
    const struct {
        const char* what;
        // A factory and not a job, because AddJob takes over a unique_ptr and the table is const.
        std::function<std::unique_ptr<GLoadJob>()> job;
    } cases[] = {
        {"graph that does not load", [] { return Graph(1, "Missing.grf", "MISSING"); }},
        {"callback answering false", [] { return Callback([] { return false; }); }},
        {"callback that throws", [] { return Callback([]() -> bool { throw std::runtime_error("no memory"); }); }},
        {"empty callback", [] { return Callback(nullptr); }},
        {"job of no kind", [] { return std::make_unique<GLoadJob>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene per case keeps graphs of earlier cases out. It is declared before the
        // loader, so the loader that points to it is destroyed first.
        GJ4Scene scene;
        auto loader = std::make_unique<SyncLoader>(loading, &window, &data, nullptr, &scene, &renderer);
        bool lastRan = false;
        loader->AddJob(Graph(1, "Ring.grf"));
        loader->AddJob(c.job());
        // The assignment also yields true, so this job would succeed if it were ever reached.
        loader->AddJob(Callback([&] { return lastRan = true; }));
        EXPECT_FALSE(Run(*loader));
        EXPECT_EQ(loader->GetStatus(), GGameLoader::kFailed);
        EXPECT_FALSE(lastRan);
        EXPECT_NE(loader->GetJob(0)->GetGraph(), nullptr);  // earlier jobs keep their graphs
        EXPECT_EQ(loader->GetJob(1)->GetGraph(), nullptr);
        // A failed run leaves the loading screen visible, whereas a successful one hides it.
        EXPECT_TRUE(loading->IsVisible());
    }
}

TEST_F(LoaderTest, AThreadThatCannotStartThrowsOutOfRun)
{
    auto loader = MakeLoader(&data);
    loader->failStart = true;
    loader->AddJob(Callback([] { return true; }));
    try {
        // Calls the loader directly, since the fixture's Run detaches its local finder only after
        // a normal return.
        loader->Run();
        ADD_FAILURE() << "no exception";
    } catch (const GThreadStartError& e) {
        EXPECT_STREQ(e.what(), "CreateThread failed");
    }
    // Exclusive mode has to end on the exception path too, or the renderer would go on drawing
    // only the loading screen.
    EXPECT_EQ(renderer.GetExclusiveViewport(), nullptr);
}

TEST_F(LoaderTest, ASecondRunReloadsOnlyTheProgressGroup)
{
    auto first = MakeLoader(&data);
    for (int i = 0; i < 3; ++i) {
        first->AddJob(Callback([] { return true; }));
    }
    ASSERT_TRUE(Run(*first));
    GJ4Scene* screen = loading->scene;
    j4Graph* main = screen->graph;
    j4Base* progress = screen->FindNode("PROGRESS");
    ASSERT_NE(progress, nullptr);
    const std::int32_t counter = GGameLoader::GetBarCounter();
    // A counter other than 0 is needed to tell a second run that continues it from one that starts
    // over.
    EXPECT_NE(counter, 0);

    auto second = MakeLoader(&data);
    for (int i = 0; i < 3; ++i) {
        second->AddJob(Callback([] { return true; }));
    }
    ASSERT_TRUE(Run(*second));
    EXPECT_EQ(screen->graph, main);
    // Still one attached graph: the new progress group takes the place of the old one and isn't
    // added beside it.
    EXPECT_EQ(screen->AttachedGraphs().size(), 1u);
    EXPECT_NE(screen->FindNode("PROGRESS"), nullptr);
    // The animation goes on where the first run left it: 190 + 990 = 1180, and modulo 200 that is
    // 180.
    EXPECT_EQ(GGameLoader::GetBarCounter(), (counter + 99 * 10) % 200);
}

// Run answers false when the viewport, its scene or the data path is absent, and doesn't leave the
// renderer in exclusive mode.
TEST_F(LoaderTest, RunNeedsItsScreen)
{
    GJ4Viewport bare;
    const struct {
        const char* what;
        GJ4Viewport* viewport;
        GDataPath* data;
    } cases[] = {
        {"no viewport", nullptr, &data},
        {"no scene", &bare, &data},
        {"no data path", loading, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SyncLoader loader(c.viewport, &window, c.data, nullptr, target, &renderer);
        loader.AddJob(Callback([] { return true; }));
        EXPECT_FALSE(loader.Run());
        EXPECT_EQ(renderer.GetExclusiveViewport(), nullptr);
    }
    // A screen without its progress group.
    fs::remove(dir.Path() / "Data" / "Interface" / "MO_GUI#026.GRF");
    SyncLoader loader(loading, &window, &data, nullptr, target, &renderer);
    // No job was added, and a run without jobs succeeds when the screen is complete, so the
    // failure comes from the removed file.
    EXPECT_FALSE(loader.Run());
}

TEST_F(LoaderTest, JobsAndTheSynchronousLoad)
{
    SyncLoader loader(loading, &window, &data, nullptr, target, &renderer);
    // Answers false when there was nothing to clear; the call further down, with a job in the
    // list, answers true.
    EXPECT_FALSE(loader.ClearJobs());
    EXPECT_FALSE(loader.AddJob(nullptr));
    EXPECT_TRUE(loader.AddJob(Graph(1, "Ring.grf")));
    EXPECT_EQ(loader.GetJob(0)->kind, GLoadJob::kGraph);
    EXPECT_EQ(loader.GetJob(0)->GetGraph(), nullptr);

    GJ4Scene scene;
    // Uses the job only as a description of what to load. The graph goes into the scene passed in,
    // not into the loader's target, and no Run is needed.
    j4Graph* now = loader.LoadGraphNow(&scene, loader.GetJob(0));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, scene.graph);
    EXPECT_EQ(loader.GetJob(0)->GetGraph(), nullptr);  // the job's result is not set
    EXPECT_EQ(loader.LoadGraphNow(nullptr, loader.GetJob(0)), nullptr);
    SyncLoader noData(loading, &window, nullptr, nullptr, target, &renderer);
    EXPECT_EQ(noData.LoadGraphNow(&scene, loader.GetJob(0)), nullptr);

    EXPECT_TRUE(loader.ClearJobs());
    EXPECT_EQ(loader.GetJob(0), nullptr);

    // Callback jobs have no graph; texts longer than the fields are cut.
    GLoadJob job;
    job.InitCallbackJob([] { return true; }, std::string(300, 'x').c_str());
    EXPECT_EQ(job.GetGraph(), nullptr);
    EXPECT_EQ(job.name.size(), GLoadJob::kMaxText);

    // The data path's scene folder: 0 and above 7 leave it, null fails.
    EXPECT_FALSE(data.SetSceneFolder(nullptr, 1));
    EXPECT_EQ(data.GetCategoryPath(4), data.MakeDataPath("Bulls\\"));
    EXPECT_EQ(data.GetCategoryPath(0), "");
    EXPECT_EQ(data.GetCategoryPath(8), "");
    EXPECT_FALSE(GGameLoader::SetBarScale(10, nullptr));
    EXPECT_FALSE(GGameLoader::SetBarScale(10, target->FindNode("Ring")));  // a transform has no texture
}

}  // namespace
