#pragma once
// A calendar time: year, month (1 to 12), day, hour, minute, second,
// millisecond, and one field that stays 0.
#include <cstdint>

class GDateTime {
public:
    virtual ~GDateTime() = default;
    // The base clears every field; implementations read the system clock.
    virtual void Refresh() { year = month = day = hour = minute = second = millisecond = reserved = 0; }

    uint32_t year = 0;
    uint32_t month = 0;
    uint32_t day = 0;
    uint32_t hour = 0;
    uint32_t minute = 0;
    uint32_t second = 0;
    uint32_t millisecond = 0;
    uint32_t reserved = 0;
};
