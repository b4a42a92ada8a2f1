/*
 * Builds the input devices and hands them to the base manager. Init registers for input events,
 * creates the input system, then offers each device to AddDevice; a creator returns null when its
 * device is unavailable. The input system is kept across failed attempts, while the event
 * registration is not.
 */
#include "framework/win32/GW32InputDeviceManager.h"

#include "framework/GWindow.h"
#include "framework/win32/GW32DXInputJoystick.h"
#include "framework/win32/GW32DXInputKeyboard.h"
#include "framework/win32/GW32DXInputMouse.h"
#include "framework/win32/GW32InputPsxPad.h"
#include "platform/debug.h"

GW32InputDeviceManager::~GW32InputDeviceManager()
{
    // The devices go before the input system that made them.
    ReleaseDevices();
    // This runs in the destructor's body, while directInput_ still exists; the mouse holds a plain
    // pointer to it.
    DeleteDevices();
}

bool GW32InputDeviceManager::Init(GWindow* window)
{
    // A repeated call after success returns true without adding devices twice; a failed
    // registration returns false.
    if (initialised_ || !GetInput()->RegisterInputEvent())
        return initialised_;

    if (!directInputCreated_) {
        directInput_ = plat::CreateInputSystem();
        directInputCreated_ = directInput_ != nullptr;
    }
    const bool haveWindow = window && window->GetHandle() != plat::WindowId::None;
    if (directInputCreated_) {
        // The creators do not touch initialised_, so the check below depends on what AddDevice
        // made of their results.
        AddDevice(CreateKeyboard(haveWindow));
        AddDevice(CreateMouse(haveWindow));
        AddDevice(CreateJoysticks());
        AddDevice(CreatePsxPad());
    }
    // Without a device the registration is withdrawn again, so that a
    // later call can try once more.
    if (!initialised_) {
        GetInput()->UnregisterInputEvent();
        plat::DebugOutput("No input device\n");
    }
    return initialised_;
}

std::unique_ptr<GInputDevice> GW32InputDeviceManager::CreateKeyboard(bool haveWindow)
{
    if (deviceMode_ != kDeviceModeDirect || !directInput_ || !haveWindow)
        return nullptr;
    auto keyboard = std::make_unique<GW32DXInputKeyboard>();
    // A missing device and one that cannot be acquired both fail here, and the half-built keyboard
    // is freed on return.
    if (!keyboard->Attach(directInput_->CreateKeyboard()))
        return nullptr;
    return keyboard;
}

std::unique_ptr<GInputDevice> GW32InputDeviceManager::CreateMouse(bool haveWindow)
{
    if (deviceMode_ != kDeviceModeDirect || !directInput_ || !haveWindow)
        return nullptr;
    auto mouse = std::make_unique<GW32DXInputMouse>(directInput_.get());
    if (!mouse->Attach(directInput_->CreateMouse()))
        return nullptr;
    return mouse;
}

std::unique_ptr<GInputDevice> GW32InputDeviceManager::CreateJoysticks()
{
    // Unlike the keyboard and mouse, the joystick needs no window.
    if (deviceMode_ != kDeviceModeDirect || !directInput_)
        return nullptr;
    std::unique_ptr<plat::JoystickDevice> device = directInput_->CreateFirstJoystick();
    int buttonCount = 0;
    // The range must match the 0.001 scale in the joystick's Poll: a full deflection of 1000
    // becomes 1.0, and the centre zone of 200 is a fifth of it.
    if (!device || !device->SetAxisRange(-1000, 1000) || !device->GetButtonCount(buttonCount))
        return nullptr;
    auto joystick = std::make_unique<GW32DXInputJoystick>();
    if (!joystick->Attach(std::move(device)))
        return nullptr;
    // Without this step the joystick would have no cursor and its Poll would always fail.
    joystick->AddStates(buttonCount);
    return joystick;
}

std::unique_ptr<GInputDevice> GW32InputDeviceManager::CreatePsxPad()
{
    // Kept only when a pad answers; otherwise it goes at once, giving its
    // port access back.
    auto pad = std::make_unique<GW32InputPsxPad>();
    // The pad does not depend on the device mode or the window, only on this answer.
    if (!pad->Detect())
        return nullptr;
    return pad;
}
