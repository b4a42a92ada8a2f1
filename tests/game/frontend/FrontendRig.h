#pragma once
// A GGameUI on fake services: an input logic, a sound manager without a
// render, a system that records error boxes and quits, a configuration in a
// temporary folder, a GUI viewport and a recorder of the requests.
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/GApplication.h"
#include "framework/GInputLogic.h"
#include "framework/GObserver.h"
#include "framework/GSoundManager.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GUIContext.h"
#include "game/shell/GJ4Scene.h"
#include "gamedata/GameData.h"
#include "gamedata/GuiScreens.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace frontendtest {

class FakeServices : public GApplicationCommon {
public:
    uint32_t GetMode() override { return 2; }
    GPlatformFactory* GetPlatformFactory() override { return nullptr; }
    GSystem* GetSystem() override { return system; }
    GBaseTime* GetBaseTime() override { return nullptr; }
    GTimer* GetTimer() override { return nullptr; }
    GInputDeviceManager* GetInputDeviceManager() override { return nullptr; }
    GInputLogic* GetInputLogic() override { return logic; }
    GSoundManager* GetSoundManager() override { return sounds; }
    GFontManager* GetFontManager() override { return nullptr; }

    GSystem* system = nullptr;
    GInputLogic* logic = nullptr;
    GSoundManager* sounds = nullptr;
};

// Keeps every GUIEvent the game UI sends, with the fields that matter.
class RequestRecorder : public GObserver {
public:
    RequestRecorder() { Observe(kEventGameUI); }
    void Notify(const GEvent& event) override
    {
        if (const auto* request = dynamic_cast<const GUIEvent*>(&event)) {
            events.push_back(*request);
        }
    }
    std::vector<std::int32_t> Requests() const
    {
        std::vector<std::int32_t> out;
        for (const GUIEvent& event : events) {
            out.push_back(event.request);
        }
        return out;
    }
    std::vector<GUIEvent> events;
};

// Writes the GUI scene's root and the screens (every screen of the data set
// and the torero's look packs when none are given) into data, the "Data"
// folder.
inline bool WriteScreens(const std::filesystem::path& data, const std::vector<gamedata::GuiScreen>* screens = nullptr)
{
    if (!gamedata::BuildFamily(*gamedata::FindFamily("loading"), data, tools::GameDataOptions()).ok) {
        return false;
    }
    if (!screens) {
        return gamedata::BuildFamily(*gamedata::FindFamily("guiscreens"), data, tools::GameDataOptions()).ok &&
               gamedata::BuildFamily(*gamedata::FindFamily("lookpacks"), data, tools::GameDataOptions()).ok;
    }
    // The sink keeps a reference to its options.
    const gamedata::Options options = tools::GameDataOptions();
    gamedata::DataSink sink(data, options);
    gamedata::GuiScreenWriter writer(sink);
    for (const gamedata::GuiScreen& screen : *screens) {
        if (!writer.Write(screen)) {
            return false;
        }
    }
    return writer.Finish();
}

// The generated screens, written once for the whole test program.
inline const std::filesystem::path& SharedScreens()
{
    static testkit::TempDir dir;
    static const bool written = WriteScreens(dir.Path() / "Data");
    (void)written;
    return dir.Path();
}

// Points the game UI's GUI folders at base's "Data".
inline void UseScreens(GGameUI& ui, const std::filesystem::path& base)
{
    ui.GetContext().interfacePath = base.string() + "/Data\\Interface\\";
    ui.GetContext().bitmapsPath = base.string() + "/Data\\BitMaps\\";
}

struct Rig {
    // The game UI sees the generated screens unless told of other ones.
    explicit Rig(const std::filesystem::path* screens = nullptr)
    {
        system.folder = dir.Path().string() + "/";
        std::filesystem::create_directories(dir.Path() / "Data");
        dataPath = std::make_unique<GDataPath>(system);
        config = std::make_unique<GGameConfig>(dataPath.get());
        config->Load();
        services.system = &system;
        services.logic = &logic;
        services.sounds = &sounds;
        viewport.width = 800;
        viewport.height = 600;
        viewport.scene = &scene;
        ui = std::make_unique<GGameUI>(&viewport, dataPath.get(), &services, config.get());
        UseScreens(*ui, screens ? *screens : SharedScreens());
        recorder = std::make_unique<RequestRecorder>();
    }

    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> dataPath;
    std::unique_ptr<GGameConfig> config;
    GInputLogic logic;
    GSoundManager sounds;
    FakeServices services;
    GJ4Scene scene;
    GJ4Viewport viewport;
    std::unique_ptr<GGameUI> ui;
    std::unique_ptr<RequestRecorder> recorder;
};

}  // namespace frontendtest
