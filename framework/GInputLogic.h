#pragma once
// The input logic: listens to the input event and sends one action event
// per fired action. This holds its clock and its event registrations; the
// rules and sequences come with the input layer.
#include "framework/GBaseTime.h"
#include "framework/GEvent.h"
#include "framework/GObserver.h"
#include "framework/GSubject.h"

class GInputLogic : public GSubject, public GObserver {
public:
    GInputLogic() = default;
    ~GInputLogic() override;

    // Takes the clock (the logic owns it from then on) and resets it.
    void SetClock(GBaseTime* clock);
    GBaseTime* GetClock() const { return clock_; }

    bool ListenToInput() { return Observe(kEventInput); }
    bool StopListeningToInput() { return StopObserving(kEventInput); }
    bool RegisterActionEvent() { return RegisterEvent(kEventInputAction); }
    bool UnregisterActionEvent() { return UnregisterEvent(kEventInputAction); }

    void Notify(const GEvent&) override {}

private:
    GBaseTime* clock_ = nullptr;
};
