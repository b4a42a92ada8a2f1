/*
 * Reads a virtual SDL joystick with two axes and twelve buttons through the manager and the real
 * SDL back-end, to show that SDL's axis range ends up as -1 to 1 with a centre zone. SetUp
 * attaches the joystick before the test calls Init, which has to find it; TearDown undoes each
 * step and restores the earlier back-end.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "framework/win32/GW32DXInputJoystick.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "testkit/FakePlatform.h"

namespace {

struct LogHolder {
    testkit::Log log;
};

class HandleWindow : private LogHolder, public testkit::FakeWindow {
public:
    HandleWindow() : testkit::FakeWindow(&log) {}
    plat::WindowId GetHandle() override { return static_cast<plat::WindowId>(7); }
};

// SDL's virtual joystick stands in for a game controller; the manager reads
// it through the real SDL back-end.
class SdlVirtualJoystick : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call hands back the back-end in use until now, kept so that TearDown can put it
        // back.
        previous_ = plat::SetInputBackend(nullptr);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // The manager takes the first joystick, which would then be the real one.
        if (SDL_NumJoysticks() > 0)
            GTEST_SKIP() << "a real game controller is attached";
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 0);
        ASSERT_GE(index_, 0) << SDL_GetError();
        handle_ = SDL_JoystickOpen(index_);
        ASSERT_NE(handle_, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stops early, so the initial -1 and null tell which steps
        // were reached. The joystick is closed before it is detached.
        if (handle_)
            SDL_JoystickClose(handle_);
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        plat::SetInputBackend(std::move(previous_));
    }

    void Set(Sint16 x, Sint16 y, bool button3)
    {
        SDL_JoystickSetVirtualAxis(handle_, 0, x);
        SDL_JoystickSetVirtualAxis(handle_, 1, y);
        SDL_JoystickSetVirtualButton(handle_, 3, button3 ? SDL_PRESSED : SDL_RELEASED);
    }

    plat::InputBackend previous_;
    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

TEST_F(SdlVirtualJoystick, ReadsAxesAndButtonsThroughTheManager)
{
    HandleWindow window;
    GW32InputDeviceManager manager;
    ASSERT_TRUE(manager.Init(&window));
    ASSERT_EQ(manager.GetDevices().count(""), 1u);
    auto& joystick = static_cast<GW32DXInputJoystick&>(*manager.GetDevices().at(""));
    EXPECT_EQ(joystick.GetButtonCount(), 12);
    GInputData& data = *manager.GetInput()->GetInputData();
    GInputCursor& stick = *data.FindCursor("JOYSTICK");
    GInputButton& button3 = *data.FindButton("JOYSTICK3");

    Set(0, 0, false);
    EXPECT_FALSE(joystick.Poll());

    // SDL's range is lopsided, yet both ends must come out as exactly 1 and -1.
    Set(32767, -32768, true);
    EXPECT_TRUE(joystick.Poll());
    EXPECT_FLOAT_EQ(stick.x, 1.0f);
    EXPECT_FLOAT_EQ(stick.y, -1.0f);
    EXPECT_EQ(button3.value, 1);
    EXPECT_EQ(button3.heldPolls, 1u);

    // Half way, then back into the centre zone with the button still held.
    Set(16384, 0, true);
    EXPECT_TRUE(joystick.Poll());
    EXPECT_NEAR(stick.x, 0.5f, 0.001f);
    EXPECT_EQ(stick.y, 0.0f);  // x is out of the zone, so y is taken as it is: 0
    // About 92 on the scale of 1000, inside the zone of 200, so both axes read 0. Poll is still
    // true because the button is held.
    Set(3000, -3000, true);
    EXPECT_TRUE(joystick.Poll());
    EXPECT_EQ(stick.x, 0.0f);
    EXPECT_EQ(button3.heldPolls, 3u);

    Set(0, 0, false);
    EXPECT_TRUE(joystick.Poll());  // the release
    EXPECT_EQ(button3.releases, 1u);
    EXPECT_FALSE(joystick.Poll());
}

}  // namespace
