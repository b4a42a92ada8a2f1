/*
 * Turns the source tick count into the time between readings: readings of 1000 and then 1016 make
 * GetElapsed return 0 and then 16.
 */
#include "framework/GBaseTime.h"

uint32_t GBaseTime::GetElapsed()
{
    const uint32_t now = GetMilliseconds();
    currentReading_ = now;
    if (lastReading_ == 0)
        lastReading_ = now;
    lastDelta_ = now - lastReading_;
    lastReading_ = now;
    return lastDelta_;
}
