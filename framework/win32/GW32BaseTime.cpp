/*
 * Takes milliseconds from the platform tick count; CreateClock returns null when allocation fails.
 */
#include "framework/win32/GW32BaseTime.h"

#include <new>

#include "platform/clock.h"

GBaseTime* GW32BaseTime::CreateClock()
{
    return new (std::nothrow) GW32BaseTime();
}

uint32_t GW32BaseTime::GetMilliseconds()
{
    return plat::TickCount();
}
