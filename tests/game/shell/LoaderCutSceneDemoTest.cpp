// Demonstration on the generated data set, headless: the game's sounds are
// registered as at start-up; a loader run behind the real loading screen
// loads the game scene's root, a scripted group into it and, in a callback,
// registers a cut scene with the renderer and observes an event; then the
// cut scene's script shows a node, plays a clip and a sound, calls its
// action, and is skipped by a key.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "framework/GObserver.h"
#include "framework/GSoundManager.h"
#include "framework/GSubject.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "gamedata/GameData.h"
#include "gamedata/ScriptWriter.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GGameSounds.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/CutSceneFixture.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/NullAudio.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;

// One id serves all three steps: the subject registers it, the ceremony observes it and the test
// sends it.
constexpr std::uint32_t kCeremonyEvent = 0x100000;

class DirectorySystem : public testkit::FakeSystem {
public:
    explicit DirectorySystem(std::string directory) : directory_(std::move(directory)) {}
    char* GetCurrentDirectory(char* buffer) override
    {
        // strncpy adds no terminator when the path fills the whole count, so the last byte is kept
        // back and set by hand. A longer path is cut to the buffer.
        std::strncpy(buffer, directory_.c_str(), kSystemBufferSize - 1);
        buffer[kSystemBufferSize - 1] = '\0';
        return buffer;
    }

private:
    std::string directory_;
};

// The platform's sound render on the null sink.
class SoundFactory : public testkit::FakeFactory {
public:
    using testkit::FakeFactory::FakeFactory;
    // Only kind 2, the one the test passes to LoadGameSounds, gives a render; any other kind gives
    // null. The caller gets a raw pointer and hands it back through DestroySoundRender.
    GSoundRender* CreateSoundRender(int kind) override { return kind == 2 ? new GW32DX8SoundRender : nullptr; }
};

class WindowWithHandle : public testkit::FakeWindow {
public:
    using testkit::FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return plat::WindowId{5}; }
};

// One object takes both roles, so the loader's callback can register it as a renderable and
// subscribe it to an event. It keeps what it was told for the test to compare.
class Ceremony : public GJ4CutScene, public GObserver {
public:
    bool OnAction(const char* action) override
    {
        // The text is copied into a string, so the list doesn't depend on the script's memory,
        // which Unload may release.
        actions.emplace_back(action);
        return true;
    }
    void Notify(const GEvent&) override { ++heard; }
    std::vector<std::string> actions;
    int heard = 0;
};

