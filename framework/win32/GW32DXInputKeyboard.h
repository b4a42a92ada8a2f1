#pragma once
// The keyboard: one button per key name of the key table, named "KEYBOARD".
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/win32/GW32DXInputDevice.h"

class GW32DXInputKeyboard : public GW32DXInputDevice<plat::KeyboardDevice> {
public:
    GW32DXInputKeyboard();

    // Reads the 256 key states; true when any key is down or changed.
    bool Poll() override;

    // Key code -> key name; a code keeps the first name given to it.
    const std::map<uint32_t, std::string>& Keys() const { return keys_; }

private:
    std::map<uint32_t, std::string> keys_;
    std::vector<std::pair<uint8_t, GInputButton*>> read_;  // the buttons a poll reads, in code order
};
