/*
 * Feeds three buttons and a cursor from relative mouse readings. The constructor creates them in
 * data_ and keeps pointers that Poll uses unchecked. Each poll combines two sources: the device
 * gives motion and buttons, the input system the pointer's position.
 */
#include "framework/win32/GW32DXInputMouse.h"

namespace {

constexpr const char* kButtonNames[] = {"MOUSE_RIGHT", "MOUSE_LEFT", "MOUSE_MIDDLE"};

}  // namespace

bool GW32DXInputMouse::IsButtonName(std::string_view name)
{
    for (const char* button : kButtonNames) {
        if (name == button) {
            return true;
        }
    }
    return false;
}

GW32DXInputMouse::GW32DXInputMouse(plat::InputSystem* system) : system_(system)
{
    for (const char* buttonName : kButtonNames) {
        GInputButton button(buttonName);
        data_.AddButton(&button);
    }
    GInputCursor cursor("MOUSE");
    cursor.scale = 1.0f;
    data_.AddCursor(&cursor);
    name_ = "MOUSE";
    cursor_ = data_.FindCursor("MOUSE");
    left_ = data_.FindButton("MOUSE_LEFT");
    right_ = data_.FindButton("MOUSE_RIGHT");
    middle_ = data_.FindButton("MOUSE_MIDDLE");
}

bool GW32DXInputMouse::Poll()
{
    if (!Readable())
        return false;
    plat::MouseState state;
    if (!ReadSucceeded(device_->GetState(state)))
        return false;

    int32_t px = 0;
    int32_t py = 0;
    // When the position cannot be had, the raw values stay as they were and the motion is still
    // taken.
    if (system_ && system_->GetCursorPos(px, py)) {
        cursor_->rawX = static_cast<float>(px);
        cursor_->rawY = static_cast<float>(py);
        cursor_->rawZ = 0.0f;
    }
    // The reading is relative: any motion at all is a move.
    cursor_->moved = state.x != 0 || state.y != 0 || state.z != 0;
    // The factors are 1/640 and 1/480, so a motion of 64 across or 48 down gives 0.1.
    cursor_->x = static_cast<float>(state.x) * 0.0015625f;
    cursor_->y = static_cast<float>(state.y) * 0.0020833334f;
    cursor_->z = static_cast<float>(state.z);

    // The reading holds left before right, unlike kButtonNames, so buttons are matched by pointer
    // and not by table index.
    left_->SetPressed(state.buttons[0] != 0);
    right_->SetPressed(state.buttons[1] != 0);
    middle_->SetPressed(state.buttons[2] != 0);
    return true;
}
