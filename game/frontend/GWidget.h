#pragma once
// GWidget: the behaviour of one named node of a GUI scene (a button, a label
// with several looks, a slider, a text field, a 3D preview, an animated
// background). It owns its model, receives the GUI input through its
// director's ProcessInput and tells the director of a change of state.
#include <cstdint>
#include <memory>
#include <string>

#include "game/frontend/GUIWidgetModel.h"

class GEvent;
class GScreenDirector;

// The cursor of a GUI action: the MOUSE cursor's window position.
struct GUICursor {
    float x = 0.0f;
    float y = 0.0f;
};

class GWidget {
public:
    GWidget(std::unique_ptr<GUIWidgetModel> model, GScreenDirector* observer);
    virtual ~GWidget();
    GWidget(const GWidget&) = delete;
    GWidget& operator=(const GWidget&) = delete;

    // OnEvent's answer when an event is given and the widget is enabled;
    // false otherwise.
    bool ProcessInput(const GEvent* event);
    // Tells the director (GScreenDirector::OnWidgetEvent).
    virtual void NotifyObserver();
    virtual bool OnEvent(const GEvent& event) = 0;

    void SetVisible(bool flag);
    // A negative index selects state 0; one above the state count leaves the
    // state as it is. With show the state's texture is shown.
    void SetState(std::int32_t index, bool show);

    GUIWidgetModel* GetModel() const { return model_.get(); }
    std::int32_t GetState() const { return state; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool flag) { enabled = flag; }

    // Read and written by the directors.
    bool visible = true;
    bool enabled = true;
    bool hovering = false;
    std::int32_t state = 0;

protected:
    // The action name and cursor of a GUI action event (0x20000); false for
    // any other event or one without a cursor.
    static bool ReadAction(const GEvent& event, std::string& action, GUICursor& cursor);
    // Pick against the context's screen size.
    bool Hit(const GUICursor& cursor) const;
    // Plays a sound once (volume class 1) when there is a sound manager.
    void PlaySound(std::int32_t sound) const;

    GScreenDirector* observer_;
    std::unique_ptr<GUIWidgetModel> model_;
};
