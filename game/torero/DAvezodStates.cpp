/*
 * Constructs the set of states and sends a caught torero into its shared cogida state.
 */
#include "game/torero/DAvezodStates.h"

#include "game/torero/DUdizazOZ.h"

DAvezodStates::DAvezodStates() = default;
DAvezodStates::~DAvezodStates() = default;

void DAvezodCatchableState::OnCogida(DAvezodStateRecord& record)
{
    if (record.controller != nullptr) record.controller->ChangeState(&states_.cogida);
}
