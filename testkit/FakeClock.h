#pragma once
// Drives plat::TickCount and plat::PerformanceCounter while it lives; tests
// move time with Set or Advance instead of sleeping.
#include <cstdint>

#include "platform/clock.h"

namespace testkit {

class FakeClock {
public:
    explicit FakeClock(uint32_t startMs = 1000) : ms_(startMs)
    {
        previousTicks_ = plat::SetTickSource([this] { return ms_; });
        previousCounter_ = plat::SetCounterSource([this] { return counter_; });
    }
    ~FakeClock()
    {
        plat::SetTickSource(std::move(previousTicks_));
        plat::SetCounterSource(std::move(previousCounter_));
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(uint32_t ms) { ms_ = ms; }
    // Wraps like the real tick count; the counter moves at 10 MHz with it.
    void Advance(uint32_t ms)
    {
        ms_ += ms;
        counter_ += uint64_t{ms} * 10'000;
    }
    uint32_t Now() const { return ms_; }

private:
    uint32_t ms_;
    uint64_t counter_ = 0;
    plat::TickSource previousTicks_;
    plat::CounterSource previousCounter_;
};

}  // namespace testkit
