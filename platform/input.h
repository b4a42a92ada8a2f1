#pragma once
// Input devices in the shape the framework's DirectInput devices expect: a
// keyboard read as 256 key states indexed by DirectInput key code (the key's
// position), a mouse read as relative motion, wheel and button bytes, and
// the first game controller read as two axes in a chosen range and up to 32
// button bytes. The program uses SDL2; tests install the fake back-end of
// platform/input_fake.h. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace plat {

// DirectInput 8 keyboard codes of the keys the game names. They are PC
// scan-code positions, so a name sits on the same physical key whatever the
// keyboard layout.
namespace dik {
inline constexpr uint8_t ESCAPE = 0x01;
inline constexpr uint8_t K1 = 0x02;  // K1 ... K9, K0: the digit row
inline constexpr uint8_t K2 = 0x03;
inline constexpr uint8_t K3 = 0x04;
inline constexpr uint8_t K4 = 0x05;
inline constexpr uint8_t K5 = 0x06;
inline constexpr uint8_t K6 = 0x07;
inline constexpr uint8_t K7 = 0x08;
inline constexpr uint8_t K8 = 0x09;
inline constexpr uint8_t K9 = 0x0A;
inline constexpr uint8_t K0 = 0x0B;
inline constexpr uint8_t MINUS = 0x0C;
inline constexpr uint8_t EQUALS = 0x0D;
inline constexpr uint8_t BACK = 0x0E;
inline constexpr uint8_t TAB = 0x0F;
inline constexpr uint8_t Q = 0x10;
inline constexpr uint8_t W = 0x11;
inline constexpr uint8_t E = 0x12;
inline constexpr uint8_t R = 0x13;
inline constexpr uint8_t T = 0x14;
inline constexpr uint8_t Y = 0x15;
inline constexpr uint8_t U = 0x16;
inline constexpr uint8_t I = 0x17;
inline constexpr uint8_t O = 0x18;
inline constexpr uint8_t P = 0x19;
inline constexpr uint8_t LBRACKET = 0x1A;
inline constexpr uint8_t RBRACKET = 0x1B;
inline constexpr uint8_t RETURN = 0x1C;
inline constexpr uint8_t LCONTROL = 0x1D;
inline constexpr uint8_t A = 0x1E;
inline constexpr uint8_t S = 0x1F;
inline constexpr uint8_t D = 0x20;
inline constexpr uint8_t F = 0x21;
inline constexpr uint8_t G = 0x22;
inline constexpr uint8_t H = 0x23;
inline constexpr uint8_t J = 0x24;
inline constexpr uint8_t K = 0x25;
inline constexpr uint8_t L = 0x26;
inline constexpr uint8_t SEMICOLON = 0x27;
inline constexpr uint8_t APOSTROPHE = 0x28;
inline constexpr uint8_t GRAVE = 0x29;
inline constexpr uint8_t LSHIFT = 0x2A;
inline constexpr uint8_t BACKSLASH = 0x2B;
inline constexpr uint8_t Z = 0x2C;
inline constexpr uint8_t X = 0x2D;
inline constexpr uint8_t C = 0x2E;
inline constexpr uint8_t V = 0x2F;
inline constexpr uint8_t B = 0x30;
inline constexpr uint8_t N = 0x31;
inline constexpr uint8_t M = 0x32;
inline constexpr uint8_t COMMA = 0x33;
inline constexpr uint8_t PERIOD = 0x34;
inline constexpr uint8_t SLASH = 0x35;
inline constexpr uint8_t RSHIFT = 0x36;
inline constexpr uint8_t MULTIPLY = 0x37;
inline constexpr uint8_t LMENU = 0x38;
inline constexpr uint8_t SPACE = 0x39;
inline constexpr uint8_t CAPITAL = 0x3A;
inline constexpr uint8_t F1 = 0x3B;
inline constexpr uint8_t F2 = 0x3C;
inline constexpr uint8_t F3 = 0x3D;
inline constexpr uint8_t F4 = 0x3E;
inline constexpr uint8_t F5 = 0x3F;
inline constexpr uint8_t F6 = 0x40;
inline constexpr uint8_t F7 = 0x41;
inline constexpr uint8_t F8 = 0x42;
inline constexpr uint8_t F9 = 0x43;
inline constexpr uint8_t F10 = 0x44;
inline constexpr uint8_t NUMLOCK = 0x45;
inline constexpr uint8_t SCROLL = 0x46;
inline constexpr uint8_t NUMPAD7 = 0x47;
inline constexpr uint8_t NUMPAD8 = 0x48;
inline constexpr uint8_t NUMPAD9 = 0x49;
inline constexpr uint8_t SUBTRACT = 0x4A;
inline constexpr uint8_t NUMPAD4 = 0x4B;
inline constexpr uint8_t NUMPAD5 = 0x4C;
inline constexpr uint8_t NUMPAD6 = 0x4D;
inline constexpr uint8_t ADD = 0x4E;
inline constexpr uint8_t NUMPAD1 = 0x4F;
inline constexpr uint8_t NUMPAD2 = 0x50;
inline constexpr uint8_t NUMPAD3 = 0x51;
inline constexpr uint8_t NUMPAD0 = 0x52;
inline constexpr uint8_t DECIMAL = 0x53;
inline constexpr uint8_t OEM_102 = 0x56;
inline constexpr uint8_t F11 = 0x57;
inline constexpr uint8_t F12 = 0x58;
inline constexpr uint8_t NUMPADENTER = 0x9C;
inline constexpr uint8_t RCONTROL = 0x9D;
inline constexpr uint8_t DIVIDE = 0xB5;
inline constexpr uint8_t SYSRQ = 0xB7;
inline constexpr uint8_t RMENU = 0xB8;
inline constexpr uint8_t PAUSE = 0xC5;
inline constexpr uint8_t HOME = 0xC7;
inline constexpr uint8_t UP = 0xC8;
inline constexpr uint8_t PRIOR = 0xC9;
inline constexpr uint8_t LEFT = 0xCB;
inline constexpr uint8_t RIGHT = 0xCD;
inline constexpr uint8_t END = 0xCF;
inline constexpr uint8_t DOWN = 0xD0;
inline constexpr uint8_t NEXT = 0xD1;
inline constexpr uint8_t INSERT = 0xD2;
inline constexpr uint8_t DEL = 0xD3;
inline constexpr uint8_t LWIN = 0xDB;
inline constexpr uint8_t RWIN = 0xDC;
inline constexpr uint8_t APPS = 0xDD;
}  // namespace dik

