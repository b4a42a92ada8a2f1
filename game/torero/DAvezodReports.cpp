/*
 * Turns the longest button hold of the matched input into a percentage of the gauge length and
 * sends it as one event through the torero's subject.
 */
#include "game/torero/DAvezodReports.h"

#include <algorithm>

#include "framework/GInputLogic.h"
#include "framework/GSubject.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/torero/DAvezodData.h"

namespace DAvezodReports {

void RunProgress(DAvezodData& data, const GEvent& actionEvent)
{
    if (data.source == nullptr) return;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(&actionEvent);
    // Stays 0 for an event that carries no input, and the progress is sent all the same.
    std::uint32_t held = 0;
    if (input != nullptr) {
        for (const auto& [name, button] : input->GetData().Buttons()) held = std::max(held, button->heldPolls);
    }
    // With a gauge length of 50, 20 held polls give 40 percent and 80 are cut to 100.
    DAvezodBullFightEvent event(data.source, TORERO_PROGRESS);
    // A gauge of no length is full at once.
    event.progress = data.runGaugeLength > 0
                         ? std::min(100.0f, static_cast<float>(held) * 100.0f / static_cast<float>(data.runGaugeLength))
                         : 100.0f;
    SendEvent(event);
}

}  // namespace DAvezodReports
