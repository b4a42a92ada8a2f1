#pragma once
// The fake input back-end, installed while it lives, with its states set by
// the names the game uses: key names ("ESCAPE", "\xD1"), "MOUSE_LEFT",
// "MOUSE_RIGHT", "MOUSE_MIDDLE", "JOYSTICK0" ..., and the cursors "MOUSE"
// (relative motion in pixels) and "JOYSTICK" (axes in -1000 ... 1000).
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "framework/win32/GW32KeyTable.h"
#include "platform/input_fake.h"

namespace testkit {

class FakeInputBackend : public plat::FakeInput {
public:
    FakeInputBackend() { Install(); }

    void SetButton(const std::string& name, bool down)
    {
        for (const GW32KeyName& key : kW32KeyTable) {
            if (name == key.name) {
                SetKey(key.code, down);
                return;
            }
        }
        if (name == "MOUSE_LEFT")
            return SetMouseButton(0, down);
        if (name == "MOUSE_RIGHT")
            return SetMouseButton(1, down);
        if (name == "MOUSE_MIDDLE")
            return SetMouseButton(2, down);
        if (name.rfind("JOYSTICK", 0) == 0 && name.size() > 8)
            return SetJoystickButton(std::atoi(name.c_str() + 8), down);
        throw std::invalid_argument("no such button: " + name);
    }

    void MoveCursor(const std::string& name, int32_t x, int32_t y, int32_t z = 0)
    {
        if (name == "MOUSE")
            return MoveMouse(x, y, z);
        if (name == "JOYSTICK")
            return SetJoystickAxes(x, y);
        throw std::invalid_argument("no such cursor: " + name);
    }
};

}  // namespace testkit
