#pragma once
// GBullAI: the bull's controller. It observes the bull codes and hands each
// to one handler of the current state of the bull's machine; it starts the
// machine in Initial and rebuilds the bull's clip table when it is made.
#include <cstdint>

#include "framework/GObserver.h"

class GBullContext;
class GFSMBullGenericState;
class GJ4AnimController;

class GBullAI : public GObserver {
public:
    GBullAI(GJ4AnimController* controller, GBullContext& context);
    ~GBullAI() override;

    // Observes the ten bull codes 0x8000001 to 0x800000A.
    void SubscribeEvents();
    // Codes of another bull's blackboard are not this controller's.
    void Notify(const GEvent& event) override;

    GFSMBullGenericState* current = nullptr;
    GJ4AnimController* controller = nullptr;

private:
    GBullContext& context_;
};
