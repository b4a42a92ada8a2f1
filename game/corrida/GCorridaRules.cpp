/*
 * Holds the corrida's decisions as functions of their arguments, so nothing is remembered between
 * calls. One function loads the state machine with its transitions; those that pick the next step
 * answer with an event number, one less than the state wanted, because the table sends event n to
 * state n + 1. The trophy bars are worked out from a score and a row of thresholds.
 */
#include "game/corrida/GCorridaRules.h"

#include <algorithm>
#include <memory>

#include "game/records/GScoreTables.h"
#include "game/shell/GGameFSM.h"

namespace corrida {

void BuildStateTable(GGameFSM& machine)
{
    struct Row {
        std::int32_t state;
        std::int32_t events[7];  // 0 ends the list
    };
    static constexpr Row kTable[] = {
        {kStateStart, {1, 2}},
        {kStatePaseillo, {2, 9}},
        {kStateTercio1, {3, 9, 1, 5, 6, 7, 8}},
        {kStateTercio2, {1, 4, 9}},
        {kStateTercio3, {1, 9, 5, 6, 7, 8}},
        {kStateLap, {9, 4, 1, 2}},
        {kStateTrophies, {9, 4, 1, 2, 8}},
        {kStateMules, {9, 4, 1, 2}},
        {kStateShoulders, {9, 4, 1, 2}},
        {kStateEnd, {9, 1, 2}},
    };
    for (const Row& row : kTable) {
        // Unlisted events are zero-filled, so the position of the first 0 is the count: {2, 9}
        // gives 2. kStateTercio1 fills all seven places; find then returns the end and the count
        // is 7.
        const auto count = static_cast<std::int32_t>(
            std::find(std::begin(row.events), std::end(row.events), 0) - std::begin(row.events));
        auto state = std::make_unique<GFSMState>(row.state, count);
        for (std::int32_t i = 0; i < count; ++i) {
            state->AddTransition(row.events[i], row.events[i] + 1);
        }
        machine.AddState(std::move(state));
    }
}

std::int32_t ThirdTercioRoute(const CardResult& card)
{
    if (!card.present) {
        return kStateMules - 1;
    }
    if (card.ears != 0) {
        return kStateTrophies - 1;
    }
    return card.earnsLap ? kStateLap - 1 : kStateMules - 1;
}

std::int32_t CeremonyEndEvent(std::int32_t state, const CardResult& card)
{
    switch (state) {
    case kStatePaseillo:
        return kStateTercio1 - 1;
    case kStateTrophies:
        return card.present && card.ears > 1 ? kStateShoulders - 1 : kStateEnd - 1;
    case kStateLap:
    case kStateMules:
    case kStateShoulders:
        return kStateEnd - 1;
    default:
        return 0;
    }
}

bool MinimumWorkDone(int cheatLevel, std::uint32_t goodPicas, std::uint32_t banderillasPlaced, bool killed)
{
    // Level 4 forgives everything at once; levels 1 to 3 forgive nothing here, and all three
    // conditions must hold.
    return cheatLevel >= kFaultNoKill || (goodPicas >= 2 && banderillasPlaced >= 4 && killed);
}

namespace {

// total as a percentage of threshold, capped at 101 so that "past the
// threshold" stays visible. A zero threshold (a ring without trophies) is
// passed by any score.
int Share(std::int32_t total, std::uint32_t threshold)
{
    if (total <= 0) {
        return 0;
    }
    if (threshold == 0) {
        return 101;
    }
    // Widened before multiplying, as a total above 21474836 times 100 would overflow 32 bits.
    const std::int64_t percent = static_cast<std::int64_t>(total) * 100 / threshold;
    return static_cast<int>(std::min<std::int64_t>(percent, 101));
}

}  // namespace

TrophyBars ComputeTrophyBars(std::int32_t total, const GTrophyRow* thresholds)
{
    TrophyBars bars;
    if (thresholds == nullptr) {
        return bars;
    }
    bars.ear1 = Share(total, thresholds->threshold[2]);
    // Exactly 100 fills this bar without opening the next: with a threshold of 1000, a total of
    // 1009 gives 100 and 1010 gives 101.
    if (bars.ear1 > 100) {
        bars.ear1 = 100;
        bars.ear2 = Share(total, thresholds->threshold[3]);
        if (bars.ear2 > 100) {
            bars.ear2 = 100;
            bars.tail = std::min(Share(total, thresholds->threshold[4]), 100);
        }
    }
    return bars;
}

}  // namespace corrida
