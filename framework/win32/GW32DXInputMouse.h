#pragma once
// The mouse: "MOUSE_LEFT", "MOUSE_RIGHT", "MOUSE_MIDDLE" and the cursor
// "MOUSE", whose x and y are the motion since the previous poll as a
// fraction of a 640 x 480 screen, z the wheel, and raw x and y the pointer's
// desktop position.
#include <string_view>

#include "framework/win32/GW32DXInputDevice.h"

class GW32DXInputMouse : public GW32DXInputDevice<plat::MouseDevice> {
public:
    // The system tells the pointer's position; it must outlive the mouse.
    explicit GW32DXInputMouse(plat::InputSystem* system);

    // Reports on every poll that reads the device, moved or not.
    bool Poll() override;

    // Whether name is one of the mouse's buttons.
    static bool IsButtonName(std::string_view name);

private:
    plat::InputSystem* system_;
    GInputCursor* cursor_;
    GInputButton* left_;
    GInputButton* right_;
    GInputButton* middle_;
};
