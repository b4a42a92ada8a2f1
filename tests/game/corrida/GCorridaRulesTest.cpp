#include <gtest/gtest.h>

#include <vector>

#include "game/corrida/GCorridaRules.h"
#include "game/records/GScoreTables.h"
#include "game/shell/GGameFSM.h"

namespace {

using namespace corrida;

// Runs the machine through the events and returns the states it visits.
std::vector<std::int32_t> Trace(const std::vector<std::int32_t>& events)
{
    GGameFSM machine(kStateStart);
    BuildStateTable(machine);
    std::vector<std::int32_t> states{machine.GetState()};
    for (std::int32_t event : events) {
        states.push_back(machine.ProcessEvent(event));
    }
    return states;
}

// A whole corrida for each card: the route after the third tercio, then
// the ceremonies until the end.
TEST(CorridaRules, EachCardTakesItsRouteToTheEnd)
{
    struct Case {
        const char* name;
        CardResult card;
        std::vector<std::int32_t> states;
    };
    const Case cases[] = {
        {"no card", {false, 0, false}, {1, 2, 3, 4, 5, 8, 10}},
        {"lap only", {true, 0, true}, {1, 2, 3, 4, 5, 6, 10}},
        {"nothing", {true, 0, false}, {1, 2, 3, 4, 5, 8, 10}},
        {"one ear", {true, 1, true}, {1, 2, 3, 4, 5, 7, 10}},
        {"two ears", {true, 2, true}, {1, 2, 3, 4, 5, 7, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GGameFSM machine(kStateStart);
        BuildStateTable(machine);
        std::vector<std::int32_t> states{machine.GetState()};
        // Start, the paseillo's end, the first and second tercios' ends.
        for (std::int32_t event : {1, CeremonyEndEvent(kStatePaseillo, c.card), 3, 4, ThirdTercioRoute(c.card)}) {
            states.push_back(machine.ProcessEvent(event));
        }
        for (int guard = 0; machine.GetState() != kStateEnd && guard < 5; ++guard) {
            states.push_back(machine.ProcessEvent(CeremonyEndEvent(machine.GetState(), c.card)));
        }
        EXPECT_EQ(states, c.states);
    }
}

TEST(CorridaRules, DebugEventsMoveOnlyWhereTheTableAllows)
{
    // The paseillo from the first tercio, and the end from any ceremony.
    EXPECT_EQ(Trace({1, 2, 1}), (std::vector<std::int32_t>{1, 2, 3, 2}));
    EXPECT_EQ(Trace({1, 2, 7, 9}), (std::vector<std::int32_t>{1, 2, 3, 8, 10}));
    // The second tercio ignores the ceremony jumps.
    EXPECT_EQ(Trace({1, 2, 3, 5, 8}), (std::vector<std::int32_t>{1, 2, 3, 4, 4, 4}));
    // The end only restarts through the paseillo's events.
    EXPECT_EQ(Trace({1, 9, 3, 2}), (std::vector<std::int32_t>{1, 2, 10, 10, 3}));
    EXPECT_EQ(CeremonyEndEvent(kStateTercio2, {}), 0);
}

// Each fault aborts below its cheat level and is forgiven from it on.
TEST(CorridaRules, CheatLevelsForgiveTheFaultsInTurn)
{
    const Fault faults[] = {kFaultNoLife, kFaultFewPicas, kFaultFewBanderillas, kFaultNoKill};
    const bool expected[4][5] = {
        // level: 0     1      2      3      4
        {true, false, false, false, false},  // life 0
        {true, true, false, false, false},   // fewer than 2 good picas
        {true, true, true, false, false},    // fewer than 4 banderillas
        {true, true, true, true, false},     // no kill
    };
    for (int f = 0; f < 4; ++f) {
        for (int level = 0; level <= 4; ++level) {
            EXPECT_EQ(Aborts(faults[f], level), expected[f][level]) << "fault " << f << " level " << level;
        }
    }

    EXPECT_TRUE(MinimumWorkDone(0, 2, 4, true));
    EXPECT_FALSE(MinimumWorkDone(0, 1, 4, true));
    EXPECT_FALSE(MinimumWorkDone(3, 2, 3, true));
    EXPECT_FALSE(MinimumWorkDone(3, 2, 4, false));
    EXPECT_TRUE(MinimumWorkDone(4, 0, 0, false));
}

TEST(CorridaRules, TrophyBarsFillInTurnAtTheThresholds)
{
    const GTrophyRow row{1, {10, 50, 100, 200, 400}};
    struct Case {
        std::int32_t total;
        TrophyBars bars;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},        {-30, {0, 0, 0}},      {50, {50, 0, 0}},     {100, {100, 0, 0}},
        {101, {100, 50, 0}},   {200, {100, 100, 0}},  {201, {100, 100, 0}}, {202, {100, 100, 50}}, {400, {100, 100, 100}},
        {5000, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        const TrophyBars bars = ComputeTrophyBars(c.total, &row);
        EXPECT_EQ(bars.ear1, c.bars.ear1) << c.total;
        EXPECT_EQ(bars.ear2, c.bars.ear2) << c.total;
        EXPECT_EQ(bars.tail, c.bars.tail) << c.total;
    }
    const GTrophyRow empty{0, {0, 0, 0, 0, 0}};
    const TrophyBars full = ComputeTrophyBars(1, &empty);
    EXPECT_EQ(full.tail, 100);
    EXPECT_EQ(ComputeTrophyBars(1, nullptr).ear1, 0);
}

}  // namespace
