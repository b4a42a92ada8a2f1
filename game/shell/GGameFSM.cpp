/*
 * Each state keeps a fixed table of event and target pairs, and the machine moves by asking the
 * current state's record for the target of an event.
 */
#include "game/shell/GGameFSM.h"

#include <algorithm>

GFSMState::GFSMState(std::int32_t id, std::int32_t capacity)
    : id_(id),
      events_(static_cast<std::size_t>(std::max(capacity, 1)), 0),
      targets_(static_cast<std::size_t>(std::max(capacity, 1)), 0)
{
}

void GFSMState::AddTransition(std::int32_t event, std::int32_t target)
{
    if (target == 0) {
        return;
    }
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i] == 0) {
            events_[i] = event;
            targets_[i] = target;
            return;
        }
    }
}

std::int32_t GFSMState::NextState(std::int32_t event) const
{
    // Slots are scanned in the order they were filled: with (5, 2) before (5, 3), event 5 gives 2.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (targets_[i] == 0) {
            break;
        }
        if (events_[i] == event) {
            return targets_[i];
        }
    }
    return id_;
}

std::unique_ptr<GFSMState> GGameFSM::AddState(std::unique_ptr<GFSMState> state)
{
    if (!state) {
        return nullptr;
    }
    // Read before the move below, which leaves state null.
    const std::int32_t id = state->GetId();
    if (states_.count(id) != 0) {
        return state;
    }
    states_.emplace(id, std::move(state));
    return nullptr;
}

std::int32_t GGameFSM::ProcessEvent(std::int32_t event)
{
    if (current_ == 0) {
        return 0;
    }
    const auto found = states_.find(current_);
    // Once current_ is 0 it stays 0, since the check above returns first.
    current_ = found == states_.end() ? 0 : found->second->NextState(event);
    return current_;
}
