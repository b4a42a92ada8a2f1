#pragma once
// GScreenDirector: the controller of one menu screen. It edits the game
// set-up directly and reports the player's choices as GUIActionEvents; it
// never calls GGameUI or the application, and never deletes itself.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "framework/GSubject.h"

class GEvent;
class GGameSetup;
class GUIWidgetFactory;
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

    // The context's widget factory (made on first use).
    GUIWidgetFactory& Factory();
    // Loads the screen's graph. A missing file is not an error by itself:
    // the first widget then fails its check.
    void LoadScreen(std::int32_t screen);
    // Keeps a widget a factory call made; false (the factory's message as
    // the error) when it made none.
    template <class T>
    bool Keep(std::unique_ptr<T>& member, std::unique_ptr<T> made)
    {
        member = std::move(made);
        return member ? true : FailFromFactory();
    }
    // Gives the event to each widget that exists, in order (disabled ones
    // ignore it).
    static void PassInput(const GEvent& event, std::initializer_list<GWidget*> widgets);
    // Writes screen into the set-up's last screen.
    void SetLastScreen(std::int32_t screen);

    GGameSetup* setup_;
    GUIContext* context_;

private:
    bool FailFromFactory();

    std::string error_;
};
