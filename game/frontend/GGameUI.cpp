#include "game/frontend/GGameUI.h"

#include "game/shell/GDataPath.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/GMenuKeys.h"
#include "platform/debug.h"

std::unique_ptr<GInterfaceGameUI> MakeGameUI(GJ4Viewport* viewport, GDataPath* dataPath,
                                             GApplicationCommon* application, GGameConfig* config)
{
    return std::make_unique<GGameUI>(viewport, dataPath, application, config);
}

GGameUI::GGameUI(GJ4Viewport* viewport, GDataPath* dataPath, GApplicationCommon* application, GGameConfig* config)
    : viewport_(viewport), dataPath_(dataPath), application_(application), config_(config)
{
    RegisterEvent(kEventGameUI);
}

GGameUI::~GGameUI() = default;

bool GGameUI::SetLearnCategory(std::int32_t category)
{
    learnCategory_ = category;
    return true;
}

bool GGameUI::SetManoAManoResult(GScoreCard*, GScoreCard*)
{
    return true;
}

bool GGameUI::SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2)
{
    players_[0] = player1;
    players_[1] = player2;
    return true;
}

bool GGameUI::SetScreen(std::uint16_t screen)
{
    screen_ = screen;
    if (!viewport_ || !viewport_->scene) {
        return true;
    }
    if (!backdropTried_ && dataPath_) {
        backdropTried_ = true;
        GJ4Scene* scene = viewport_->scene;
        scene->SetFolder(dataPath_->GetInterfacePath().c_str());
        if (!scene->LoadGraph("MO_GUI#initial_setup.GRF")) {
            plat::DebugOutput("GGameUI: the menu backdrop cannot be read\n");
        }
    }
    viewport_->SetVisible(true);
    return true;
}

void GGameUI::Send(std::int32_t request, std::int32_t mode)
{
    GUIEvent event(this, request);
    event.mode = mode;
    SendEvent(event);
}

bool GGameUI::Update()
{
    switch (screen_) {
    case SCR_MAIN_MENU:
        if (WasKeyPressed(application_, "RETURN")) {
            Send(UIR_SELECT_MODE, GM_INTERNATIONAL);
            Send(UIR_START_FIGHT);
        } else if (WasKeyPressed(application_, "ESCAPE")) {
            Send(UIR_EXIT_APP);
        }
        break;
    case SCR_INGAME_CORRIDA:
        if (WasKeyPressed(application_, "RETURN")) {
            Send(UIR_RESUME_FIGHT);
        } else if (WasKeyPressed(application_, "ESCAPE")) {
            Send(UIR_LEAVE_FIGHT);
        }
        break;
    case SCR_EXIT_CREDITS:
        break;
    default:
        if (WasKeyPressed(application_, "ESCAPE")) {
            Send(UIR_LEAVE_FIGHT);
        }
        break;
    }
    return true;
}
