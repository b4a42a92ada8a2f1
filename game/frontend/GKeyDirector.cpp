/*
 * Turns Return and Escape on a plain backdrop screen into actions for the front end, with screen_
 * choosing what each key does. Raw input events are used; other events are ignored.
 */
#include "game/frontend/GKeyDirector.h"

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/shell/GGameNumbers.h"

namespace {

// Needs the button to be down and to have changed in this event, so a held key does not fire
// again. Missing data or an unknown key counts as not pressed.
bool Pressed(GInputData* data, const char* key)
{
    const GInputButton* button = data ? data->FindButton(key) : nullptr;
    return button && button->value == 1 && button->changed;
}

}  // namespace

bool GKeyDirector::BuildScreen()
{
    // A missing screen file leaves the backdrop alone: nothing to check.
    LoadScreen(screen_);
    return true;
}

void GKeyDirector::ProcessInput(const GEvent& event)
{
    if (event.GetId() != kEventInput) {
        return;
    }
    GInputData* data = static_cast<const GInputEvent&>(event).GetData();
    const bool enter = Pressed(data, "RETURN");
    const bool escape = Pressed(data, "ESCAPE");
    switch (screen_) {
    case SCR_USER_NAME:
        // Return is tested first and wins if both keys arrive together. Mode 3 skips the scene
        // configuration and starts the fight directly.
        if (enter) {
            SetLastScreen(screen_);
            if (setup_ && setup_->gameMode == 3) {
                SendAction(UIA_START_FIGHT);
            } else {
                SendAction(UIA_LOAD_SCREEN, SCR_CFG_SCENE);
            }
        } else if (escape) {
            SetLastScreen(screen_);
            SendAction(UIA_LOAD_SCREEN, 2);
        }
        break;
    case 3:
    case 8:
    case SCR_MANO_RESULT:
        if (enter || escape) {
            SetLastScreen(screen_);
            SendAction(UIA_LOAD_SCREEN, SCR_MAIN_MENU);
        }
        break;
    case 20:
    case 24:
        if (enter || escape) {
            SetLastScreen(screen_);
            SendAction(UIA_LOAD_SCREEN, SCR_CFG_SCENE);
        }
        break;
    default:
        // On the remaining screens Return does nothing; only Escape acts, and it leaves the fight.
        if (escape) {
            SendAction(UIA_LEAVE_FIGHT);
        }
        break;
    }
}
