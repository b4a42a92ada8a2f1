/*
 * Makes the factory on first request and destroys it here, where unique_ptr sees its complete
 * type.
 */
#include "game/frontend/GUIContext.h"

#include "game/frontend/GUIWidgetFactory.h"

GUIContext::GUIContext() = default;

GUIContext::~GUIContext() = default;

GUIWidgetFactory& GUIContext::Factory()
{
    if (!factory) {
        factory = std::make_unique<GUIWidgetFactory>(*this);
    }
    return *factory;
}
