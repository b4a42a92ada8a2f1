#pragma once
// Drives a menu screen of the generated data the way the player does: GUI
// mouse actions at the middle of a widget's rectangle (found by node name
// in the screen's table) on the game UI's screen size of the moment, key
// presses as raw input events, and a recorder of the actions the director
// sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/GObserver.h"
#include "game/frontend/GGameUI.h"
#include "game/frontend/GUIActionEvent.h"
#include "gamedata/GuiScreens.h"
#include "tests/game/frontend/WidgetRig.h"

namespace screentest {

// The rectangle of a widget of a generated screen.
inline gamedata::GuiRect RectOf(int screen, const std::string& node)
{
    for (const gamedata::GuiWidget& widget : gamedata::FindGuiScreen(screen).widgets) {
        if (widget.name == node) {
            return widget.rect;
        }
    }
    ADD_FAILURE() << "screen " << screen << " has no widget " << node;
    return {};
}

// Sends input to the game UI's current screen.
class Driver {
public:
    Driver(GGameUI& ui, int screen) : ui_(ui), screen_(screen) {}

    // The mouse moves onto the widget, then the left button goes down there
    // (its raw event first, as the devices send it).
    void Click(const std::string& node) { ClickAt(RectOf(screen_, node)); }
    void ClickAt(const gamedata::GuiRect& r)
    {
        // The GUI plane is 8 x 6 on the window's size of the moment.
        const float x = (r.x0 + r.x1) / 2 / 8.0f * ui_.GetContext().screenWidth;
        const float y = -(r.y0 + r.y1) / 2 / 6.0f * ui_.GetContext().screenHeight;
        Send(frontendtest::MouseAction("GUI_MOUSE", x, y).Event());
        Send(frontendtest::KeyPress({"MOUSE_LEFT"}).Event());
        Send(frontendtest::MouseAction("GUI_MOUSE_LEFT", x, y).Event());
    }
    // A click where no widget of the screen is.
    void ClickNowhere() { ClickAt(gamedata::GuiRect{7.9f, -0.05f, 7.95f, -0.01f}); }
    void Key(const std::string& name) { Send(frontendtest::KeyPress({name}).Event()); }
    // A mouse movement far from every widget.
    void MoveAway() { Send(frontendtest::MouseAction("GUI_MOUSE", ui_.GetContext().screenWidth - 1.0f, 1.0f).Event()); }
    void Send(const GEvent& event) { ui_.Notify(event); }

private:
    GGameUI& ui_;
    int screen_;
};

// Keeps every action the current director sends; make it after SetScreen.
class ActionRecorder : public GObserver {
public:
    ActionRecorder() { EXPECT_TRUE(Observe(kEventGUIAction)); }
    void Notify(const GEvent& event) override
    {
        if (const auto* action = dynamic_cast<const GUIActionEvent*>(&event)) {
            actions.push_back(*action);
        }
    }
    std::vector<std::int32_t> Actions() const
    {
        std::vector<std::int32_t> out;
        for (const GUIActionEvent& action : actions) {
            out.push_back(action.action);
        }
        return out;
    }
    std::vector<GUIActionEvent> actions;
};

}  // namespace screentest
