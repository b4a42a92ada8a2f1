/*
 * Keeps one button per distinct key code and refreshes them from a single read of the keyboard.
 * The constructor fills keys_, makes the buttons in data_, then pairs codes with button pointers
 * in read_, the only list Poll walks.
 */
#include "framework/win32/GW32DXInputKeyboard.h"

#include "framework/win32/GW32KeyTable.h"

GW32DXInputKeyboard::GW32DXInputKeyboard()
{
    for (const GW32KeyName& key : kW32KeyTable)
        keys_.emplace(key.code, key.name);
    for (const auto& [code, keyName] : keys_) {
        GInputButton button(keyName);
        data_.AddButton(&button);
    }
    name_ = "KEYBOARD";
    for (const auto& [code, keyName] : keys_) {
        if (code == 0)
            continue;  // NOBUTTON is never read
        if (GInputButton* button = data_.FindButton(keyName))
            read_.emplace_back(static_cast<uint8_t>(code), button);
    }
}

bool GW32DXInputKeyboard::Poll()
{
    if (!Readable())
        return false;
    plat::KeyboardState state{};
    if (!ReadSucceeded(device_->GetState(state)))
        return false;
    bool report = false;
    // The loop runs on after the first report, because each button must take its new state.
    for (const auto& [code, button] : read_) {
        if (button->SetPressed(state[code] != 0))
            report = true;
    }
    return report;
}
