#pragma once
// A periodic callback timer that calls a stored functor.
#include <cstdint>
#include <functional>

// The timer keeps its own copy; an empty functor makes Fire do nothing.
using GFunctor = std::function<void()>;

class GTimer {
public:
    GTimer() = default;
    virtual ~GTimer() = default;
    GTimer(const GTimer&) = delete;
    GTimer& operator=(const GTimer&) = delete;

    virtual void Fire() {}
    // A new timer of the same kind holding a copy of the functor, not
    // running; null when it cannot be made. The caller owns it.
    virtual GTimer* CreateTimer(const GFunctor& functor) = 0;
    // Starts a periodic system timer; its id, or 0 on failure.
    virtual uint32_t Start(uint32_t periodMs) = 0;
    virtual void Stop(uint32_t timerId) = 0;
};
