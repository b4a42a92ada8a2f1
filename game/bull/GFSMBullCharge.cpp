// The shell around a charge: it picks the strategy on entry, runs it every
// frame and, when it is over, follows the code it left.
#include <algorithm>

#include "game/bull/GBullChargeImp.h"
#include "game/bull/GBullCharges.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GInterfaceTorero.h"
#include "game/shell/GJ4AnimController.h"
#include "platform/debug.h"

// The charge classes are registered before OnEnter asks the factory for one by name.
GFSMBullCharge::GFSMBullCharge(GBullContext& c) : GFSMBullGenericState(c, "Charge")
{
    RegisterBullCharges();
    kinds_.assign(std::begin(kBullChargeClassNames), std::end(kBullChargeClassNames));
}

GFSMBullCharge::~GFSMBullCharge() = default;

// Any earlier strategy is dropped first, so a null event or an unknown class name leaves none, and
// OnCharge then ends the charge by standing.
bool GFSMBullCharge::OnEnter(GJ4AnimController*, GEvent* e)
{
    std::fill(std::begin(touchdown_), std::end(touchdown_), 0);
    strategy_.reset();
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return true;
    }
    const int kind = SelectChargeKind(*event);
    // The kind is an index into kinds_, so the order of kBullChargeClassNames has to match the
    // values SelectChargeKind returns.
    strategy_ = GBullChargeFactory::Instance().Create(kinds_[static_cast<std::size_t>(kind)]);
    if (strategy_ == nullptr) {
        plat::DebugPrintf("GFSMBullCharge: no charge strategy \"%s\"\n", kinds_[static_cast<std::size_t>(kind)].c_str());
        return false;
    }
    // The strategy works on its own copies of the clip numbers, which must be in place before
    // Begin runs.
    strategy_->currentClip = context_.currentClip;
    strategy_->clipAtEntry = context_.currentClip;
    strategy_->previousClip = context_.previousClip;
    strategy_->Begin(*event, *this);
    return true;
}

void GFSMBullCharge::OnCharge(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return;
    }
    bool over = true;
    if (strategy_ != nullptr) {
        over = strategy_->Run(*event, *this);
        // Copied back every frame, so that the dust, the stand case below and the next state see
        // the clip the strategy is really playing.
        context_.currentClip = strategy_->currentClip;
        context_.previousClip = strategy_->previousClip;
    } else {
        event->SetCode(BULL_STAND);  // no strategy to run: the charge is over at once
    }
    if (event->footprints != nullptr && event->footprints[0].sceneShadowFlag != 0) {
        UpdateDust(event->footprints, touchdown_, context_.currentClip);
    }
    if (!over) {
        return;
    }
    // OnExit gets no event and reads this pointer, so it is set before any state switch.
    context_.event = event;
    // Done before the code is read, so that a code set by this call is the one followed.
    TakeFixedMoveRequest(*event);
    switch (event->GetCode()) {
    case BULL_STAND: {
        if (event->animController != nullptr) {
            // Only standing switches the charge's clip off here; the other codes leave it to the
            // state that follows.
            event->animController->SetClipActive(Row(context_.currentClip).name.c_str(), false, false, false);
        }
        OnStand(e);
        break;
    }
    case BULL_MOVE: OnMove(e); break;
    case BULL_FIXED_MOVE: OnFixedMove(e); break;
    case BULL_ATTACK: OnAttack(e); break;
    case BULL_DYING: OnDie(e); break;
    // Any other code switches no state, so the strategy is kept and Run is called again on the
    // next charge event.
    default: break;
    }
}

void GFSMBullCharge::OnMove(const GEvent& e)
{
    SwitchTo(e, context_.moving.get());
}

void GFSMBullCharge::OnFixedMove(const GEvent& e)
{
    SwitchTo(e, context_.fixedMove.get());
}

void GFSMBullCharge::OnStand(const GEvent& e)
{
    SwitchTo(e, context_.standing.get());
}

void GFSMBullCharge::OnAttack(const GEvent& e)
{
    SwitchTo(e, context_.attack.get());
}

void GFSMBullCharge::OnDie(const GEvent& e)
{
    SwitchTo(e, context_.dying.get());
}

// Drops the strategy and undoes what the attack and charge left set: dust, the torero's attacking
// flag and the touchdown flags.
void GFSMBullCharge::OnExit()
{
    if (strategy_ != nullptr) {
        strategy_->steps.clear();
        strategy_.reset();
    }
    if (GBullEvent* event = context_.event) {
        StopDust(*event);
        // Raising the flag from 0 to 1 sends the exit message once; later exits send nothing while
        // it stays set.
        if (event->stats != nullptr && event->stats->out == 0) {
            event->stats->out = 1;
            SendFight(*event, BULL_FIGHT_EXIT);
        }
        if (event->torero != nullptr) {
            event->torero->SetBullAttacking(false);
        }
    }
    std::fill(std::begin(touchdown_), std::end(touchdown_), 0);
}
