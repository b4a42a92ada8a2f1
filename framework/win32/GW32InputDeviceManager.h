#pragma once
// The input device manager of the platform. Until the devices exist it
// only registers the input event, so the input logic can listen to it.
#include "framework/GInputDeviceManager.h"

class GW32InputDeviceManager : public GInputDeviceManager {
public:
    ~GW32InputDeviceManager() override;
    bool Init(GWindow* window) override;
};
