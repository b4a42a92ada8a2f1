#include "framework/win32/GW32FunctorTimer.h"

#include <map>
#include <new>
#include <vector>

namespace {

// System timer id -> the timer it fires; shared by every functor timer.
std::map<uintptr_t, GTimer*>& TimerTable()
{
    static auto* table = new std::map<uintptr_t, GTimer*>();
    return *table;
}

// The id the system ignores for thread timers.
constexpr uintptr_t kRequestedTimerId = 10;

}  // namespace

GW32FunctorTimer::~GW32FunctorTimer()
{
    // Started twice without a stop, a timer holds more than its running id:
    // every id that would fire this object goes.
    std::vector<uintptr_t> ids;
    for (const auto& [id, timer] : TimerTable()) {
        if (timer == this)
            ids.push_back(id);
    }
    for (uintptr_t id : ids)
        Stop(static_cast<uint32_t>(id));
}

void GW32FunctorTimer::Fire()
{
    if (functor_)
        functor_();
}

GTimer* GW32FunctorTimer::CreateTimer(const GFunctor& functor)
{
    return new (std::nothrow) GW32FunctorTimer(functor);
}

uint32_t GW32FunctorTimer::Start(uint32_t periodMs)
{
    const uintptr_t id = plat::SetTimer(plat::WindowId::None, kRequestedTimerId, periodMs, &FunctorTimerProc);
    if (id != 0) {
        TimerTable()[id] = this;
        runningId_ = static_cast<uint32_t>(id);
    }
    return static_cast<uint32_t>(id);
}

void GW32FunctorTimer::Stop(uint32_t timerId)
{
    plat::KillTimer(plat::WindowId::None, timerId);
    TimerTable().erase(timerId);
    if (timerId == runningId_)
        runningId_ = 0;
}

void GW32FunctorTimer::FunctorTimerProc(plat::WindowId, uint32_t, uintptr_t timerId, uint32_t)
{
    auto it = TimerTable().find(timerId);
    if (it == TimerTable().end()) {
        plat::KillTimer(plat::WindowId::None, timerId);
        return;
    }
    it->second->Fire();
}
