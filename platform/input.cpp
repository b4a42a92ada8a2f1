#include "platform/input.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/debug.h"

namespace plat {
namespace {

InputBackend& Backend()
{
    static InputBackend backend;
    return backend;
}

// Key code -> SDL scancode, for every key the game names.
constexpr std::array<uint16_t, kKeyboardStateSize> MakeScancodeTable()
{
    std::array<uint16_t, kKeyboardStateSize> t{};
    t[dik::ESCAPE] = SDL_SCANCODE_ESCAPE;
    t[dik::K1] = SDL_SCANCODE_1;
    t[dik::K2] = SDL_SCANCODE_2;
    t[dik::K3] = SDL_SCANCODE_3;
    t[dik::K4] = SDL_SCANCODE_4;
    t[dik::K5] = SDL_SCANCODE_5;
    t[dik::K6] = SDL_SCANCODE_6;
    t[dik::K7] = SDL_SCANCODE_7;
    t[dik::K8] = SDL_SCANCODE_8;
    t[dik::K9] = SDL_SCANCODE_9;
    t[dik::K0] = SDL_SCANCODE_0;
    t[dik::MINUS] = SDL_SCANCODE_MINUS;
    t[dik::EQUALS] = SDL_SCANCODE_EQUALS;
    t[dik::BACK] = SDL_SCANCODE_BACKSPACE;
    t[dik::TAB] = SDL_SCANCODE_TAB;
    t[dik::Q] = SDL_SCANCODE_Q;
    t[dik::W] = SDL_SCANCODE_W;
    t[dik::E] = SDL_SCANCODE_E;
    t[dik::R] = SDL_SCANCODE_R;
    t[dik::T] = SDL_SCANCODE_T;
    t[dik::Y] = SDL_SCANCODE_Y;
    t[dik::U] = SDL_SCANCODE_U;
    t[dik::I] = SDL_SCANCODE_I;
    t[dik::O] = SDL_SCANCODE_O;
    t[dik::P] = SDL_SCANCODE_P;
    t[dik::LBRACKET] = SDL_SCANCODE_LEFTBRACKET;
    t[dik::RBRACKET] = SDL_SCANCODE_RIGHTBRACKET;
    t[dik::RETURN] = SDL_SCANCODE_RETURN;
    t[dik::LCONTROL] = SDL_SCANCODE_LCTRL;
    t[dik::A] = SDL_SCANCODE_A;
    t[dik::S] = SDL_SCANCODE_S;
    t[dik::D] = SDL_SCANCODE_D;
    t[dik::F] = SDL_SCANCODE_F;
    t[dik::G] = SDL_SCANCODE_G;
    t[dik::H] = SDL_SCANCODE_H;
    t[dik::J] = SDL_SCANCODE_J;
    t[dik::K] = SDL_SCANCODE_K;
    t[dik::L] = SDL_SCANCODE_L;
    t[dik::SEMICOLON] = SDL_SCANCODE_SEMICOLON;
    t[dik::APOSTROPHE] = SDL_SCANCODE_APOSTROPHE;
    t[dik::GRAVE] = SDL_SCANCODE_GRAVE;
    t[dik::LSHIFT] = SDL_SCANCODE_LSHIFT;
    t[dik::BACKSLASH] = SDL_SCANCODE_BACKSLASH;
    t[dik::Z] = SDL_SCANCODE_Z;
    t[dik::X] = SDL_SCANCODE_X;
    t[dik::C] = SDL_SCANCODE_C;
    t[dik::V] = SDL_SCANCODE_V;
    t[dik::B] = SDL_SCANCODE_B;
    t[dik::N] = SDL_SCANCODE_N;
    t[dik::M] = SDL_SCANCODE_M;
    t[dik::COMMA] = SDL_SCANCODE_COMMA;
    t[dik::PERIOD] = SDL_SCANCODE_PERIOD;
    t[dik::SLASH] = SDL_SCANCODE_SLASH;
    t[dik::RSHIFT] = SDL_SCANCODE_RSHIFT;
    t[dik::MULTIPLY] = SDL_SCANCODE_KP_MULTIPLY;
    t[dik::LMENU] = SDL_SCANCODE_LALT;
    t[dik::SPACE] = SDL_SCANCODE_SPACE;
    t[dik::CAPITAL] = SDL_SCANCODE_CAPSLOCK;
    t[dik::F1] = SDL_SCANCODE_F1;
    t[dik::F2] = SDL_SCANCODE_F2;
    t[dik::F3] = SDL_SCANCODE_F3;
    t[dik::F4] = SDL_SCANCODE_F4;
    t[dik::F5] = SDL_SCANCODE_F5;
    t[dik::F6] = SDL_SCANCODE_F6;
    t[dik::F7] = SDL_SCANCODE_F7;
    t[dik::F8] = SDL_SCANCODE_F8;
    t[dik::F9] = SDL_SCANCODE_F9;
    t[dik::F10] = SDL_SCANCODE_F10;
    t[dik::NUMLOCK] = SDL_SCANCODE_NUMLOCKCLEAR;
    t[dik::SCROLL] = SDL_SCANCODE_SCROLLLOCK;
    t[dik::NUMPAD7] = SDL_SCANCODE_KP_7;
    t[dik::NUMPAD8] = SDL_SCANCODE_KP_8;
    t[dik::NUMPAD9] = SDL_SCANCODE_KP_9;
    t[dik::SUBTRACT] = SDL_SCANCODE_KP_MINUS;
    t[dik::NUMPAD4] = SDL_SCANCODE_KP_4;
    t[dik::NUMPAD5] = SDL_SCANCODE_KP_5;
    t[dik::NUMPAD6] = SDL_SCANCODE_KP_6;
    t[dik::ADD] = SDL_SCANCODE_KP_PLUS;
    t[dik::NUMPAD1] = SDL_SCANCODE_KP_1;
    t[dik::NUMPAD2] = SDL_SCANCODE_KP_2;
    t[dik::NUMPAD3] = SDL_SCANCODE_KP_3;
    t[dik::NUMPAD0] = SDL_SCANCODE_KP_0;
    t[dik::DECIMAL] = SDL_SCANCODE_KP_PERIOD;
    t[dik::OEM_102] = SDL_SCANCODE_NONUSBACKSLASH;
    t[dik::F11] = SDL_SCANCODE_F11;
    t[dik::F12] = SDL_SCANCODE_F12;
    t[dik::NUMPADENTER] = SDL_SCANCODE_KP_ENTER;
    t[dik::RCONTROL] = SDL_SCANCODE_RCTRL;
    t[dik::DIVIDE] = SDL_SCANCODE_KP_DIVIDE;
    t[dik::SYSRQ] = SDL_SCANCODE_PRINTSCREEN;
    t[dik::RMENU] = SDL_SCANCODE_RALT;
    t[dik::PAUSE] = SDL_SCANCODE_PAUSE;
    t[dik::HOME] = SDL_SCANCODE_HOME;
    t[dik::UP] = SDL_SCANCODE_UP;
    t[dik::PRIOR] = SDL_SCANCODE_PAGEUP;
    t[dik::LEFT] = SDL_SCANCODE_LEFT;
    t[dik::RIGHT] = SDL_SCANCODE_RIGHT;
    t[dik::END] = SDL_SCANCODE_END;
    t[dik::DOWN] = SDL_SCANCODE_DOWN;
    t[dik::NEXT] = SDL_SCANCODE_PAGEDOWN;
    t[dik::INSERT] = SDL_SCANCODE_INSERT;
    t[dik::DEL] = SDL_SCANCODE_DELETE;
    t[dik::LWIN] = SDL_SCANCODE_LGUI;
    t[dik::RWIN] = SDL_SCANCODE_RGUI;
    t[dik::APPS] = SDL_SCANCODE_APPLICATION;
    return t;
}

constexpr auto kScancodes = MakeScancodeTable();

// Devices hold no SDL handle of their own; "acquired" only gates reading,
// as it did for the devices this stands in for. The state at a poll alone
// would lose a tap whose press and release both fall between two polls (a
// slow frame can be 50 ms), so each device watches the presses as they
// arrive and the next read sees such a key or button down once.
//
// A state has no order, and the layers above read the keys that went down
// in one poll in the order of their names: "LUIS" typed within one poll
// would come out "ILSU". So the keyboard replays its key events in the
// order they came, at most one new press a read: a read shows the first
// pending press with the keys as they stood when it was made (a shift let
// go just after the letter still holds it), and what follows waits for the
// reads after it.
class SdlKeyboard final : public KeyboardDevice {
public:
    SdlKeyboard() { SDL_AddEventWatch(WatchKeys, this); }
    ~SdlKeyboard() override { SDL_DelEventWatch(WatchKeys, this); }

