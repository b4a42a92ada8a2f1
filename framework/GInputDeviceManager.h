#pragma once
// The input device manager: made by the platform factory, initialised with
// the application's window, it owns one device per physical device and
// hands each to its embedded input object, which it polls once per frame.
#include <map>
#include <memory>
#include <string>

#include "framework/GBase.h"
#include "framework/GEvent.h"
#include "framework/GInput.h"
#include "framework/GInputDevice.h"

class GWindow;

class GInputDeviceManager : public GBase {
public:
    GInputDeviceManager() = default;
    // Releases the devices.
    virtual ~GInputDeviceManager();
    GInputDeviceManager(const GInputDeviceManager&) = delete;
    GInputDeviceManager& operator=(const GInputDeviceManager&) = delete;

    // Creates the devices; true once at least one exists.
    virtual bool Init(GWindow* window) = 0;
    // When initialised: the input object forgets the devices, they are
    // deleted, and the input event is withdrawn; the manager stays
    // initialised only when that withdrawal fails. Returns the withdrawal's
    // result; false when not initialised.
    virtual bool ReleaseDevices();
    // Polls every device; true when any reported (the input event was sent).
    virtual bool Poll() { return input_.Update(); }
    virtual GInput* GetInput() { return &input_; }
    // When initialised, enables or disables every device (window activation).
    virtual void SetActive(bool active);

    bool IsInitialised() const { return initialised_; }
    const std::map<std::string, std::unique_ptr<GInputDevice>>& GetDevices() const { return devices_; }

protected:
    // The source of the input event: the input object.
    GSubject& InputSource() { return input_; }
    // Initialises the manager with the device: the input object shares its
    // states and the manager owns it. A device whose name the manager
    // already has is refused and deleted; false then.
    bool AddDevice(std::unique_ptr<GInputDevice> device);
    // Forgets and deletes every device (the registration stays).
    void DeleteDevices();

    bool initialised_ = false;

private:
    std::map<std::string, std::unique_ptr<GInputDevice>> devices_;
    GInput input_;
};
