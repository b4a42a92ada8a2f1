#include "game/frontend/GScreenDirector.h"

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputData.h"
#include "framework/GInputLogic.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/frontend/GUIContext.h"
#include "game/frontend/GUIWidgetFactory.h"
#include "game/frontend/GWidget.h"

GScreenDirector::GScreenDirector(GGameSetup* setup, GUIContext* context) : setup_(setup), context_(context)
{
    RegisterEvent(kEventGUIAction);
}

GScreenDirector::~GScreenDirector()
{
    UnregisterEvent(kEventGUIAction);
}

void GScreenDirector::SendAction(std::int32_t action, std::uint16_t param)
{
    GUIActionEvent event(this, action);
    event.param = param;
    SendEvent(event);
}

GUIWidgetFactory& GScreenDirector::Factory()
{
    return context_->Factory();
}

void GScreenDirector::LoadScreen(std::int32_t screen)
{
    Factory().LoadScreen(screen);
}

bool GScreenDirector::FailFromFactory()
{
    return Fail(context_ && context_->HasFactory() ? Factory().GetError() : std::string("no widget factory"));
}

void GScreenDirector::PassInput(const GEvent& event, std::initializer_list<GWidget*> widgets)
{
    for (GWidget* widget : widgets) {
        if (widget) {
            widget->ProcessInput(&event);
        }
    }
}

void GScreenDirector::SetLastScreen(std::int32_t screen)
{
    if (setup_) {
        setup_->lastScreen = screen;
    }
}

void GScreenDirector::PressByKeys(const GEvent& event, GWidget* onReturn, GWidget* onEscape)
{
    GWidget* pressed = nullptr;
    if (event.GetId() == kEventInputAction) {
        const auto* action = dynamic_cast<const GInputLogicEvent*>(&event);
        if (action && action->GetRule() && action->GetActionName() == "GUI_SELECTED") {
            pressed = onReturn;
        }
    } else if (event.GetId() == kEventInput) {
        const GInputData* data = static_cast<const GInputEvent&>(event).GetData();
        const GInputButton* escape = data ? data->FindButton("ESCAPE") : nullptr;
        if (escape && escape->value == 1 && escape->changed) {
            pressed = onEscape;
        }
    }
    if (pressed && pressed->enabled) {
        pressed->SetState(2, true);
        pressed->NotifyObserver();
    }
}
