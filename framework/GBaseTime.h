#pragma once
// A millisecond clock read once per frame: each GetElapsed returns the
// milliseconds since this clock's previous reading. Components that need a
// pace of their own get their own clock from CreateClock.
#include <cstdint>

class GBaseTime {
public:
    GBaseTime() = default;
    virtual ~GBaseTime() = default;
    GBaseTime(const GBaseTime&) = delete;
    GBaseTime& operator=(const GBaseTime&) = delete;

    // A new clock of the same kind; the caller owns it.
    virtual GBaseTime* CreateClock() = 0;
    // The source tick count: unsigned 32-bit milliseconds that wrap.
    virtual uint32_t GetMilliseconds() = 0;

    // The next reading returns 0.
    void Reset() { lastReading_ = 0; }
    // 0 on the first reading; unsigned, so right across the wrap.
    uint32_t GetElapsed();

    uint32_t GetCurrentReading() const { return currentReading_; }
    uint32_t GetLastDelta() const { return lastDelta_; }

private:
    uint32_t lastReading_ = 0;  // 0 = none yet
    uint32_t currentReading_ = 0;
    uint32_t lastDelta_ = 0;
};
