#include "framework/win32/GW32InputDeviceManager.h"

GW32InputDeviceManager::~GW32InputDeviceManager()
{
    ReleaseDevices();
}

bool GW32InputDeviceManager::Init(GWindow*)
{
    if (initialised_)
        return true;
    initialised_ = InputSource().RegisterEvent(kEventInput);
    return initialised_;
}
