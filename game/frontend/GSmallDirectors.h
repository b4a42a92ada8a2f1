#pragma once
// The directors of the simple menus: a few buttons, sometimes an animated
// background, one or two actions per pressed button (state 2). Node names
// carry their designer notes (from the byte 0xC7 on) as part of the name.
// Return presses a menu's first choice (play, the national corrida, resume,
// yes, start, restart, OK) and Escape its way back or out.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GUIWidgets.h"

// What the simple menus share: nothing to do once the screen is ready, and
// the routing of a pressed button to its action.
class GMenuDirector : public GScreenDirector {
public:
    using GScreenDirector::GScreenDirector;
    void OnScreenReady() override {}

protected:
    // A button and the action its press sends; the menu's screen becomes
    // the last screen first where marksLastScreen.
    struct Route {
        const std::unique_ptr<GUIButton>& button;
        std::int32_t action;
        std::uint16_t param = 0;
        bool marksLastScreen = true;
    };
    // Follows the route of the button pressed (state 2), if any; true when
    // one was.
    bool Follow(GWidget* widget, std::int32_t screen, std::initializer_list<Route> routes);
};

// Screen 1: play, rankings, options, exit.
class GMainMenuDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIAnimationEffect> screenBackground;
    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUIButton> playGame;
    std::unique_ptr<GUIButton> ranking;
    std::unique_ptr<GUIButton> options;
    std::unique_ptr<GUIButton> exit;
};

// Screen 2: the game mode. Each mode button sets the set-up's game mode and
// has the application select it before the second action.
class GPlayGameDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIAnimationEffect> screenBackground;
    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUIButton> school;
    std::unique_ptr<GUIButton> national;
    std::unique_ptr<GUIButton> manoAMano;
    std::unique_ptr<GUIButton> international;
    std::unique_ptr<GUIButton> career;
    std::unique_ptr<GUIButton> back;
};

// Screen 4: between the two turns of a mano a mano, over the fight.
class GInGameMano2ManoDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIButton> resume;
    std::unique_ptr<GUIButton> exit;
};

// Screen 5: the pause menu over the fight.
class GInGameMenuDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIButton> exit;
    std::unique_ptr<GUIButton> resume;
    std::unique_ptr<GUIButton> restart;
};

// Screen 6: the quit confirmation.
class GExitDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIButton> yes;
    std::unique_ptr<GUIButton> no;
    std::unique_ptr<GUIAnimationEffect> background;
};

// Screen 19: the fight set-up hub; no way back in a mano a mano.
class GCfgSceneDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    std::unique_ptr<GUIAnimationEffect> background;
    std::unique_ptr<GUIButton> start;
    std::unique_ptr<GUIButton> bullRing;
    std::unique_ptr<GUIButton> bull;
    std::unique_ptr<GUIButton> back;
};

// Screen 25: the end of the fight; in a mano a mano only OK.
class GGameOverDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;
    void OnScreenReady() override;

    std::unique_ptr<GUIButton> back;
    std::unique_ptr<GUIButton> restart;
    std::unique_ptr<GUIButton> ok;
    std::unique_ptr<GUIAnimationEffect> background;
};

// Screen 28: the credits on the way out; no widgets.
class GExitCreditDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent&) override {}
    void OnWidgetEvent(GWidget*) override {}
    bool BuildScreen() override;
};

// Screen 30: hand-over to the second player of a mano a mano.
class GNextPlayerDirector : public GMenuDirector {
public:
    using GMenuDirector::GMenuDirector;
    void ProcessInput(const GEvent& event) override;
    void OnWidgetEvent(GWidget* widget) override;
    bool BuildScreen() override;

    std::unique_ptr<GUIButton> ok;
    std::unique_ptr<GUILabel> plane;
    std::unique_ptr<GUIAnimationEffect> background;
};
