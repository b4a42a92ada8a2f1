/*
 * Checks that the SDL keyboard and mouse devices report presses that begin and end between two
 * reads. The fixture starts SDL's event subsystem and an input system on top of it, and its
 * helpers push made-up key and button events. Each test acquires a device, pushes events and then
 * reads the state several times. A tap shows as 0x80 in one read and as 0 in the next, and key
 * presses queued together are spread over successive reads.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Events pushed into SDL's queue reach the devices' watches as the window's
// own events would; SDL's polled state never sees them, so whatever a read
// reports as down was latched.
class SdlInputLatch : public ::testing::Test {
protected:
    // The event subsystem has to be up before the input system is created and before the helpers
    // push anything.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        system_ = plat::CreateSdlInputSystem();
        ASSERT_NE(system_, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the input system is gone before SDL's events are shut down.
        // Devices held in a test's locals are already destroyed by then.
        system_.reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // Fills in only the type, state, repeat flag and scancode; the rest stays zero, including the
    // keycode in keysym.sym, so a device has to identify the key by its scancode.
    static void Key(Uint32 type, SDL_Scancode scancode, bool repeat = false)
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
    // The mouse counterpart of Key; the pointer position and click count stay zero.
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
    // The key is already up again by this read, so 0x80 can only come from the latched press.
    EXPECT_EQ(state[plat::dik::BACK], 0x80);
    EXPECT_EQ(state[plat::dik::SPACE], 0);
    // With no new events, the second read must show that the first one used up the latch.
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::BACK], 0);

    // A key's auto-repeat is not a new press.
    Key(SDL_KEYDOWN, SDL_SCANCODE_D, true);
    ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state[plat::dik::D], 0);

    // A tap made while the device was not read is not carried over.
    keyboard->Unacquire();
    Key(SDL_KEYDOWN, SDL_SCANCODE_D);
    // An unacquired device refuses the read instead of reporting every key as up.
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
    // Both clicks show in this single read, unlike key presses, which are handed out one per read.
    ASSERT_EQ(mouse->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.buttons[2], 0);
    ASSERT_EQ(mouse->GetState(state), plat::InputResult::Ok);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0);
}


// Keys pressed within one poll reach the reads in the order they were
// pressed, one new press a read, each with the keys held when it was made.
TEST_F(SdlInputLatch, KeysPressedWithinOnePollComeOutInTheirOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Uint32, SDL_Scancode>> events;
        std::string expected;  // the keys seen going down, read by read ('+' marks a held shift)
    };
    constexpr Uint32 kDown = SDL_KEYDOWN;
    constexpr Uint32 kUp = SDL_KEYUP;
    // In the shift case, "^+LU" reads as shift going down (^), then L with shift held (+L), then U
    // after shift was let go (U).
    const Case cases[] = {
        {"a name typed fast",
         {{kDown, SDL_SCANCODE_L}, {kUp, SDL_SCANCODE_L}, {kDown, SDL_SCANCODE_U}, {kUp, SDL_SCANCODE_U},
          {kDown, SDL_SCANCODE_I}, {kUp, SDL_SCANCODE_I}, {kDown, SDL_SCANCODE_S}, {kUp, SDL_SCANCODE_S}},
         "LUIS"},
        {"presses overlapping",
         {{kDown, SDL_SCANCODE_S}, {kDown, SDL_SCANCODE_I}, {kUp, SDL_SCANCODE_S}, {kUp, SDL_SCANCODE_I}},
         "SI"},
        {"a double tap", {{kDown, SDL_SCANCODE_A}, {kUp, SDL_SCANCODE_A}, {kDown, SDL_SCANCODE_A}, {kUp, SDL_SCANCODE_A}},
         "AA"},
        {"a letter under shift",
         {{kDown, SDL_SCANCODE_LSHIFT}, {kDown, SDL_SCANCODE_L}, {kUp, SDL_SCANCODE_L}, {kUp, SDL_SCANCODE_LSHIFT},
          {kDown, SDL_SCANCODE_U}, {kUp, SDL_SCANCODE_U}},
         "^+LU"},
        {"shift let go before the letter, as a typing tool does",
         {{kDown, SDL_SCANCODE_LSHIFT}, {kDown, SDL_SCANCODE_L}, {kUp, SDL_SCANCODE_LSHIFT}, {kUp, SDL_SCANCODE_L},
          {kDown, SDL_SCANCODE_LSHIFT}, {kDown, SDL_SCANCODE_U}, {kUp, SDL_SCANCODE_LSHIFT}, {kUp, SDL_SCANCODE_U},
          {kDown, SDL_SCANCODE_I}, {kUp, SDL_SCANCODE_I}},
         "^+L^+UI"},
    };
    // Within one read, letters are noted in this table's order, not in the order pressed. The
    // result shows press order only because no more than one key goes down per read, which is
    // checked below.
    const std::pair<SDL_Scancode, char> names[] = {{SDL_SCANCODE_L, 'L'}, {SDL_SCANCODE_U, 'U'},
                                                   {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_S, 'S'},
                                                   {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_LSHIFT, '^'}};
    for (const Case& c : cases) {
        // A new device for each case, so no press left over from one case can show up in the next.
        auto keyboard = system_->CreateKeyboard();
        ASSERT_TRUE(keyboard->Acquire());
        for (const auto& [type, scancode] : c.events) {
            Key(type, scancode);
        }
        std::string seen;
        // Starts with every key up, so a key already down in the first read counts as going down.
        plat::KeyboardState previous{};
        // Twelve reads leave room to spare: the longest case has five presses, which take ten
        // reads even if each release needs one of its own.
        for (int read = 0; read < 12; ++read) {
            plat::KeyboardState state{};
            ASSERT_EQ(keyboard->GetState(state), plat::InputResult::Ok);
            int wentDown = 0;
            for (const auto& [scancode, name] : names) {
                int code = 0;
                // The state array is indexed by device key code, but the mapping only goes from
                // code to scancode, so the code is found by trying each in turn. If none matches,
                // the loop stops at the array size and the assert below prevents an index past the
                // end.
                while (code < plat::kKeyboardStateSize && plat::SdlScancodeOfKey(static_cast<uint8_t>(code)) != scancode) {
                    ++code;
                }
                ASSERT_LT(code, plat::kKeyboardStateSize);
                // Counts only the change from up to down, so a held key is noted once. A double
                // tap gives "AA" only if some read between the two presses shows A up.
                if (state[code] && !previous[code]) {
                    ++wentDown;
                    // Shift is taken from the same read as the letter, which proves the letter
                    // arrives with the keys held when it was pressed. Shift itself is left out, or
                    // it would be noted as "+^".
                    if (name != '^' && state[plat::dik::LSHIFT]) {
                        seen += '+';
                    }
                    seen += name;
                }
            }
            EXPECT_LE(wentDown, 1) << c.what << ": read " << read;
            previous = state;
        }
        EXPECT_EQ(seen, c.expected) << c.what;
        // Every key is up once the events are replayed.
        for (int code = 0; code < plat::kKeyboardStateSize; ++code) {
            // After the loop, previous holds the last read, so a key left stuck down by the replay
            // is caught here.
            EXPECT_EQ(previous[code], 0) << c.what << ": key " << code;
        }
    }
}

}  // namespace
