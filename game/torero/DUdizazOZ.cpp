#include "game/torero/DUdizazOZ.h"

#include "framework/GInputLogic.h"
#include "game/torero/DAvezodStates.h"

namespace {
constexpr std::uint32_t kInputActionEvent = 0x20000;
}

DUdizazOZ::DUdizazOZ(DAvezodStates& states, DAvezodData* data) : states_(states), state_(states.currentIdle)
{
    record_.data = data;
    record_.controller = this;
}

DUdizazOZ::~DUdizazOZ() = default;

bool DUdizazOZ::ObserveInput()
{
    return Observe(kInputActionEvent);
}

bool DUdizazOZ::StopObservingInput()
{
    return StopObserving(kInputActionEvent);
}

void DUdizazOZ::OnBurladeroNotice(std::int32_t argument, std::int32_t value)
{
    record_.noticeArgument = static_cast<std::uint32_t>(argument);
    record_.noticeValue = static_cast<std::uint32_t>(value);
    if (state_ != nullptr) state_->OnBurladeroNotice(record_);
}

bool DUdizazOZ::ChangeState(DAvezodGenericState* state)
{
    if (state == nullptr) {
        return false;
    }
    if (state_ != nullptr) state_->OnExit(record_);
    state_ = state;
    return state->OnEnter(record_);
}

void DUdizazOZ::SendCogida()
{
    if (state_ != nullptr) state_->OnCogida(record_);
}

bool DUdizazOZ::ExitState()
{
    return state_ != nullptr ? state_->OnExit(record_) : true;
}

bool DUdizazOZ::UpdateCommon()
{
    return state_ != nullptr ? state_->Update(record_) : true;
}
