#pragma once
// The system's clocks: a millisecond tick count in unsigned 32 bits that wraps
// after about 49.7 days, and a 10 MHz performance counter. Both come from
// CLOCK_MONOTONIC unless a source is injected (tests never sleep).
#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t TickCount();

// Ticks of the high-resolution counter and its rate (always 10,000,000).
uint64_t PerformanceCounter();
inline constexpr uint64_t kPerformanceFrequency = 10'000'000;
inline uint64_t PerformanceFrequency() { return kPerformanceFrequency; }

// Injection: a null source restores the monotonic clock. Set them before
// other threads read the clocks.
using TickSource = std::function<uint32_t()>;
TickSource SetTickSource(TickSource source);
using CounterSource = std::function<uint64_t()>;
CounterSource SetCounterSource(CounterSource source);

}  // namespace plat
