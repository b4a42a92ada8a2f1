#pragma once
// GKeyDirector: keyboard controls for a screen whose widget-driven director
// is not built yet, so that the menus still lead into a fight and out. On
// the torero screen Return goes on to the fight set-up (a career starts at
// once) and Escape back to the game modes; on the pass catalogue, the
// result and the hubs' sub-screens Escape leaves the way the screen would.
#include <cstdint>

#include "game/frontend/GScreenDirector.h"

class GKeyDirector : public GScreenDirector {
public:
    GKeyDirector(GGameSetup* setup, GUIContext* context, std::int32_t screen)
        : GScreenDirector(setup, context), screen_(screen)
    {
    }

    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget*) override {}
    // Shows the screen's graph when there is one; the GUI backdrop otherwise.
    bool BuildScreen() override;
    void OnScreenReady() override {}

private:
    std::int32_t screen_;
};
