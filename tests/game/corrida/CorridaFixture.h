#pragma once
// The corrida's test world on the generated data set (made once per test
// program): the data folder, a sound manager on the null sink with the
// game's sound table, an application with a hand-moved clock, the game
// scene with the camera graph and one ring as the group "BULLRING", the
// close-up viewport and the camera object, and the recording renderer that
// every texture of the scene is bound to (so that uploads reach it).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/j4Graph.h"
#include "engine/core/j4Texture.h"
#include "engine/core/j4Transform.h"
#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "gamedata/GameData.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameSounds.h"
#include "game/shell/GJ4CustomElements.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakePlatform.h"
#include "testkit/NullAudio.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace corridatest {

namespace fs = std::filesystem;

// The generated data set, made once: "<base>/Data".
inline const fs::path& DataBase()
{
    static testkit::TempDir dir;
    static const bool made = [] {
        for (const char* family :
             {"sounds", "camera", "bullring", "people", "ceremonies", "littleui", "iconpases", "bullblood"}) {
            if (!gamedata::BuildFamily(*gamedata::FindFamily(family), dir.Path() / "Data", tools::GameDataOptions()).ok) {
                return false;
            }
        }
        return true;
    }();
    EXPECT_TRUE(made);
    return dir.Path();
}

// A millisecond clock the test moves by hand.
class ManualClock : public GBaseTime {
public:
    explicit ManualClock(std::uint32_t* source) : source_(source) {}
    GBaseTime* CreateClock() override { return new ManualClock(source_); }
    uint32_t GetMilliseconds() override { return *source_; }

private:
    std::uint32_t* source_;
};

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

class SoundFactory : public testkit::FakeFactory {
public:
    using testkit::FakeFactory::FakeFactory;
    GSoundRender* CreateSoundRender(int kind) override { return kind == 2 ? new GW32DX8SoundRender : nullptr; }
};

class WindowWithHandle : public testkit::FakeWindow {
public:
    using testkit::FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return plat::WindowId{5}; }
};

// The parts of an application the ring reads.
class FakeApplication : public GApplicationCommon {
public:
    FakeApplication(GBaseTime* time, GSoundManager* sounds) : time_(time), sounds_(sounds) {}
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return nullptr; }
    GSystem* GetSystem() override { return nullptr; }
    GBaseTime* GetBaseTime() override { return time_; }
    GTimer* GetTimer() override { return nullptr; }
    GInputDeviceManager* GetInputDeviceManager() override { return nullptr; }
    GInputLogic* GetInputLogic() override { return nullptr; }
    GSoundManager* GetSoundManager() override { return sounds_; }
    GFontManager* GetFontManager() override { return nullptr; }

private:
    GBaseTime* time_;
    GSoundManager* sounds_;
};

class CorridaWorld {
public:
    CorridaWorld()
        : system(DataBase().string()),
          paths(system),
          factory(&log),
          window(&log),
          baseTime(&now),
          app(&baseTime, &sounds)
    {
        render = LoadGameSounds(&factory, 2, &sounds, &window, &paths, &settings);
        game.scene = &scene;
        closeUp.visible = false;
    }
    ~CorridaWorld()
    {
        delete camera;
        sounds.UnloadAll();
        if (render) {
            factory.DestroySoundRender(render);
        }
    }

    std::string Data(const std::string& sub) const { return paths.MakeDataPath(sub.c_str()); }

    // The camera graph as the main graph, then the ring; every texture bound.
    bool LoadScene(const char* ring = "MO_PRI_MADRID.GRF")
    {
        scene.SetFolder(Data("Misc\\MO_Camera.GRF").c_str());
        if (scene.LoadGraph("MO_Camera.GRF") == nullptr) {
            return false;
        }
        scene.SetFolder(Data(std::string("BullRings\\") + ring).c_str());
        ringGraph = scene.LoadGroupGraph(ring, true, 0, "BULLRING");
        if (ringGraph == nullptr) {
            return false;
        }
        auto* node = scene.FindNode("CAMERA_VIEWPORT");
        camera = node ? new GJ4ObjBase(static_cast<j4Transform*>(node)) : nullptr;
        BindTextures();
        return camera != nullptr;
    }
    void BindTextures()
    {
        GJ4CustomElements<j4Texture> textures;
        scene.ForEachGraph(&textures);
        for (j4Texture* texture : textures.Found()) {
            texture->Bind(&engine, 0, 0);
        }
    }
    // Moves every clock on by ms.
    void Advance(std::uint32_t ms) { now += ms; }
    // One frame of ms: the clocks move, then the scene advances.
    void Frame(std::uint32_t ms = 16)
    {
        Advance(ms);
        scene.Update();
    }
    // The scene's node of that name (anywhere).
    template <class T = j4Base>
    T* Node(const char* name)
    {
        return static_cast<T*>(scene.FindNode(name));
    }

    testkit::DebugCapture quiet;
    testkit::NullAudio null;
    testkit::Log log;
    DirectorySystem system;
    GDataPath paths;
    SoundFactory factory;
    WindowWithHandle window;
    GSoundManager sounds;
    GSoundSettings settings;
    GSoundRender* render = nullptr;
    std::uint32_t now = 1000;
    ManualClock baseTime;
    FakeApplication app;
    testkit::RecordingRenderer engine;
    GJ4Scene scene{new ManualClock(&now)};
    j4Graph* ringGraph = nullptr;
    GJ4Viewport game;
    GJ4Viewport closeUp;
    GJ4ObjBase* camera = nullptr;
};

}  // namespace corridatest