TEST(LoaderCutSceneDemo, LoadsBehindTheScreenThenPlaysAndSkipsAScript)
{
    testkit::DebugCapture quiet;
    testkit::NullAudio null;
    testkit::FakeInputBackend keys;
    testkit::TempDir dir;
    ASSERT_TRUE(gamedata::MakeGameData(dir.Path(), tools::GameDataOptions()).ok);
    const fs::path misc = dir.Path() / "Data" / "Misc";
    ASSERT_TRUE(testkit::WriteCutSceneFixture(misc.string(), false));
    // The times are chosen around the frames drawn below: 2.0 falls between the frames at 1.2 and
    // 2.4, while 3.5 comes after the skip at 2.6, so NEVER must not be reported.
    const std::string script = gamedata::ScriptWriter("SceneManager", "Scene")
                                   .At(0.5f, "VISIBLE", {"Actor", "Shown", "1"})
                                   .At(1.0f, "PLAYCLIP", {"OtherManager", "Wave", "1"})
                                   .At(1.5f, "PLAYSOUND", {std::to_string(GameSound::kMenuMusic), "1"})
                                   .At(2.0f, "ACTION", {"PRESIDENT"})
                                   .At(3.5f, "ACTION", {"NEVER"})
                                   .Text();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Load reads it.
    std::ofstream(misc / "DEMO.SCP", std::ios::binary) << script;

    DirectorySystem system(dir.Path().string());
    GDataPath paths(system);
    testkit::Log log;
    SoundFactory factory(&log);
    WindowWithHandle window(&log);
    GSoundManager sounds;
    GSoundSettings settings;
    GSoundRender* render = LoadGameSounds(&factory, 2, &sounds, &window, &paths, &settings);
    ASSERT_NE(render, nullptr);
    GW32InputDeviceManager devices;
    ASSERT_TRUE(devices.Init(&window));

    testkit::RecordingRenderer engine;
    GJ4Renderer renderer;
    ASSERT_TRUE(renderer.Init(&engine, &window, nullptr, 32, 24, 8, 0));
    // The renderer owns the viewport through a smart pointer, so this raw pointer stays good when
    // AddViewport lengthens the list.
    GJ4Viewport* game = renderer.Viewports()[0].get();
    GJ4Scene* target = game->scene;
    game->SetVisible(false);  // the owner keeps the target hidden while loading
    GJ4Viewport* loading = renderer.AddViewport();
    // The loading screen has a scene of its own, apart from the target that the jobs fill.
    loading->scene = renderer.AddScene(false);
    GSubject president;
    ASSERT_TRUE(president.RegisterEvent(kCeremonyEvent));

    Ceremony ceremony;
    GGameLoader loader(loading, &window, &paths, nullptr, target, &renderer);
    auto root = std::make_unique<GLoadJob>();
    // The root job goes first because the next job puts its group into the graph this one loads.
    root->InitGraphJob(1, "MO_Camera.GRF", nullptr, "root");
    loader.AddJob(std::move(root));
    auto group = std::make_unique<GLoadJob>();
    group->InitGraphJob(1, testkit::kCutSceneFile, "CEREMONY", "ceremony");
    loader.AddJob(std::move(group));
    auto hook = std::make_unique<GLoadJob>();
    // The callback runs inside Run, while the captured locals are alive. If registering fails,
    // Observe is not tried and the job reports false.
    hook->InitCallbackJob([&] { return renderer.RegisterRenderable(&ceremony) && ceremony.Observe(kCeremonyEvent); },
                          "hook");
    loader.AddJob(std::move(hook));
    ASSERT_TRUE(loader.Run()) << quiet.Text();
    EXPECT_FALSE(loading->IsVisible());
    EXPECT_NE(target->FindNode("CAMERA"), nullptr);
    EXPECT_NE(target->FindNode("Actor"), nullptr);
    // The recorded swaps show that the loading screen kept drawing while the jobs ran.
    EXPECT_GT(engine.Count("SwapBuffers"), 100u);
    EXPECT_TRUE(SendEvent(GEvent(&president, kCeremonyEvent)));
    EXPECT_EQ(ceremony.heard, 1);

    // The script on the loaded scene, one renderer frame at a time.
    game->SetVisible(true);
    ASSERT_TRUE(ceremony.Load(game, &sounds, devices.GetInput(), (misc / "DEMO.SCP").string().c_str()));
    ASSERT_TRUE(ceremony.Play(true));
    // The test sets the clip's time itself, so no clock is involved. A frame need not land on an
    // entry's time: the one at 2.4 runs the action set for 2.0.
    auto frameAt = [&](float t) {
        ceremony.Controller()->SetManagerClipTime("Scene", t);
        renderer.Render();
    };
    // The casts are unchecked and rely on the fixture giving these names to nodes of exactly these
    // types.
    auto* shown = static_cast<j4Transform*>(target->FindNode("Shown"));
    auto* other = static_cast<j4AnimationManager*>(target->FindNode("OtherManager"));
    EXPECT_EQ(shown->Visible, 1);
    frameAt(1.2f);
    EXPECT_TRUE(other->ActiveArray[other->FindClip("Wave")]);
    EXPECT_TRUE(sounds.IsPlaying(GameSound::kMenuMusic));
    frameAt(2.4f);
    EXPECT_EQ(ceremony.actions, (std::vector<std::string>{"PRESIDENT"}));
    EXPECT_FALSE(ceremony.IsFinished());

    keys.SetButton("RETURN", true);
    // The press only reaches the input object handed to Load once the devices are polled, so this
    // must come before the frame.
    devices.Poll();
    frameAt(2.6f);
    EXPECT_TRUE(ceremony.IsSkipped());
    EXPECT_TRUE(ceremony.IsFinished());
    // This frame is past 3.5, yet the count stays at one because the skip has ended the script.
    frameAt(3.6f);
    EXPECT_EQ(ceremony.actions.size(), 1u);

    // Unload goes first, while the sound manager still has its sounds, and stops the music the
    // script started.
    ceremony.Unload();
    EXPECT_FALSE(sounds.IsPlaying(GameSound::kMenuMusic));
    // The ceremony is declared after the renderer and so is destroyed before it; unregistering
    // keeps the renderer from holding a dead pointer.
    renderer.UnregisterRenderable(&ceremony);
    sounds.UnloadAll();
    // The render goes back to its factory last, after the sounds made for it are unloaded.
    factory.DestroySoundRender(render);
}

}  // namespace
