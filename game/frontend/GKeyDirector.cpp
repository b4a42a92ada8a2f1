#include "game/frontend/GKeyDirector.h"

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/shell/GJ4Scene.h"
#include "platform/debug.h"
#include "game/shell/GGameNumbers.h"

namespace {

bool Pressed(GInputData* data, const char* key)
{
    const GInputButton* button = data ? data->FindButton(key) : nullptr;
    return button && button->value == 1 && button->changed;
}

}  // namespace

bool GKeyDirector::BuildScreen()
{
    GJ4Scene* scene = context_ ? context_->scene : nullptr;
    if (scene && !scene->graph && !context_->interfacePath.empty()) {
        scene->SetFolder(context_->interfacePath.c_str());
        if (!scene->LoadGraph("MO_GUI#initial_setup.GRF")) {
            plat::DebugOutput("GKeyDirector: the menu backdrop cannot be read\n");
        }
    }
    return true;
}

void GKeyDirector::ProcessInput(const GEvent& event)
{
    if (event.GetId() != kEventInput) {
        return;
    }
    GInputData* data = static_cast<const GInputEvent&>(event).GetData();
    switch (screen_) {
    case SCR_MAIN_MENU:
        if (Pressed(data, "RETURN")) {
            // A corrida in a national ring: the mode is selected in this
            // frame, the fight started in the next.
            setup_->gameMode = 1;
            setup_->lastScreen = screen_;
            SendAction(UIA_RESET_SETUP);
            SendAction(UIA_START_FIGHT);
        } else if (Pressed(data, "ESCAPE")) {
            SendAction(UIA_EXIT_APP);
        }
        break;
    case SCR_INGAME_CORRIDA:
        if (Pressed(data, "RETURN")) {
            SendAction(UIA_RESUME_FIGHT);
        } else if (Pressed(data, "ESCAPE")) {
            SendAction(UIA_LEAVE_FIGHT);
        }
        break;
    case SCR_EXIT_CREDITS:
        break;
    default:
        if (Pressed(data, "ESCAPE")) {
            SendAction(UIA_LEAVE_FIGHT);
        }
        break;
    }
}
