#pragma once
// SchoolArena: the school on the generated data set, headless: the data folder (made
// once per test program), the game's sounds on the null sink, the fake
// keyboard through the input devices and the input logic with the default
// keys, a hand-moved millisecond clock behind the services' base time, the
// game renderer over the recording renderer with its fader and eight
// viewports, the player's files, and an ear in the application's place for
// the school's event 0x4000000.
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GBaseTime.h"
#include "framework/GIniFile.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "gamedata/GameData.h"
#include "game/records/GPlayerSetup.h"
#include "game/school/GEscuela.h"
#include "game/school/GEscuelaAI.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GGameSounds.h"
#include "game/shell/GInterfaceEscuela.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/NullAudio.h"
#include "testkit/RecordingRenderer.h"

namespace testkit {

namespace fs = std::filesystem;

// The school's part of the generated data set, made once per program:
// "<base>/Data". Empty when it could not be made.
const fs::path& SchoolDataBase();

// A millisecond clock the test moves by hand; every clock made from it
// reads the same source.
class ManualClock : public GBaseTime {
public:
    explicit ManualClock(std::uint32_t* source) : source_(source) {}
    GBaseTime* CreateClock() override { return new ManualClock(source_); }
    uint32_t GetMilliseconds() override { return *source_; }

private:
    std::uint32_t* source_;
};

class DirectorySystem : public FakeSystem {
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

// The sound render on the null sink; counts the clocks given back.
class SchoolFactory : public FakeFactory {
public:
    using FakeFactory::FakeFactory;
    GSoundRender* CreateSoundRender(int kind) override { return kind == 2 ? new GW32DX8SoundRender : nullptr; }
    bool DestroyBaseTime(GBaseTime* clock) override
    {
        ++clocksBack;
        delete clock;
        return true;
    }
    int clocksBack = 0;
};

class WindowWithHandle : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return plat::WindowId{5}; }
};

class Services : public GApplicationCommon {
public:
    Services(GBaseTime* time, GPlatformFactory* factory, GInputLogic* logic, GSoundManager* sounds)
        : time_(time), factory_(factory), logic_(logic), sounds_(sounds)
    {
    }
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return factory_; }
    GSystem* GetSystem() override { return nullptr; }
    GBaseTime* GetBaseTime() override { return time_; }
    GTimer* GetTimer() override { return nullptr; }
    GInputDeviceManager* GetInputDeviceManager() override { return nullptr; }
    GInputLogic* GetInputLogic() override { return logic_; }
    GSoundManager* GetSoundManager() override { return sounds_; }
    GFontManager* GetFontManager() override { return nullptr; }

private:
    GBaseTime* time_;
    GPlatformFactory* factory_;
    GInputLogic* logic_;
    GSoundManager* sounds_;
};

// The application's side: the school's codes in order.
class SchoolEar : public GObserver {
public:
    void Notify(const GEvent& event) override { codes.push_back(static_cast<const GEscuelaGameEvent&>(event).code); }
    std::vector<std::int32_t> codes;
};

class SchoolArena {
public:
    SchoolArena()
        : system(SchoolDataBase().string()),
          paths(system),
          factory(&log),
          window(&log),
          base(&now),
          app(&base, &factory, &logic, &sounds),
          ini((paths.MakeDataPath() + "RIREZI.INI").c_str(), false),
          player(SchoolDataBase().string())
    {
        render = LoadGameSounds(&factory, 2, &sounds, &window, &paths, &settings);
        ready = render != nullptr && devices.Init(&window) && logic.ListenToInput() && logic.RegisterActionEvent() &&
                renderer.Init(&engine, &window, nullptr, 32, 24, 8, 0);
        GJ4Viewport* game = renderer.Viewports()[0].get();
        GJ4Viewport* loading = renderer.AddViewport();
        loading->scene = renderer.AddScene(false);
        viewports = {loading, game};
        for (int i = 2; i < 8; ++i) {
            GJ4Viewport* v = renderer.AddViewport();
            v->scene = renderer.AddScene(false);
            viewports.push_back(v);
        }
        ready = ear.Observe(kEventEscuela) && ready;
    }
    ~SchoolArena()
    {
        school.Stop();
        logic.StopListeningToInput();
        sounds.UnloadAll();
        if (render) factory.DestroySoundRender(render);
    }

    bool Start(std::vector<GJ4Viewport*> list)
    {
        return school.Start(&renderer, std::move(list), &window, &paths, &app, nullptr, &config, &player, &ini);
    }
    bool Start() { return Start(viewports); }

    // One frame of 1/60 s (16, 17, 17 ms) with these keys held.
    void Frame(const std::set<std::string>& held = {})
    {
        for (const std::string& key : pressed) {
            if (!held.count(key)) keys.SetButton(key, false);
        }
        for (const std::string& key : held) keys.SetButton(key, true);
        pressed = held;
        devices.Poll();
        now += (++frames % 3 == 0) ? 17 : 16;
        school.Update();
        renderer.Render();
    }
    // Frames until done() holds; false past the limit.
    template <class Pred>
    bool Until(Pred done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }

    GEscuelaParams& P() { return school.GetParams(); }
    GEscuelaAI& AI() { return *school.GetParams().ai; }
    GEscuelaState* State() { return school.GetParams().ai ? school.GetParams().ai->Current() : nullptr; }

    DebugCapture quiet;
    NullAudio null;
    FakeInputBackend keys;
    Log log;
    DirectorySystem system;
    GDataPath paths;
    SchoolFactory factory;
    WindowWithHandle window;
    GSoundManager sounds;
    GSoundSettings settings;
    GSoundRender* render = nullptr;
    GW32InputDeviceManager devices;
    GInputLogic logic;
    RecordingRenderer engine;
    GJ4Renderer renderer;
    std::vector<GJ4Viewport*> viewports;
    std::uint32_t now = 1000;
    std::uint32_t frames = 0;
    ManualClock base;
    Services app;
    GGameConfig config{nullptr};
    GIniFile ini;
    GPlayerSetup player;
    // Before the ear: the school registers the event the ear observes.
    GEscuela school;
    SchoolEar ear;
    std::set<std::string> pressed;
    // The services were all made.
    bool ready = false;
};

}  // namespace testkit
