/*
 * Measures elapsed time with a shared table of performance-counter readings, one per slot. A
 * caller takes a slot with StartTimer, reads it with LapTimer and gives it back with ReleaseTimer.
 * The public functions lock the table's mutex, while the helpers Holds and DropIfUnused rely on
 * the caller having locked it.
 */
#include "engine/render/j4FrameTimer.h"

#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"

namespace {

// Marks a free slot; 0 would not serve, as it could be a counter reading.
constexpr uint64_t kFree = UINT64_MAX;

struct TimerTable {
    std::mutex mutex;
    bool exists = false;
    int32_t users = 0;
    int32_t held = 0;
    std::vector<uint64_t> slots;  // a counter reading, or kFree
    double secondsPerTick = 0.0;
};

TimerTable& Table()
{
    // Allocated once and never deleted, so a timer released during program exit still finds a live
    // mutex.
    static auto* table = new TimerTable();
    return *table;
}

bool Holds(const TimerTable& t, int32_t index)
{
    return t.exists && index >= 0 && index < static_cast<int32_t>(t.slots.size()) &&
           t.slots[static_cast<size_t>(index)] != kFree;
}

void DropIfUnused(TimerTable& t)
{
    // Both counts must be zero: if the last user leaves while one slot is held, the table stays
    // until ReleaseTimer frees that slot.
    if (t.exists && t.users == 0 && t.held == 0) {
        t.exists = false;
        t.slots.clear();
    }
}

}  // namespace

void InitTimerSlots(int32_t n)
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (!t.exists) {
        // A refused call creates no table and counts no user.
        if (n < 1) {
            plat::DebugPrintf("InitTimerSlots: %d slots refused\n", static_cast<int>(n));
            return;
        }
        t.slots.assign(static_cast<size_t>(n), kFree);
        t.secondsPerTick = 1.0 / static_cast<double>(plat::PerformanceFrequency());
        t.held = 0;
        t.exists = true;
    }
    ++t.users;
}

int32_t StartTimer()
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (!t.exists) {
        return -1;
    }
    for (size_t i = 0; i < t.slots.size(); ++i) {
        if (t.slots[i] == kFree) {
            t.slots[i] = plat::PerformanceCounter();
            ++t.held;
            return static_cast<int32_t>(i);
        }
    }
    plat::DebugOutput("StartTimer: every frame timer is in use\n");
    return -1;
}

void ReleaseTimer(int32_t index)
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (!Holds(t, index)) {
        return;
    }
    t.slots[static_cast<size_t>(index)] = kFree;
    --t.held;
    DropIfUnused(t);
}

double LapTimer(int32_t index)
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (!Holds(t, index)) {
        return 0.0;
    }
    const uint64_t now = plat::PerformanceCounter();
    uint64_t& slot = t.slots[static_cast<size_t>(index)];
    // The difference is taken as signed, so a counter that stepped back gives a small negative
    // time and not a huge one. At 10,000,000 ticks a second, 166,667 ticks give about 0.0167
    // seconds.
    const double seconds = static_cast<double>(static_cast<int64_t>(now - slot)) * t.secondsPerTick;
    // Stores the same reading that ended this lap, so no time is lost between laps.
    slot = now;
    return seconds;
}

void RestartTimer(int32_t index)
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (Holds(t, index)) {
        t.slots[static_cast<size_t>(index)] = plat::PerformanceCounter();
    }
}

void FreeTimerSlots()
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    // Keeps the count from going below zero, where DropIfUnused would never match it.
    if (t.users > 0) {
        --t.users;
    }
    DropIfUnused(t);
}

int32_t TimerSlotCount()
{
    TimerTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.exists ? static_cast<int32_t>(t.slots.size()) : 0;
}
