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
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Viewport.h"
#include "testkit/FakePlatform.h"
#include "testkit/TempDir.h"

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

struct Rig {
    Rig()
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
        ui = std::make_unique<GGameUI>(&viewport, dataPath.get(), &services, config.get());
        recorder = std::make_unique<RequestRecorder>();
    }

    testkit::TempDir dir;
    testkit::FakeSystem system;
    std::unique_ptr<GDataPath> dataPath;
    std::unique_ptr<GGameConfig> config;
    GInputLogic logic;
    GSoundManager sounds;
    FakeServices services;
    GJ4Viewport viewport;
    std::unique_ptr<GGameUI> ui;
    std::unique_ptr<RequestRecorder> recorder;
};

}  // namespace frontendtest