    bool Acquire() override
    {
        if (!acquired_) {
            // Taps made while we were not reading are not ours.
            std::lock_guard lock(mutex_);
            log_.clear();
            reported_.fill(false);
        }
        return acquired_ = true;
    }
    void Unacquire() override { acquired_ = false; }
    InputResult GetState(KeyboardState& out) override
    {
        if (!acquired_)
            return InputResult::NotAcquired;
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        std::array<bool, SDL_NUM_SCANCODES> shown{};    // its press is replayed by this read
        std::array<int8_t, SDL_NUM_SCANCODES> held{};  // +1 down, -1 up until its events are replayed
        {
            std::lock_guard lock(mutex_);
            bool pressShown = false;
            std::size_t next = 0;
            for (; next < log_.size(); ++next) {
                // One new press a read, with the keys as they stood when it
                // was made: what follows it waits for the next read.
                if (pressShown)
                    break;
                const KeyEvent& e = log_[next];
                if (e.down) {
                    // A key shown down by the last read is shown up once
                    // before it goes down again.
                    if (reported_[e.scancode])
                        break;
                    pressShown = shown[e.scancode] = true;
                }
            }
            log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(next));
            // A key with events still to come stands as it did before the first of them.
            for (const KeyEvent& e : log_) {
                if (held[e.scancode] == 0)
                    held[e.scancode] = e.down ? -1 : 1;
            }
        }
        for (int code = 0; code < kKeyboardStateSize; ++code) {
            const int scancode = kScancodes[code];
            bool down = false;
            if (scancode != 0)
                down = held[scancode] != 0 ? held[scancode] > 0 : shown[scancode] || (scancode < count && keys[scancode]);
            out[code] = down ? 0x80 : 0;
        }
        reported_.fill(false);
        for (int code = 0; code < kKeyboardStateSize; ++code) {
            if (kScancodes[code] != 0 && out[code] != 0)
                reported_[kScancodes[code]] = true;
        }
        return InputResult::Ok;
    }

private:
    struct KeyEvent {
        uint16_t scancode;
        bool down;
    };
    // Far more than a player types between two reads; past it the newest
    // events are dropped and their keys read as they stand.
    static constexpr std::size_t kMaxEvents = 256;

