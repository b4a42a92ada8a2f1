#pragma once
// GScreenDirector: the controller of one menu screen. It edits the game
// set-up directly and reports the player's choices as GUIActionEvents; it
// never calls GGameUI or the application, and never deletes itself.
#include <cstdint>
#include <string>
#include <utility>

#include "framework/GSubject.h"

class GEvent;
class GGameSetup;
class GWidget;
struct GUIContext;

class GScreenDirector : public GSubject {
public:
    // Registers the director as the source of kEventGUIAction; GGameUI
    // deletes the previous director first, so the id is free.
    GScreenDirector(GGameSetup* setup, GUIContext* context);
    ~GScreenDirector() override;

    virtual void ProcessInput(const GEvent& event) = 0;
    virtual void OnWidgetEvent(GWidget* widget) = 0;
    // Loads the screen and makes its widgets; false, with GetError set, when
    // the screen's scene lacks a node, shader or texture.
    virtual bool BuildScreen() = 0;
    virtual void OnScreenReady() = 0;

    const std::string& GetError() const { return error_; }

protected:
    // Sends one action (param: the screen of UIA_LOAD_SCREEN).
    void SendAction(std::int32_t action, std::uint16_t param = 0);
    bool Fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    GGameSetup* setup_;
    GUIContext* context_;

private:
    std::string error_;
};
