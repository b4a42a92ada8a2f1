#pragma once
// The input device manager: made by the platform factory, initialised with
// the application's window, polled once per frame. This is its interface
// with the least the application needs; the devices themselves come with
// the input layer.
#include "framework/GBase.h"
#include "framework/GEvent.h"
#include "framework/GSubject.h"

class GWindow;
class GInput;

class GInputDeviceManager : public GBase {
public:
    GInputDeviceManager() = default;
    virtual ~GInputDeviceManager() = default;
    GInputDeviceManager(const GInputDeviceManager&) = delete;
    GInputDeviceManager& operator=(const GInputDeviceManager&) = delete;

    virtual bool Init(GWindow* window) = 0;
    // Withdraws the input event; false when not initialised.
    virtual bool ReleaseDevices();
    // Polls every device; true when the input event was sent.
    virtual bool Poll() { return false; }
    virtual GInput* GetInput() { return nullptr; }
    // Enables or disables every device (window activation).
    virtual void SetActive(bool active) { active_ = active; }

    bool IsInitialised() const { return initialised_; }
    bool IsActive() const { return active_; }

protected:
    // The source of the input event (kEventInput) until the input object
    // takes that role.
    GSubject& InputSource() { return inputSource_; }
    bool initialised_ = false;

private:
    GSubject inputSource_;
    bool active_ = true;
};
