#pragma once
// A whole corrida, headless, on the generated data set: the real controller
// (GBullFight), ring with its people, display, overlay, ceremonies and
// tercios, and the stand-in torero, bull and picador. The rig's fight loads
// what the corrida's load steps will load, and hands the parts to the
// controller as they will. Every clock is the rig's hand-moved millisecond
// count; a frame is 1/60 s. Keys are pressed through the fake input
// back-end and reach the real input logic.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/GBaseTime.h"
#include "framework/GIniFile.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "framework/win32/GW32FontManager.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "game/corrida/GBullFight.h"
#include "game/records/GPlayerSetup.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GGameSounds.h"
#include "game/shell/GJ4Renderer.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeCorridaActors.h"
#include "testkit/FakeInputBackend.h"
#include "testkit/FakePlatform.h"
#include "testkit/NullAudio.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"

namespace testkit {

// The data set the rig's corridas read, built once per test program:
// "<base>/Data".
const std::filesystem::path& CorridaDataBase();

// A clock that reads the rig's millisecond count.
class RigClock : public GBaseTime {
public:
    explicit RigClock(const std::uint32_t* source) : source_(source) {}
    GBaseTime* CreateClock() override { return new RigClock(source_); }
    uint32_t GetMilliseconds() override { return *source_; }

private:
    const std::uint32_t* source_;
};

// The sound render on the null sink, so the game's sounds are registered.
class RigFactory : public FakeFactory {
public:
    using FakeFactory::FakeFactory;
    GSoundRender* CreateSoundRender(int kind) override;
};

class RigWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return plat::WindowId{5}; }
};

class CorridaRig;

// The controller whose load list is the rig's.
class RiggedBullFight : public GBullFight {
public:
    RiggedBullFight(CorridaRig& rig, plat::Rand15Generator& random,
                    std::unique_ptr<GCorridaActorFactory> actors = nullptr)
        : GBullFight(std::move(actors), random), rig_(rig)
    {
    }

    // Test access to what the load steps hand over.
    GScoreCard* OwnedCard() const { return ownedCard_.get(); }

protected:
    bool LoadScene() override;

private:
    CorridaRig& rig_;
};

class CorridaRig {
public:
    // Options read by Start.
    struct Options {
        std::string ring = "MO_PRI_MADRID.GRF";
        std::uint32_t ringId = 7;
        bool withCard = true;
        // The text of RIREZI.INI.
        std::string ini = "[GENERAL]\nCHEATCODELEVEL=0\nTIME_TERCIO1=0.05\nTIME_TERCIO2=0.05\nTIME_TERCIO3=0.05\n";
        // A ceremony left out cannot load (its Load fails).
        bool ceremonies = true;
        // The corrida's own load list with the real torero, bull and picador
        // instead of the rig's; the player set-up then starts from its
        // defaults (with the ring above) and the data base may be another.
        bool realActors = false;
        std::filesystem::path dataBase;
    };
    // One job of the last load list: graph (1) or step (2).
    struct JobRow {
        std::int32_t kind;
        std::int32_t category;
        std::string file;
        std::string group;
        std::string label;
    };

    CorridaRig();
    explicit CorridaRig(Options options);
    ~CorridaRig();
    CorridaRig(const CorridaRig&) = delete;
    CorridaRig& operator=(const CorridaRig&) = delete;

    // SetGameMode (0) and Start on the rig's services.
    bool Start();
    // One frame of 1/60 s: clocks, input, the corrida's update, the render.
    bool Frame();
    // Frames until the corrida's state is state (false when n frames pass).
    bool RunUntilState(std::int32_t state, int n = 5000);
    // Presses key for one frame and releases it the next.
    void Press(const char* key);

    // What the last Start made (null before).
    FakeCorridaTorero* Torero() const { return torero_; }
    FakeCorridaBull* Bull() const { return bull_; }
    FakeCorridaPicador* Picador() const { return picador_; }
    GJ4Viewport* ViewportAt(int index) const { return viewports[static_cast<std::size_t>(index)]; }
    std::string Data(const std::string& sub) const { return paths.MakeDataPath(sub.c_str()); }

    Options options;
    // The last real load list.
    std::vector<JobRow> jobs;
    DebugCapture quiet;
    NullAudio null;
    Log log;
    FakeSystem system;
    GDataPath paths;
    RigFactory factory;
    RigWindow window;
    FakeTimer timer{&log};
    GSoundManager sounds;
    GSoundSettings settings;
    GSoundRender* soundRender = nullptr;
    plat::Rand15Generator random{1};
    std::uint32_t now = 1000;
    int frame = 0;
    RigClock baseTime{&now};
    FakeInputBackend keys;
    GW32InputDeviceManager devices;
    GInputLogic logic;
    GW32FontManager fonts;
    RecordingRenderer engine;
    GJ4Renderer renderer;
    std::vector<GJ4Viewport*> viewports;
    GGameConfig config;
    GPlayerSetup player;
    TempDir iniDir;
    std::unique_ptr<GIniFile> ini;

    class Application;
    std::unique_ptr<Application> app;
    std::unique_ptr<RiggedBullFight> fight;

private:
    friend class RiggedBullFight;
    FakeCorridaTorero* torero_ = nullptr;
    FakeCorridaBull* bull_ = nullptr;
    FakeCorridaPicador* picador_ = nullptr;
};

}  // namespace testkit
