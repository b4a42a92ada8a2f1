/*
 * Owns the devices while the input object holds bare pointers to them, so a device must leave the
 * input object before it is deleted.
 */
#include "framework/GInputDeviceManager.h"

GInputDeviceManager::~GInputDeviceManager()
{
    // Inside a destructor this runs the version of this class, not an override. DeleteDevices then
    // covers the uninitialised case.
    ReleaseDevices();
    DeleteDevices();
}

void GInputDeviceManager::DeleteDevices()
{
    // The input object lets go first, so nothing reads freed devices.
    input_.RemoveAllDevices();
    devices_.clear();
}

bool GInputDeviceManager::ReleaseDevices()
{
    if (!initialised_)
        return false;
    DeleteDevices();
    const bool withdrawn = input_.UnregisterInputEvent();
    initialised_ = !withdrawn;
    return withdrawn;
}

void GInputDeviceManager::SetActive(bool active)
{
    if (!initialised_)
        return;
    for (const auto& [name, device] : devices_)
        device->SetEnabled(active);
}

bool GInputDeviceManager::AddDevice(std::unique_ptr<GInputDevice> device)
{
    if (!device)
        return false;
    initialised_ = true;
    const std::string name = device->GetName();
    if (devices_.count(name))
        return false;
    // The bare pointer is taken before the move below empties device.
    input_.AddDevice(device.get());
    devices_.emplace(name, std::move(device));
    return true;
}
