#pragma once
// What the widget and director tests drive the GUI with: mouse actions and
// key presses as the input logic and the input devices send them, a director
// that records what its widgets tell it, a sound render that counts the
// sounds played, and the window position of a point of the GUI plane.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/GInput.h"
#include "framework/GInputButton.h"
#include "framework/GInputCursor.h"
#include "framework/GInputData.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GWidget.h"
#include "gamedata/GuiScreens.h"
#include "testkit/FakePlatform.h"

namespace frontendtest {

// The window of the rigs is 800 x 600; the GUI plane 8 x 6.
inline float PixelX(float gx) { return gx / 8.0f * 800.0f; }
inline float PixelY(float gy) { return -gy / 6.0f * 600.0f; }

// One GUI action of the input logic with the mouse at a window position.
class MouseAction {
public:
    MouseAction(const char* action, float x, float y)
    {
        rule_.name = action;
        cursor_.rawX = x;
        cursor_.rawY = y;
        event_.GetData().AddCursor(&cursor_);
    }
    // At the middle of a rectangle of the GUI plane.
    static MouseAction At(const char* action, const gamedata::GuiRect& r)
    {
        return MouseAction(action, PixelX((r.x0 + r.x1) / 2), PixelY((r.y0 + r.y1) / 2));
    }
    MouseAction(const MouseAction& other) : MouseAction(other.rule_.name.c_str(), other.cursor_.rawX, other.cursor_.rawY)
    {
    }
    const GEvent& Event() const { return event_; }

private:
    GInputRule rule_;
    GInputCursor cursor_{"MOUSE"};
    GInputLogicEvent event_{nullptr, &rule_};
};

// One raw input event in which the named keys went down.
class KeyPress {
public:
    explicit KeyPress(std::vector<std::string> keys)
    {
        for (std::string& name : keys) {
            buttons_.push_back(std::make_unique<GInputButton>(std::move(name)));
            buttons_.back()->value = 1;
            buttons_.back()->changed = true;
            data_.AddButton(buttons_.back().get());
        }
    }
    const GEvent& Event() const { return event_; }

private:
    std::vector<std::unique_ptr<GInputButton>> buttons_;
    GInputData data_{false};
    GInputEvent event_{nullptr, &data_};
};

// Records every widget report with the widget's state at that moment.
class RecordingDirector : public GScreenDirector {
public:
    explicit RecordingDirector(GUIContext* context) : GScreenDirector(nullptr, context) {}
    void ProcessInput(const GEvent&) override {}
    void OnWidgetEvent(GWidget* widget) override { reports.emplace_back(widget, widget->state); }
    bool BuildScreen() override { return true; }
    void OnScreenReady() override {}

    std::vector<std::pair<GWidget*, int>> reports;
};

// Counts the one-shot sounds by file name.
class CountingSoundRender : public testkit::FakeSoundRender {
public:
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData&, const char* file, float, bool) override
    {
        played.emplace_back(file ? file : "");
        return nullptr;
    }
    int Count(const std::string& file) const
    {
        int n = 0;
        for (const std::string& f : played) {
            n += f == file ? 1 : 0;
        }
        return n;
    }
    std::vector<std::string> played;
};

// A sound manager on the counting render with the widgets' two sounds.
inline void ListenForWidgetSounds(GSoundManager& sounds, CountingSoundRender& render)
{
    sounds.AttachRenderer(&render, plat::WindowId::None);
    sounds.AddSound(0x10000, "hover.wav", false);
    sounds.AddSound(0x10001, "click.wav", false);
}

}  // namespace frontendtest
