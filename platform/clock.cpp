/*
 * A read asks an injected source first and falls back to CLOCK_MONOTONIC when none is set. The two
 * sources sit in function-local statics without a lock, so a swap must not overlap a read.
 */
#include "platform/clock.h"

#include <ctime>

namespace plat {
namespace {

TickSource& Ticks()
{
    static TickSource source;
    return source;
}

CounterSource& Counter()
{
    static CounterSource source;
    return source;
}

uint64_t MonotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

uint32_t TickCount()
{
    if (Ticks())
        return Ticks()();
    // The cast keeps the low 32 bits: 4,294,967,296 ms reads as 0.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1'000'000u);
}

uint64_t PerformanceCounter()
{
    if (Counter())
        return Counter()();
    return MonotonicNanoseconds() / 100u;
}

TickSource SetTickSource(TickSource source)
{
    TickSource previous = std::move(Ticks());
    Ticks() = std::move(source);
    return previous;
}

CounterSource SetCounterSource(CounterSource source)
{
    CounterSource previous = std::move(Counter());
    Counter() = std::move(source);
    return previous;
}

}  // namespace plat
