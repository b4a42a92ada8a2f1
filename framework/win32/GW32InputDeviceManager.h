#pragma once
// The platform's input device manager: the keyboard, the mouse and the
// first game controller through plat input, and the parallel-port pad.
#include <cstdint>
#include <memory>

#include "framework/GInputDeviceManager.h"
#include "platform/input.h"

class GW32InputDeviceManager : public GInputDeviceManager {
public:
    // Device modes: 1 reads the keyboard and mouse through plat input (the
    // only mode this system selects); 0 was the polled Win32 pair.
    static constexpr int32_t kDeviceModeDirect = 1;

    GW32InputDeviceManager() = default;
    ~GW32InputDeviceManager() override;

    // Starts the input system (once it works, later calls do not start it
    // again), then creates the keyboard, the mouse, the joystick and the
    // pad; each that cannot be created is simply absent. Returns whether
    // the manager is initialised.
    bool Init(GWindow* window) override;

    int32_t GetDeviceMode() const { return deviceMode_; }

private:
    std::unique_ptr<GInputDevice> CreateKeyboard(bool haveWindow);
    std::unique_ptr<GInputDevice> CreateMouse(bool haveWindow);
    std::unique_ptr<GInputDevice> CreateJoysticks();
    std::unique_ptr<GInputDevice> CreatePsxPad();

    std::unique_ptr<plat::InputSystem> directInput_;
    bool directInputCreated_ = false;
    int32_t deviceMode_ = kDeviceModeDirect;
};