inline constexpr int kKeyboardStateSize = 256;
// One byte per key code; 0x80 while the key is down.
using KeyboardState = std::array<uint8_t, kKeyboardStateSize>;

// Motion and wheel since the previous read; one wheel notch is 120. Button
// bytes: 0 left, 1 right, 2 middle, 3 first side button; 0x80 while down.
struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    std::array<uint8_t, 4> buttons{};
};

inline constexpr int kJoystickMaxButtons = 32;
// Axes in the range set with SetAxisRange; button bytes 0x80 while down.
struct JoystickState {
    int32_t x = 0;
    int32_t y = 0;
    std::array<uint8_t, kJoystickMaxButtons> buttons{};
};

enum class InputResult {
    Ok,
    InputLost,    // the device was taken away; acquire it again
    NotAcquired,  // read while unacquired
    Failed,
};

// A device is read only while acquired. Acquiring an acquired device, or
// unacquiring an unacquired one, changes nothing.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual bool Acquire() = 0;
    virtual void Unacquire() = 0;
};

class KeyboardDevice : public InputDevice {
public:
    virtual InputResult GetState(KeyboardState& out) = 0;
};

class MouseDevice : public InputDevice {
public:
    // Hands out the motion gathered since the previous read and starts over.
    virtual InputResult GetState(MouseState& out) = 0;
};

class JoystickDevice : public InputDevice {
public:
    // The x and y axes are mapped linearly onto min ... max; false when the
    // device has no such two axes or the range is empty.
    virtual bool SetAxisRange(int32_t min, int32_t max) = 0;
    // Number of buttons; false when the device cannot tell.
    virtual bool GetButtonCount(int& count) = 0;
    // Reads the hardware into the state that GetState returns.
    virtual InputResult Poll() = 0;
    virtual InputResult GetState(JoystickState& out) = 0;
};

// Stands in for the DirectInput object: makes the devices.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    virtual std::unique_ptr<KeyboardDevice> CreateKeyboard() = 0;
    virtual std::unique_ptr<MouseDevice> CreateMouse() = 0;
    // The first attached game controller that can be opened, or null.
    virtual std::unique_ptr<JoystickDevice> CreateFirstJoystick() = 0;
    // The mouse pointer on the desktop, in pixels; false when unknown.
    virtual bool GetCursorPos(int32_t& x, int32_t& y) = 0;
};

// The back-end makes the input system; null when input cannot start.
using InputBackend = std::function<std::unique_ptr<InputSystem>()>;
// Returns the previous back-end; a null back-end restores SDL.
InputBackend SetInputBackend(InputBackend backend);
// Through the back-end in force (SDL unless one was set); null, with a
// debugger line, when input cannot start.
std::unique_ptr<InputSystem> CreateInputSystem();

// The SDL back-end itself (the default).
std::unique_ptr<InputSystem> CreateSdlInputSystem();
// The SDL scancode of a key code, 0 (SDL_SCANCODE_UNKNOWN) for a code the
// game never names.
int SdlScancodeOfKey(uint8_t code);

}  // namespace plat
