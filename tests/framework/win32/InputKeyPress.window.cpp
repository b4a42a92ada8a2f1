/*
 * Sends key presses and mouse input with xdotool through the X server and SDL into a running
 * application, then checks the polled device state and the actions fired. xdotool can return
 * before its input has come back through SDL, so each command is followed by RunUntil, which
 * dispatches messages and ticks until the expected state appears. Both tests wait for keyboard
 * focus before sending any input.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "framework/GApplication.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GWindow.h"
#include "framework/win32/GW32PlatformFactory.h"
#include "framework/win32/GW32System.h"
#include "platform/input.h"
#include "platform/msgqueue.h"
#include "platform/window.h"

namespace {

// The least application that binds one key: its window, the devices and the
// input logic as the game starts them.
class KeyApplication : public GApplication {
public:
    bool OnInit() override
    {
        GWindow* window = GetWindow();
        if (!window || !window->Create(nullptr, 0, 0, 0, 320, 240, "", true))
            return false;
        GInputLogic* logic = GetInputLogic();
        // The chain stops at the first failure. The window comes first because the devices are
        // initialised on it; AddRule signals success with 0, unlike the calls before it, which
        // return true.
        return GetInputDeviceManager()->Init(window) && logic->ListenToInput() && logic->RegisterActionEvent() &&
               logic->AddRule("BF_EXIT", "NOACTION,FALSE:B(ESCAPE,1,TRUE)") == 0;
    }
    // Undoes OnInit in reverse order: the input logic stops using the devices before they are
    // released.
    bool OnShutdown() override
    {
        GInputLogic* logic = GetInputLogic();
        logic->UnregisterActionEvent();
        logic->StopListeningToInput();
        GetInputDeviceManager()->ReleaseDevices();
        return true;
    }
};

// The cast in Notify holds only while this observer is registered for kEventInputAction alone.
struct ActionLog : GObserver {
    void Notify(const GEvent& event) override
    {
        fired.push_back(static_cast<const GInputLogicEvent&>(event).GetActionName());
    }
    std::vector<std::string> fired;
};

// The program's loop: messages first, a frame whenever none waits. Runs
// until done() or a bound on the turns (the X server answers within it).
bool RunUntil(GApplication& app, const std::function<bool()>& done)
{
    // Each unsuccessful turn sleeps at least 2 ms, so giving up takes four seconds or more.
    for (int turn = 0; turn < 2000; ++turn) {
        plat::Message m;
        while (plat::PeekMessage(m, true))
            plat::DispatchMessage(m);
        app.Tick();
        // Tested after the tick, so at least one frame runs even when the condition already holds.
        if (done())
            return true;
        SDL_Delay(2);
    }
    return false;
}

bool Xdotool(const std::string& arguments)
{
    // Blocks until xdotool has finished; no frame runs meanwhile. A missing xdotool gives a
    // nonzero status and so counts as failure too.
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

class InputKeyPress : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetMessageQueue();
        previous_ = plat::SetInputBackend(nullptr);  // SDL
    }
    void TearDown() override
    {
        // The log stops observing before the application goes down, and the application releases
        // its devices before the input backend they were opened on is replaced.
        actions.StopObserving(kEventInputAction);
        app.Shutdown();
        plat::SetInputBackend(std::move(previous_));
        plat::ResetMessageQueue();
    }

    // Declared before app, which is given pointers to both, so that they are destroyed after it.
    GW32System system;
    GW32PlatformFactory factory;
    KeyApplication app;
    ActionLog actions;

private:
    plat::InputBackend previous_;
};

TEST_F(InputKeyPress, AnInjectedEscapeFiresItsBindingOnce)
{
    ASSERT_TRUE(app.Init(&factory, &system));
    ASSERT_TRUE(actions.Observe(kEventInputAction));
    SDL_Window* sdlWindow = nullptr;
    // Tries SDL's ids from 1 up to find a window pointer that can be compared with the keyboard
    // focus below.
    for (Uint32 id = 1; id < 256 && !sdlWindow; ++id)
        sdlWindow = SDL_GetWindowFromID(id);
    ASSERT_NE(sdlWindow, nullptr);
    GInputData& data = *app.GetInputDeviceManager()->GetInput()->GetInputData();
    GInputButton* escape = data.FindButton("ESCAPE");
    ASSERT_NE(escape, nullptr);

    // The keys go to the window with the input focus.
    ASSERT_TRUE(plat::SetFocus(app.GetWindow()->GetHandle()));
    ASSERT_TRUE(RunUntil(app, [&] { return SDL_GetKeyboardFocus() == sdlWindow; }));
    ASSERT_TRUE(Xdotool("keydown Escape"));
    ASSERT_TRUE(RunUntil(app, [&] { return escape->value == 1; }));
    // Held over further frames: pressed once, fired once.
    ASSERT_TRUE(RunUntil(app, [&] { return escape->heldPolls >= 5; }));
    ASSERT_TRUE(Xdotool("keyup Escape"));
    ASSERT_TRUE(RunUntil(app, [&] { return escape->value == 0; }));
    // Comparing the whole list checks the action's name and also that the held polls added no
    // second entry.
    EXPECT_EQ(actions.fired, std::vector<std::string>{"BF_EXIT"});
    EXPECT_EQ(escape->releases, 1u);
}

TEST_F(InputKeyPress, MouseMotionWheelAndButtonsBetweenPolls)
{
    ASSERT_TRUE(app.Init(&factory, &system));
    GInputData& data = *app.GetInputDeviceManager()->GetInput()->GetInputData();
    GInputCursor* mouse = data.FindCursor("MOUSE");
    GInputButton* left = data.FindButton("MOUSE_LEFT");
    ASSERT_TRUE(mouse && left);
    // Devices are read while the window is active.
    ASSERT_TRUE(plat::SetFocus(app.GetWindow()->GetHandle()));
    ASSERT_TRUE(RunUntil(app, [&] { return SDL_GetKeyboardFocus() != nullptr; }));

    ASSERT_TRUE(Xdotool("mousemove 100 100"));
    ASSERT_TRUE(RunUntil(app, [&] { return mouse->rawX == 100.0f && mouse->rawY == 100.0f; }));
    // Two notches up between two polls add up; one notch is 120.
    ASSERT_TRUE(Xdotool("click 4 click 4"));
    ASSERT_TRUE(RunUntil(app, [&] { return mouse->z != 0.0f; }));
    EXPECT_EQ(mouse->z, 240.0f);
    ASSERT_TRUE(RunUntil(app, [&] { return mouse->z == 0.0f; }));

    ASSERT_TRUE(Xdotool("mousemove_relative 64 0"));
    ASSERT_TRUE(RunUntil(app, [&] { return mouse->moved; }));
    // x is the scaled relative motion, 64 * 0.0015625 = 0.1, while rawX keeps the absolute
    // position, 100 + 64 = 164.
    EXPECT_FLOAT_EQ(mouse->x, 64 * 0.0015625f);
    EXPECT_EQ(mouse->rawX, 164.0f);

    ASSERT_TRUE(Xdotool("mousedown 1"));
    ASSERT_TRUE(RunUntil(app, [&] { return left->value == 1; }));
    ASSERT_TRUE(Xdotool("mouseup 1"));
    ASSERT_TRUE(RunUntil(app, [&] { return left->value == 0; }));
    EXPECT_EQ(left->releases, 1u);
}

}  // namespace
