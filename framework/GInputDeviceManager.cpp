#include "framework/GInputDeviceManager.h"

bool GInputDeviceManager::ReleaseDevices()
{
    if (!initialised_)
        return false;
    const bool withdrawn = inputSource_.UnregisterEvent(kEventInput);
    initialised_ = !withdrawn;
    return withdrawn;
}
