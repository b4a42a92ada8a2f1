#pragma once
// The game application on the fakes: a temporary base folder with the
// start-up files (fonts, RIREZI.CFG, RIREZI.INI), fake platform objects, the
// fake corrida, school and menus, and an engine renderer that draws nothing.
#include <algorithm>
#include <memory>
#include <string>

#include "gamedata/GameData.h"
#include "game/shell/VOvadErizur.h"
#include "testkit/FakePlatform.h"
#include "testkit/GameFakes.h"
#include "testkit/RecordingRenderer.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace shelltest {

class RecordingGame : public VOvadErizur {
public:
    using VOvadErizur::VOvadErizur;
    std::unique_ptr<j4Renderer> CreateRenderDevice() override
    {
        return std::make_unique<testkit::RecordingRenderer>();
    }
};

struct GameRig {
    GameRig()
    {
        system.folder = dir.Path().string() + "/";
        factory.windowDc = static_cast<plat::WindowId>(1);
        built = gamedata::BuildFamily(*gamedata::FindFamily("startup"), dir.Path() / "Data", tools::GameDataOptions()).ok;
        game = std::make_unique<RecordingGame>(parts.Parts());
        game->SetFramePacing({}, {});
    }
    ~GameRig()
    {
        if (game && initialised)
            game->Shutdown();
    }
    bool Init()
    {
        initialised = built && game->Init(&factory, &system);
        return initialised;
    }
    testkit::FakeWindow* Window() const { return static_cast<testkit::FakeWindow*>(game->GetWindow()); }
    // Lines the fakes logged since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines(parts.log.begin() + static_cast<long>(seen), parts.log.end());
        seen = parts.log.size();
        return lines;
    }

    testkit::TempDir dir;
    testkit::Log platformLog;
    testkit::FakeFactory factory{&platformLog};
    testkit::FakeSystem system;
    testkit::FakeGameParts parts;
    std::unique_ptr<RecordingGame> game;
    bool built = false;
    bool initialised = false;
    std::size_t seen = 0;
};

}  // namespace shelltest
