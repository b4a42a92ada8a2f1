// The loader's worker against the main thread drawing the loading screen,
// repeated: a callback that waits until the screen has drawn five frames,
// then registers a renderable and observes an event; a graph job reading a
// textured archive while the loading scene binds textures for the first
// time; a job that starts while the screen still draws the bar frames of
// the job before it. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <semaphore>
#include <string>

#include "engine/core/j4Graph.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"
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

constexpr std::uint32_t kRaceEvent = 0x4000002;

class DirectorySystem : public testkit::FakeSystem {
public:
    explicit DirectorySystem(std::string directory) : directory_(std::move(directory)) {}
    char* GetCurrentDirectory(char* buffer) override
    {
        std::strncpy(buffer, directory_.c_str(), kSystemBufferSize - 1);
        buffer[kSystemBufferSize - 1] = '\0';
        return buffer;
    }

private:
    std::string directory_;
};

// Counts the frames the window draws and opens the latch at the fifth.
class FrameLatch : public GWindowAble {
public:
    void Render() override
    {
        if (++frames <= 5) {
            latch->count_down();
        }
    }
    std::latch* latch = nullptr;
    int frames = 0;
};

class CountingRenderable : public GJ4Rendererable {
public:
    bool OnFrame() override
    {
        ++frames;
        return true;
    }
    int frames = 0;
};

class Listener : public GObserver {
public:
    void Notify(const GEvent&) override { ++heard; }
    int heard = 0;
};

TEST(LoaderRace, JobsRegisterAndLoadWhileTheScreenDraws)
{
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    const fs::path data = dir.Path() / "Data";
    ASSERT_TRUE(gamedata::BuildFamily(*gamedata::FindFamily("loading"), data, tools::GameDataOptions()).ok);
    fs::create_directories(data / "Bulls");
    ASSERT_TRUE(testkit::WriteTexturedGraph((data / "Bulls" / "Bull.grf").string(), "Bull", true));
    DirectorySystem system(dir.Path().string());
    GDataPath paths(system);
    GSubject source;
    ASSERT_TRUE(source.RegisterEvent(kRaceEvent));

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        testkit::Log log;
        testkit::FakeWindow window(&log);
        testkit::RecordingRenderer engine;
        GJ4Renderer renderer;
        ASSERT_TRUE(renderer.Init(&engine, &window, nullptr, 32, 24, 8, 0));
        GJ4Scene* target = renderer.Scenes()[0].get();
        GJ4Viewport* loading = renderer.AddViewport();
        loading->scene = renderer.AddScene(false);  // a fresh screen: its textures are bound first now
        std::latch fiveFrames(5);
        FrameLatch frames;
        frames.latch = &fiveFrames;
        window.AttachRenderable(&frames);

        CountingRenderable renderable;
        Listener listener;
        GGameLoader loader(loading, &window, &paths, nullptr, target, &renderer);
        auto callback = std::make_unique<GLoadJob>();
        callback->InitCallbackJob(
            [&] {
                fiveFrames.wait();
                return renderer.RegisterRenderable(&renderable) && listener.Observe(kRaceEvent);
            },
            "register");
        loader.AddJob(std::move(callback));
        auto graph = std::make_unique<GLoadJob>();
        graph->InitGraphJob(4, "Bull.grf", nullptr, "bull");
        loader.AddJob(std::move(graph));

        ASSERT_TRUE(loader.Run()) << quiet.Text();
        EXPECT_GE(frames.frames, 5);
        EXPECT_EQ(renderable.frames, 0);
        ASSERT_NE(loader.GetJob(1)->GetGraph(), nullptr);
        EXPECT_NE(target->FindNode("BullShape"), nullptr);
        EXPECT_GT(engine.Count("UploadTexture"), 0u);

        // After the run the main thread sees what the jobs made.
        renderer.Render();
        EXPECT_EQ(renderable.frames, 1);
        EXPECT_TRUE(SendEvent(GEvent(&source, kRaceEvent)));
        EXPECT_EQ(listener.heard, 1);
        renderer.UnregisterRenderable(&renderable);
        window.DetachRenderable(&frames);
    }
}

// Once the first job has ended, the next frame waits for the second job to
// start: the worker must not wait for the bar frames the main thread draws
// for the first job.
class NextJobGate : public GWindowAble {
public:
    void Render() override
    {
        if (firstDone.load(std::memory_order_acquire) && !checked) {
            checked = true;
            secondStartedInTime = secondStarted.try_acquire_for(std::chrono::seconds(30));
        }
    }
    std::atomic<bool> firstDone{false};
    std::binary_semaphore secondStarted{0};
    bool checked = false;
    bool secondStartedInTime = false;
};

TEST(LoaderRace, JobsRunBackToBackWhileTheBarAdvances)
{
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    ASSERT_TRUE(
        gamedata::BuildFamily(*gamedata::FindFamily("loading"), dir.Path() / "Data", tools::GameDataOptions()).ok);
    DirectorySystem system(dir.Path().string());
    GDataPath paths(system);
    testkit::Log log;
    testkit::FakeWindow window(&log);
    testkit::RecordingRenderer engine;
    GJ4Renderer renderer;
    ASSERT_TRUE(renderer.Init(&engine, &window, nullptr, 32, 24, 8, 0));
    GJ4Viewport* loading = renderer.AddViewport();
    loading->scene = renderer.AddScene(false);
    NextJobGate gate;
    window.AttachRenderable(&gate);

    GGameLoader loader(loading, &window, &paths, nullptr, renderer.Scenes()[0].get(), &renderer);
    auto first = std::make_unique<GLoadJob>();
    first->InitCallbackJob([&] { return gate.firstDone.exchange(true) == false; }, "first");
    loader.AddJob(std::move(first));
    auto second = std::make_unique<GLoadJob>();
    second->InitCallbackJob(
        [&] {
            gate.secondStarted.release();
            return true;
        },
        "second");
    loader.AddJob(std::move(second));

    ASSERT_TRUE(loader.Run()) << quiet.Text();
    EXPECT_TRUE(gate.checked);
    EXPECT_TRUE(gate.secondStartedInTime);
    window.DetachRenderable(&gate);
}

}  // namespace
