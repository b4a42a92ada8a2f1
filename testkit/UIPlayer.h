#pragma once
// A scripted player for the menus of the running game: it points the mouse
// at widgets where the generated screens place them, clicks, and presses
// keys through the fake input back-end, one step after another, each once
// its moment has come. It is called once a tick (an application or game UI
// frame) with the test's context (the game, the game UI) and does one
// tick's worth of input each call, so a script's timing is exact.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/frontend/GGameUI.h"
#include "game/shell/GInterfaceGameUI.h"
#include "gamedata/GuiScreens.h"
#include "platform/input_fake.h"
#include "testkit/HeadlessGL.h"

namespace testkit {

// The rectangle a generated screen gives a widget (found by node name); a
// missing one fails the test.
gamedata::GuiRect WidgetRect(int screen, const std::string& name);

// A point on the window in pixels, from its top left corner.
struct WindowPoint {
    int x = 0;
    int y = 0;
};
// The middle of a widget's rectangle on a window of that size (the GUI
// plane is 8 x 6 units, y going down from 0).
WindowPoint WidgetCentre(const gamedata::GuiRect& rect, int width, int height);
// The pixel drawn at a widget's plain colour (in the margin left of its
// words, halfway up) on the current GL surface.
Rgba WidgetPixel(int screen, const std::string& name, int width, int height);

// The game UI shows the screen, ready and with its director: the moment a
// click on it lands.
bool ScreenUp(const GGameUI& ui, int screen);

// The real game UI behind the seam, with the test's hooks: the screens
// asked of it, and a script run before each of its frames.
class ScriptedGameUI : public GInterfaceGameUI {
public:
    explicit ScriptedGameUI(std::unique_ptr<GInterfaceGameUI> real) : real_(std::move(real)) {}
    bool SetLearnCategory(std::int32_t category) override { return real_->SetLearnCategory(category); }
    bool SetManoAManoResult(GScoreCard* a, GScoreCard* b) override { return real_->SetManoAManoResult(a, b); }
    bool SetPlayerSetups(GPlayerSetup* a, GPlayerSetup* b) override { return real_->SetPlayerSetups(a, b); }
    bool SetScreen(std::uint16_t screen) override
    {
        if (onSetScreen)
            onSetScreen(screen);
        return real_->SetScreen(screen);
    }
    bool Update() override
    {
        if (beforeUpdate)
            beforeUpdate(*this);
        return real_->Update();
    }
    GGameUI& Real() { return static_cast<GGameUI&>(*real_); }

    std::function<void(std::uint16_t)> onSetScreen;
    std::function<void(ScriptedGameUI&)> beforeUpdate;

private:
    std::unique_ptr<GInterfaceGameUI> real_;
};

// The game UI of a script's context.
inline GGameUI& GameUIOf(GGameUI& ui) { return ui; }
inline GGameUI& GameUIOf(ScriptedGameUI& ui) { return ui.Real(); }

// The script's parts for one kind of context: beats, ops, steps and the
// player. Tests alias it (using Ui = testkit::UIScript<MyGame>).
template <class Context>
struct UIScript {
    using Look = std::function<void(Context&)>;
    using Moment = std::function<bool(Context&)>;

    // What the player does in one tick, in this order: the pointer goes to
    // a widget, the left button or keys change, then the look (a check of
    // the context) runs.
    struct Beat {
        int screen = 0;  // with widget: where the pointer goes
        std::string widget;
        int button = -1;  // the left mouse button: 1 down, 0 up, -1 as it is
        std::vector<std::uint8_t> keys;
        bool keysDown = false;
        Look look;
    };

    // One thing the player does, a beat a tick.
    struct Op {
        std::vector<Beat> beats;

        // The op, then the other's beats.
        Op operator+(const Op& then) const
        {
            Op joined = *this;
            joined.beats.insert(joined.beats.end(), then.beats.begin(), then.beats.end());
            return joined;
        }
        // The op with a look in its last beat.
        Op Then(Look look) const
        {
            Op with = *this;
            if (with.beats.empty())
                with.beats.emplace_back();
            with.beats.back().look = std::move(look);
            return with;
        }
    };

