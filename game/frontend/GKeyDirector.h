#pragma once
// GKeyDirector: keyboard controls for a screen whose widget-driven director
// is not built yet, so that the menus still lead into a fight and out. On
// the main menu Return starts a corrida in a national ring and Escape quits; on the corrida's
// in-game menu Return resumes; elsewhere (but the credits) Escape leaves.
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
    // Shows the menus' backdrop scene, read once.
    bool BuildScreen() override;
    void OnScreenReady() override {}

private:
    std::int32_t screen_;
};
