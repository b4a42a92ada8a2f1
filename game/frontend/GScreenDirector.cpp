/*
 * Gives the menu screens their shared plumbing: actions go out as events from the director, input
 * goes to its widgets, and factory failures become its error text. The action event stays
 * registered from constructor to destructor.
 */
#include "game/frontend/GScreenDirector.h"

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
    // HasFactory is asked first because Factory() would dereference a null context or make a
    // factory just to read its error.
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
