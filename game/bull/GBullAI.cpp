/*
 * Starts the bull's machine in its initial state and forwards observed codes to the current state
 * by event id. Construction enters that state first, then publishes the controller in the shared
 * context and rebuilds the clip table; destruction leaves the current state and withdraws both.
 */
#include "game/bull/GBullAI.h"

#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GFSMBullStates.h"

GBullAI::GBullAI(GJ4AnimController* animController, GBullContext& context)
    : controller(animController), context_(context)
{
    current = context.initial.get();
    current->OnEnter(controller, context.event);
    context.ai = this;
    context.currentClip = 0;
    context.previousClip = 0;
    BuildBullClipTable(context.clipTable);
}

GBullAI::~GBullAI()
{
    if (current != nullptr) {
        current->OnExit();
    }
    // Another controller may have entered itself in the context since; its pointer must survive
    // this one's end.
    if (context_.ai == this) {
        context_.ai = nullptr;
    }
    context_.clipTable.clear();
}

void GBullAI::SubscribeEvents()
{
    for (std::uint32_t code : {0x8000001u, 0x8000005u, 0x8000006u, 0x8000008u, 0x8000002u, 0x8000003u, 0x8000004u,
                               0x8000007u, 0x8000009u, 0x800000Au}) {
        Observe(code);
    }
}

void GBullAI::Notify(const GEvent& event)
{
    const GBullEvent* bull = dynamic_cast<const GBullEvent*>(&event);
    // An event that is no GBullEvent, or that carries no context, passes this filter and is
    // dispatched by its id alone.
    if (bull != nullptr && bull->context != nullptr && bull->context != &context_) {
        return;
    }
    if (current == nullptr) {
        return;
    }
    switch (event.GetId()) {
    case 0x8000001: current->OnStand(event); break;
    case 0x8000002: current->OnMove(event); break;
    case 0x8000003: current->OnFixedMove(event); break;
    case 0x8000004: current->OnThreaten(event); break;
    case 0x8000005: current->OnAttack(event); break;
    case 0x8000006: current->OnCharge(event); break;
    case 0x8000007: current->OnAbort(event); break;
    case 0x8000008: current->OnAttackCancel(event); break;
    case 0x8000009: current->OnDie(event); break;
    case 0x800000A: current->OnDying(event); break;
    default: break;
    }
}
