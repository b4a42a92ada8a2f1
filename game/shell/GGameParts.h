#pragma once
// The makers of the game's parts that sit above the shell: the program entry
// hands the real ones to CreateGameApplication, tests hand stand-ins.
#include <functional>
#include <memory>

#include "game/shell/GInterfaceBullFight.h"
#include "game/shell/GInterfaceEscuela.h"
#include "game/shell/GInterfaceGameUI.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GJ4Viewport;

struct GGameParts {
    std::function<std::unique_ptr<GInterfaceBullFight>()> makeBullFight;
    std::function<std::unique_ptr<GInterfaceEscuela>()> makeEscuela;
    // (GUI viewport, data path, application, configuration)
    std::function<std::unique_ptr<GInterfaceGameUI>(GJ4Viewport*, GDataPath*, GApplicationCommon*, GGameConfig*)>
        makeGameUI;
};
