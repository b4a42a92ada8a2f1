/*
 * Gathers the states of the added devices into one shared collection and polls them together,
 * telling listeners once per update rather than once per device.
 */
#include "framework/GInput.h"

#include "framework/GInputDevice.h"

bool GInput::AddDevice(GInputDevice* device)
{
    // emplace both tests and claims the name, so a refused device never reaches the merge.
    if (!device || !devices_.emplace(device->GetName(), device).second)
        return false;
    merged_.Merge(device->GetData());
    return true;
}

void GInput::RemoveAllDevices()
{
    devices_.clear();
    merged_.Clear();
}

bool GInput::Update()
{
    bool reported = false;
    for (const auto& [name, device] : devices_) {
        if (device->Poll())
            reported = true;
    }
    if (!reported)
        return false;
    // Without the id registered nothing is delivered, but the devices did
    // report.
    GInputEvent event(this, &merged_);
    SendEvent(event);
    return true;
}
