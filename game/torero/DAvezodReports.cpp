#include "game/torero/DAvezodReports.h"

#include <algorithm>

#include "framework/GInputLogic.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/torero/DAvezodStateKit.h"

namespace DAvezodReports {

void BanderillasPlaced(DAvezodData& data, const GEvent& bullEvent)
{
    const auto* bull = dynamic_cast<const GBullBullFightEvent*>(&bullEvent);
    const std::int32_t sticks = bull != nullptr ? bull->parameter : 0;
    data.banderillasTotal += sticks;
    if (data.source == nullptr) return;
    DAvezodBullFightEvent event(data.source, TORERO_PASE_SCORED);
    event.pase = DAvezodActions::BanderillasPaseId(data.banderillasHeight);
    event.distance = DAvezodKit::BullDistance(data);
    event.banderillas = sticks;
    SendEvent(event);
}

void SwordIn(DAvezodData& data)
{
    DAvezodKit::Send(data, TORERO_PASE_SCORED, DAvezodActions::kKillPaseId, DAvezodKit::BullDistance(data));
}

void RunProgress(DAvezodData& data, const GEvent& actionEvent)
{
    if (data.source == nullptr) return;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(&actionEvent);
    std::uint32_t held = 0;
    if (input != nullptr) {
        for (const auto& [name, button] : input->GetData().Buttons()) held = std::max(held, button->heldPolls);
    }
    DAvezodBullFightEvent event(data.source, TORERO_PROGRESS);
    // A gauge of no length is full at once.
    event.progress = data.runGaugeLength > 0
                         ? std::min(100.0f, static_cast<float>(held) * 100.0f / static_cast<float>(data.runGaugeLength))
                         : 100.0f;
    SendEvent(event);
}

}  // namespace DAvezodReports
