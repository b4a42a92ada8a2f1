#pragma once
// The base time on the system tick count (plat::TickCount).
#include "framework/GBaseTime.h"

class GW32BaseTime : public GBaseTime {
public:
    GBaseTime* CreateClock() override;
    uint32_t GetMilliseconds() override;
};