    static int WatchKeys(void* self, SDL_Event* event)
    {
        if ((event->type != SDL_KEYDOWN && event->type != SDL_KEYUP) || event->key.repeat)
            return 1;
        const int scancode = event->key.keysym.scancode;
        if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES)
            return 1;
        auto* keyboard = static_cast<SdlKeyboard*>(self);
        std::lock_guard lock(keyboard->mutex_);
        if (keyboard->log_.size() < kMaxEvents)
            keyboard->log_.push_back({static_cast<uint16_t>(scancode), event->type == SDL_KEYDOWN});
        return 1;
    }

    bool acquired_ = false;
    // Key events not yet replayed, oldest first; the watch may run wherever
    // SDL gathers events.
    std::mutex mutex_;
    std::vector<KeyEvent> log_;
    std::array<bool, SDL_NUM_SCANCODES> reported_{};  // down in the last read, by scancode
};

// The wheel reaches us only as events: each mouse watches them and sums
// them as they arrive, and latches button presses as the keyboard does.
class SdlMouse final : public MouseDevice {
public:
    SdlMouse() { SDL_AddEventWatch(WatchEvents, this); }
    ~SdlMouse() override { SDL_DelEventWatch(WatchEvents, this); }

    bool Acquire() override
    {
        if (!acquired_) {
            // Motion made while we were not reading is not ours.
            SDL_GetRelativeMouseState(nullptr, nullptr);
            wheel_.store(0, std::memory_order_relaxed);
            pressed_.store(0, std::memory_order_relaxed);
        }
        return acquired_ = true;
    }
    void Unacquire() override { acquired_ = false; }
    InputResult GetState(MouseState& out) override
    {
        if (!acquired_)
            return InputResult::NotAcquired;
        int dx = 0;
        int dy = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        out.x = dx;
        out.y = dy;
        out.z = wheel_.exchange(0, std::memory_order_relaxed);
        const Uint32 down = buttons | pressed_.exchange(0, std::memory_order_relaxed);
        out.buttons[0] = (down & SDL_BUTTON_LMASK) ? 0x80 : 0;
        out.buttons[1] = (down & SDL_BUTTON_RMASK) ? 0x80 : 0;
        out.buttons[2] = (down & SDL_BUTTON_MMASK) ? 0x80 : 0;
        out.buttons[3] = (down & SDL_BUTTON_X1MASK) ? 0x80 : 0;
        return InputResult::Ok;
    }

private:
    // One notch is 120, as the system this stands in for counted it.
    static int WatchEvents(void* self, SDL_Event* event)
    {
        auto* mouse = static_cast<SdlMouse*>(self);
        if (event->type == SDL_MOUSEWHEEL) {
            const int32_t notches =
                event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
            mouse->wheel_.fetch_add(notches * 120, std::memory_order_relaxed);
        } else if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button >= 1 && event->button.button <= 32) {
            mouse->pressed_.fetch_or(SDL_BUTTON(event->button.button), std::memory_order_relaxed);
        }
        return 1;
    }

    bool acquired_ = false;
    // The watch may run wherever SDL gathers events.
    std::atomic<int32_t> wheel_{0};
    std::atomic<Uint32> pressed_{0};  // button masks pressed since the last read
};

