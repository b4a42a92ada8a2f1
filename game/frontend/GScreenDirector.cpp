#include "game/frontend/GScreenDirector.h"

#include "game/frontend/GUIActionEvent.h"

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
