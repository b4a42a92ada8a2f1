#pragma once
// The input object: holds the devices by name, polls them once per frame and,
// when any has something to report, sends the input event (kEventInput)
// whose payload is the merged data of all devices.
#include <map>
#include <string>

#include "framework/GBase.h"
#include "framework/GEvent.h"
#include "framework/GInputData.h"
#include "framework/GSubject.h"

class GInputDevice;

// The input event; it lives only while it is being delivered.
class GInputEvent : public GEvent {
public:
    GInputEvent(GSubject* source, GInputData* data) : GEvent(source, kEventInput), data_(data) {}
    GInputData* GetData() const { return data_; }

private:
    GInputData* data_;
};

class GInput : public GSubject {
public:
    using DeviceMap = std::map<std::string, GInputDevice*>;

    GInput() = default;

    // Enters the device (not owned) and shares its states in the merged data;
    // a state whose name another device already supplied stays with that
    // device. False, and nothing changes, when the device's name is taken.
    bool AddDevice(GInputDevice* device);
    // Forgets every device and empties the merged data; the devices'
    // owner calls it before deleting them.
    void RemoveAllDevices();

    // Polls every device in name order (all of them, whatever each
    // reports); sends the input event when any reported. Returns whether any
    // reported.
    bool Update();

    bool RegisterInputEvent() { return RegisterEvent(kEventInput); }
    bool UnregisterInputEvent() { return UnregisterEvent(kEventInput); }
    // Clears every state of the merged data (pending presses are forgotten).
    void ResetInputData() { merged_.Reset(); }

    // The merged data of all devices.
    virtual GInputData* GetInputData() { return &merged_; }
    const DeviceMap& GetDevices() const { return devices_; }

private:
    DeviceMap devices_;
    GInputData merged_{false};
};
