#pragma once
// The first game controller: buttons "JOYSTICK0" ... and the cursor
// "JOYSTICK", its x and y the stick's deflection in -1.0 ... 1.0 (0 while
// the stick counts as centred). The device keeps the empty name.
#include <string_view>
#include <vector>

#include "framework/win32/GW32DXInputDevice.h"

class GW32DXInputJoystick : public GW32DXInputDevice<plat::JoystickDevice> {
public:
    // Deflections below this on both axes (of 1000) count as centred.
    static constexpr int32_t kCentreZone = 200;

    GW32DXInputJoystick() = default;

    // Adds the buttons (at most the 32 a reading holds) and the cursor,
    // scale 10.
    void AddStates(int buttonCount);
    int GetButtonCount() const { return buttonCount_; }
    // Whether name is a button a joystick can have: "JOYSTICK" and an index
    // below 32 in plain decimal.
    static bool IsButtonName(std::string_view name);

    // True while the stick is pushed, or a button is down or has changed.
    bool Poll() override;

private:
    int buttonCount_ = 0;
    std::vector<GInputButton*> buttons_;
    GInputCursor* cursor_ = nullptr;
};