class SdlJoystick final : public JoystickDevice {
public:
    // Holds a reference on SDL's joystick subsystem of its own, so it may
    // outlive the input system that opened it.
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick) { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
    ~SdlJoystick() override
    {
        SDL_JoystickClose(joystick_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    bool Acquire() override { return acquired_ = true; }
    void Unacquire() override { acquired_ = false; }

    bool SetAxisRange(int32_t min, int32_t max) override
    {
        if (min >= max || SDL_JoystickNumAxes(joystick_) < 2)
            return false;
        min_ = min;
        max_ = max;
        return true;
    }
    bool GetButtonCount(int& count) override
    {
        const int n = SDL_JoystickNumButtons(joystick_);
        if (n < 0)
            return false;
        count = n;
        return true;
    }
    InputResult Poll() override
    {
        if (!acquired_)
            return InputResult::NotAcquired;
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(joystick_) ? InputResult::Ok : InputResult::InputLost;
    }
    InputResult GetState(JoystickState& out) override
    {
        if (!acquired_)
            return InputResult::NotAcquired;
        if (!SDL_JoystickGetAttached(joystick_))
            return InputResult::InputLost;
        out.x = Scale(SDL_JoystickGetAxis(joystick_, 0));
        out.y = Scale(SDL_JoystickGetAxis(joystick_, 1));
        const int buttons = SDL_JoystickNumButtons(joystick_);
        for (int i = 0; i < kJoystickMaxButtons; ++i)
            out.buttons[i] = (i < buttons && SDL_JoystickGetButton(joystick_, i)) ? 0x80 : 0;
        return InputResult::Ok;
    }

private:
    // SDL's -32768 ... 32767 onto min ... max, ends onto ends.
    int32_t Scale(Sint16 value) const
    {
        const int64_t span = int64_t{max_} - min_;
        return static_cast<int32_t>(min_ + (int64_t{value} + 32768) * span / 65535);
    }

    SDL_Joystick* joystick_;
    bool acquired_ = false;
    int32_t min_ = -32768;
    int32_t max_ = 32767;
};

class SdlInputSystem final : public InputSystem {
public:
    ~SdlInputSystem() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

    std::unique_ptr<KeyboardDevice> CreateKeyboard() override { return std::make_unique<SdlKeyboard>(); }
    std::unique_ptr<MouseDevice> CreateMouse() override { return std::make_unique<SdlMouse>(); }
    std::unique_ptr<JoystickDevice> CreateFirstJoystick() override
    {
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (SDL_Joystick* joystick = SDL_JoystickOpen(i))
                return std::make_unique<SdlJoystick>(joystick);
        }
        return nullptr;
    }
    bool GetCursorPos(int32_t& x, int32_t& y) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return false;
        int px = 0;
        int py = 0;
        // Over one of our windows the events have told exactly where the
        // pointer is; elsewhere ask the desktop, whose answer SDL may cache.
        if (SDL_Window* window = SDL_GetMouseFocus()) {
            int wx = 0;
            int wy = 0;
            SDL_GetWindowPosition(window, &wx, &wy);
            SDL_GetMouseState(&px, &py);
            px += wx;
            py += wy;
        } else {
            SDL_GetGlobalMouseState(&px, &py);
        }
        x = px;
        y = py;
        return true;
    }
};

}  // namespace

InputBackend SetInputBackend(InputBackend backend)
{
    InputBackend previous = std::move(Backend());
    Backend() = std::move(backend);
    return previous;
}

std::unique_ptr<InputSystem> CreateInputSystem()
{
    std::unique_ptr<InputSystem> system = Backend() ? Backend()() : CreateSdlInputSystem();
    if (!system)
        DebugOutput("Couldn't start input\n");
    return system;
}

std::unique_ptr<InputSystem> CreateSdlInputSystem()
{
    // The stick is read whichever window has the focus (the framework
    // disables its devices when the game's window is inactive), and by
    // polling: its events would only fill the queue.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        DebugPrintf("Couldn't start joysticks: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_JoystickEventState(SDL_IGNORE);
    return std::make_unique<SdlInputSystem>();
}

int SdlScancodeOfKey(uint8_t code)
{
    return kScancodes[code];
}

}  // namespace plat
