#pragma once
// The headless input back-end: a keyboard, a mouse and an optional game
// controller whose states tests set directly, with switches that make a
// step of device creation or reading fail. Install it with Install(); the
// systems and devices it makes read this object while it lives.
#include <cstdint>
#include <memory>

#include "platform/input.h"

namespace plat {

class FakeInput {
public:
    FakeInput();
    ~FakeInput();  // restores the back-end that was in force before Install
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    // Makes CreateInputSystem use this fake until it is destroyed.
    void Install();

    // Key states by key code.
    void SetKey(uint8_t code, bool down) { keys[code] = down ? 0x80 : 0; }
    // Mouse: motion and wheel add up until the next read.
    void MoveMouse(int32_t dx, int32_t dy, int32_t dz = 0)
    {
        mouseMotion.x += dx;
        mouseMotion.y += dy;
        mouseMotion.z += dz;
    }
    void SetMouseButton(int index, bool down) { mouseMotion.buttons.at(index) = down ? 0x80 : 0; }
    // Game controller: attached with this many buttons (more than 32 are
    // reported, as a device may have them, but only 32 can be read).
    void AttachJoystick(int buttonCount)
    {
        joystickAttached = true;
        joystickButtons = buttonCount;
    }
    // Axes in the range -1000 ... 1000, mapped onto the range the device was given.
    void SetJoystickAxes(int32_t x, int32_t y)
    {
        joystickX = x;
        joystickY = y;
    }
    void SetJoystickButton(int index, bool down) { joystick.buttons.at(index) = down ? 0x80 : 0; }

    // Live states.
    KeyboardState keys{};
    MouseState mouseMotion;
    bool cursorKnown = true;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    bool joystickAttached = false;
    int joystickButtons = 0;
    int32_t joystickX = 0;
    int32_t joystickY = 0;
    JoystickState joystick;  // buttons only; the axes come from joystickX/Y

    // Failures.
    bool failStart = false;             // CreateInputSystem gives null
    bool failKeyboard = false;          // CreateKeyboard gives null
    bool failMouse = false;             // CreateMouse gives null
    bool failAcquire = false;           // Acquire fails (the device stays unacquired)
    bool failAxisRange = false;         // SetAxisRange fails
    bool failButtonCount = false;       // GetButtonCount fails
    int lostReads = 0;                  // this many next reads report the input lost

    // What the devices did.
    int acquireCalls = 0;
    bool keyboardAcquired = false;
    bool mouseAcquired = false;
    bool joystickAcquired = false;
    int32_t rangeMin = 0;
    int32_t rangeMax = 0;

    // Counts one lost read when any are pending.
    bool TakeLostRead();

private:
    InputBackend previous_;
    bool installed_ = false;
    std::shared_ptr<FakeInput*> self_;  // cleared on destruction, so stray devices see no fake
};

}  // namespace plat
