/*
 * Turns controller readings into named buttons and a cursor. AddStates stores both in data_ and
 * caches pointers to them, and until it has run Poll gives up for want of a cursor. Poll then
 * writes each reading through those pointers without looking names up again.
 */
#include "framework/win32/GW32DXInputJoystick.h"

#include <algorithm>
#include <cstdlib>
#include <string>

bool GW32DXInputJoystick::IsButtonName(std::string_view name)
{
    constexpr std::string_view kPrefix = "JOYSTICK";
    // The bare prefix is refused too, so digits has at least one character below.
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) {
        return false;
    }
    const std::string_view digits = name.substr(kPrefix.size());
    // "JOYSTICK7" and "JOYSTICK10" pass, while "JOYSTICK07" and "JOYSTICK100" fail; two digits at
    // most also keep index from overflowing.
    if (digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) {
        return false;
    }
    int index = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        index = index * 10 + (c - '0');
    }
    return index < plat::kJoystickMaxButtons;
}

void GW32DXInputJoystick::AddStates(int buttonCount)
{
    buttonCount_ = std::clamp(buttonCount, 0, plat::kJoystickMaxButtons);
    for (int i = 0; i < buttonCount_; ++i) {
        GInputButton button("JOYSTICK" + std::to_string(i));
        data_.AddButton(&button);
    }
    GInputCursor cursor("JOYSTICK");
    cursor.scale = 10.0f;
    data_.AddCursor(&cursor);
    buttons_.clear();
    for (int i = 0; i < buttonCount_; ++i)
        buttons_.push_back(data_.FindButton("JOYSTICK" + std::to_string(i)));
    cursor_ = data_.Cursors().begin()->second;
}

bool GW32DXInputJoystick::Poll()
{
    if (!Readable() || !cursor_)
        return false;
    if (!ReadSucceeded(device_->Poll()))
        return false;
    plat::JoystickState state;
    if (!ReadSucceeded(device_->GetState(state)))
        return false;

    // One axis outside the zone is enough to report both: x = 150 and y = 300 give 0.15 and 0.3.
    const bool centred = std::abs(state.x) < kCentreZone && std::abs(state.y) < kCentreZone;
    cursor_->x = centred ? 0.0f : static_cast<float>(state.x) * 0.001f;
    cursor_->y = centred ? 0.0f : static_cast<float>(state.y) * 0.001f;
    bool report = !centred;
    for (int i = 0; i < buttonCount_; ++i) {
        if (buttons_[i] && buttons_[i]->SetPressed(state.buttons[i] != 0))
            report = true;
    }
    return report;
}