    static Op Idle(int ticks) { return Op{std::vector<Beat>(static_cast<std::size_t>(ticks))}; }
    static Op PointAt(int screen, std::string widget)
    {
        Beat beat;
        beat.screen = screen;
        beat.widget = std::move(widget);
        return Op{{std::move(beat)}};
    }
    static Op Button(bool down)
    {
        Beat beat;
        beat.button = down ? 1 : 0;
        return Op{{std::move(beat)}};
    }
    static Op Keys(std::vector<std::uint8_t> keys, bool down)
    {
        Beat beat;
        beat.keys = std::move(keys);
        beat.keysDown = down;
        return Op{{std::move(beat)}};
    }
    static Op Check(Look look)
    {
        Beat beat;
        beat.look = std::move(look);
        return Op{{std::move(beat)}};
    }
    // A frame drawn before the pointer comes, then the pointer, the button
    // down and up.
    static Op ClickOn(int screen, std::string widget)
    {
        return Idle(1) + PointAt(screen, std::move(widget)) + Button(true) + Button(false);
    }
    // The keys down together for a tick, then up.
    static Op Press(std::vector<std::uint8_t> keys) { return Keys(keys, true) + Keys(keys, false); }

    // A step plays its ops once its moment has come.
    struct Step {
        std::string what;
        Moment when;  // none: at once
        std::vector<Op> ops;
        // When set, the step plays again (once its moment comes again)
        // until this holds.
        Moment until{};
    };

    // The step that waits for a screen of the context's game UI (its name
    // is the screen's number).
    static Step On(int screen, std::vector<Op> ops)
    {
        return {std::to_string(screen), [screen](Context& context) { return ScreenUp(GameUIOf(context), screen); },
                std::move(ops)};
    }

    class Player {
    public:
        Player(plat::FakeInput* input, std::vector<Step> script, int width, int height)
            : steps(std::move(script)), input_(input), width_(width), height_(height)
        {
        }

        void operator()(Context& context)
        {
            if (step >= steps.size())
                return;
            const Step& s = steps[step];
            if (op == 0 && beat == 0) {
                if (s.until && s.until(context)) {
                    ++step;
                    return;
                }
                if (s.when && !s.when(context))
                    return;
                if (!Playable(s)) {
                    ADD_FAILURE() << "the step " << s.what << " has nothing to play";
                    ++step;
                    return;
                }
                begun.push_back(s.what);
            }
            Play(s.ops[op].beats[beat], context);
            if (++beat == s.ops[op].beats.size()) {
                beat = 0;
                if (++op == s.ops.size()) {
                    op = 0;
                    if (!s.until)
                        ++step;
                }
            }
            if (op == 0 && beat == 0 && s.until && s.until(context))
                ++step;
        }
        bool Done() const { return step == steps.size(); }
        // Where the script stopped, for a failure's message.
        std::string Stopped() const
        {
            if (Done())
                return "the end";
            return steps[step].what + " (op " + std::to_string(op) + ", beat " + std::to_string(beat) + ")";
        }

        std::vector<Step> steps;
        std::size_t step = 0;
        std::size_t op = 0;
        std::size_t beat = 0;
        // The steps' names, each time one begins.
        std::vector<std::string> begun;

    private:
        static bool Playable(const Step& s)
        {
            for (const Op& o : s.ops) {
                if (o.beats.empty())
                    return false;
            }
            return !s.ops.empty();
        }
        void Play(const Beat& b, Context& context)
        {
            if (!b.widget.empty()) {
                const WindowPoint at = WidgetCentre(WidgetRect(b.screen, b.widget), width_, height_);
                input_->cursorX = at.x;
                input_->cursorY = at.y;
                // A motion, so the devices report the new position.
                input_->MoveMouse(1, 0);
            }
            if (b.button >= 0)
                input_->SetMouseButton(0, b.button == 1);
            for (std::uint8_t key : b.keys)
                input_->SetKey(key, b.keysDown);
            if (b.look)
                b.look(context);
        }

        plat::FakeInput* input_;
        int width_;
        int height_;
    };
};

}  // namespace testkit
