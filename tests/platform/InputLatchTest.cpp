#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"

namespace {

// Events pushed into SDL's queue reach the devices' watches as the window's
// own events would; SDL's polled state never sees them, so whatever a read
// reports as down was latched.
class SdlInputLatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        system_ = plat::CreateSdlInputSystem();
        ASSERT_NE(system_, nullptr);
    }
    void TearDown() override
    {
        system_.reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    static void Key(Uint32 type, SDL_Scancode scancode, bool repeat = false)
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    static void Button(Uint32 type, Uint8 button)
    {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    std::unique_ptr<plat::InputSystem> system_;
};

TEST_F(SdlInputLatch, AKeyTappedBetweenTwoReadsIsSeenDownOnce)
{
    auto keyboard = system_->CreateKeyboard();
    ASSERT_TRUE(keyboard->Acquire());
    plat::KeyboardState state{};

    Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
    Key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::BACK], 0x80);
    EXPECT_EQ(state[plat::dik::SPACE], 0);
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::BACK], 0);

    // A key's auto-repeat is not a new press.
    Key(SDL_KEYDOWN, SDL_SCANCODE_D, true);
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::D], 0);

    // A tap made while the device was not read is not carried over.
    keyboard->Unacquire();
    Key(SDL_KEYDOWN, SDL_SCANCODE_D);
    EXPECT_EQ(keyboard->GetState(state), plat::InputResult::NotAcquired);
    ASSERT_TRUE(keyboard->Acquire());
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::D], 0);
}

TEST_F(SdlInputLatch, AClickBetweenTwoReadsIsSeenDownOnce)
{
    auto mouse = system_->CreateMouse();
    ASSERT_TRUE(mouse->Acquire());
    plat::MouseState state{};

    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    ASSERT_EQ(mouse->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.buttons[2], 0);
    ASSERT_EQ(mouse->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0);
}

}  // namespace
