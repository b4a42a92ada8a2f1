// Where the move and idle states hand over to the states of play: pases,
// the banderillas run, the kill, the shelters and the knees.
#include <algorithm>

#include "framework/GInputLogic.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

namespace {
// Setup can refuse the pase, and then the torero stays in the state he is in.
void StartCapotePase(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodStates& states = *record.data->states;
    if (states.paseCapote.Setup(*record.data, record.side, record.pase)) ChangeTo(record, &states.paseCapote);
}

// A muleta pase only on the side of the hand that holds it.
void StartMuletaPase(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    // Side 1 is accepted only with the changed cloth and side 0 only without it; any other request
    // is dropped silently.
    if (record.side != (DAvezodActions::IsClothChanged(data) ? 1u : 0u)) return;
    data.paseInProgress = 1;
    ChangeTo(record, &data.states->paseMuleta);
}

// The polls the matched input was held for.
std::int32_t HoldCount(const GEvent* event)
{
    const auto* input = dynamic_cast<const GInputLogicEvent*>(event);
    // A missing event or one of another kind counts as not held.
    if (input == nullptr) return 0;
    std::uint32_t held = 0;
    for (const auto& [name, button] : input->GetData().Buttons()) held = std::max(held, button->heldPolls);
    // The unsigned count is capped at the largest signed value, so the cast cannot turn it
    // negative.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(held, 0x7FFFFFFF));
}

void StartBanderillasRun(DAvezodStateRecord& record, DAvezodGenericState* from)
{
    if (!Ready(record)) return;
    DAvezodStates& states = *record.data->states;
    // The run is told which state it came from and how long the input was held, both before it is
    // entered.
    states.paseBanderillas.Setup(*record.data, from, HoldCount(record.event));
    ChangeTo(record, &states.paseBanderillas);
}

void Shelter(DAvezodStateRecord& record)
{
    // Zero means no shelter is on offer, and the jump then does nothing.
    if (record.data != nullptr && record.data->shelterResult != 0) DAvezodShelter::GoToShelter(record);
}

void Kill(DAvezodStateRecord& record)
{
    if (Ready(record)) ChangeTo(record, &record.data->states->muerte);
}
}  // namespace

void DAvezodStateMove::OnJump(DAvezodStateRecord& record)
{
    Shelter(record);
}

void DAvezodStateNoMove::OnJump(DAvezodStateRecord& record)
{
    Shelter(record);
}

void DAvezodStateNoMove::OnIdle(DAvezodStateRecord& record)
{
    // A set idle flag asks for the quick entry, which places him without a walk.
    DAvezodShelter::EnterBurladero(record, record.idleFlag != 0);
}

void DAvezodStateMove1::OnPase(DAvezodStateRecord& record)
{
    // The flag gates only a pase from the move; the idle state starts one without it.
    if (flag_) StartCapotePase(record);
}

void DAvezodStateNoMove1::OnPase(DAvezodStateRecord& record)
{
    StartCapotePase(record);
}

void DAvezodStateNoMove1::OnJump(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    // A shelter on offer goes before the knees, even if the walk to it cannot start.
    if (record.data->shelterResult != 0) {
        DAvezodShelter::GoToShelter(record);
        return;
    }
    const auto* capote = dynamic_cast<const GTrapo*>(record.data->tool);
    // A tool that is not a GTrapo counts as unchanged, so he may still kneel.
    if (capote == nullptr || !capote->IsChanged()) ChangeTo(record, &record.data->states->knees);
}

void DAvezodStateMove2::OnPaseEnd(DAvezodStateRecord& record)
{
    StartBanderillasRun(record, this);
}

void DAvezodStateNoMove2::OnPaseEnd(DAvezodStateRecord& record)
{
    StartBanderillasRun(record, this);
}

void DAvezodStateMove3::OnPase(DAvezodStateRecord& record)
{
    StartMuletaPase(record);
}

void DAvezodStateMove3::OnMatar(DAvezodStateRecord& record)
{
    // Only a usable record is required here; distance and position are not tested.
    Kill(record);
}

void DAvezodStateNoMove3::OnPase(DAvezodStateRecord& record)
{
    StartMuletaPase(record);
}

void DAvezodStateNoMove3::OnMatar(DAvezodStateRecord& record)
{
    Kill(record);
}
