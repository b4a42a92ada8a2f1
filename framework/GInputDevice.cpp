/*
 * Prints a device's name with its enabled state.
 */
#include "framework/GInputDevice.h"

std::string GInputDevice::ToString() const
{
    return name_ + (IsEnabled() ? ":ENABLED" : ":DISABLED");
}
