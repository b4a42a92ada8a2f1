#pragma once
// A functor timer on the system's thread timers: each period the message
// loop dispatches the timer message, and FunctorTimerProc fires the timer
// the id belongs to. Main thread only.
#include "framework/GTimer.h"
#include "platform/msgqueue.h"

class GW32FunctorTimer : public GTimer {
public:
    explicit GW32FunctorTimer(GFunctor functor = {}) : functor_(std::move(functor)) {}
    // Stops every system timer this timer started, so none fires later.
    ~GW32FunctorTimer() override;

    void Fire() override;
    GTimer* CreateTimer(const GFunctor& functor) override;
    uint32_t Start(uint32_t periodMs) override;
    void Stop(uint32_t timerId) override;

    uint32_t GetRunningId() const { return runningId_; }

    // The callback of every functor timer's system timer.
    static void FunctorTimerProc(plat::WindowId window, uint32_t message, uintptr_t timerId, uint32_t time);

private:
    uint32_t runningId_ = 0;
    GFunctor functor_;
};
