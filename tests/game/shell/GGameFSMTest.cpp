// The table state machine: first match wins, the scan stops at the first
// empty slot, full records and duplicate ids are ignored, a missing record
// halts the machine for good.
#include <gtest/gtest.h>

#include <memory>

#include "game/shell/GGameFSM.h"

namespace {

std::unique_ptr<GFSMState> State(int id, int capacity, std::initializer_list<std::pair<int, int>> pairs)
{
    auto state = std::make_unique<GFSMState>(id, capacity);
    for (auto [event, target] : pairs) {
        state->AddTransition(event, target);
    }
    return state;
}

TEST(GFSMState, NextStateScansFilledSlotsInOrder)
{
    const struct {
        const char* what;
        int capacity;
        std::initializer_list<std::pair<int, int>> pairs;
        int event, expected;
    } cases[] = {
        {"first match wins", 2, {{1, 2}, {1, 3}}, 1, 2},
        {"second pair", 4, {{1, 2}, {5, 3}}, 5, 3},
        {"no match: own id, scan ends at the empty slot", 4, {{1, 2}, {5, 3}}, 9, 7},
        {"capacity 0 holds one pair", 0, {{1, 2}, {3, 4}}, 1, 2},
        {"capacity 0 refuses the second", 0, {{1, 2}, {3, 4}}, 3, 7},
        {"a full record ignores the fifth pair", 4, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 6}}, 6, 7},
        {"a target of 0 is never stored", 2, {{1, 0}, {1, 9}}, 1, 9},
        {"a negative capacity holds one pair", -3, {{1, 2}}, 1, 2},
    };
    for (const auto& c : cases) {
        const auto state = State(7, c.capacity, c.pairs);
        EXPECT_EQ(state->NextState(c.event), c.expected) << c.what;
        EXPECT_EQ(state->GetId(), 7) << c.what;
    }
}

TEST(GGameFSM, MovesByEventsAndHaltsOnAStateWithoutRecord)
{
    GGameFSM fsm(1);
    EXPECT_EQ(fsm.AddState(State(1, 2, {{10, 2}, {11, 3}})), nullptr);
    EXPECT_EQ(fsm.AddState(State(2, 1, {{10, 1}})), nullptr);
    // A second record under id 1 is handed back; the first stays in force.
    const auto refused = fsm.AddState(State(1, 1, {{10, 4}}));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->NextState(10), 4);
    EXPECT_EQ(fsm.AddState(nullptr), nullptr);

    const struct {
        int event, state;
    } steps[] = {
        {99, 1},  // unhandled: the state stays (and its entry runs again)
        {10, 2},
        {10, 1},
        {11, 3},  // 3 has no record: it is entered
        {10, 0},  // any later event halts the machine
        {10, 0},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(fsm.ProcessEvent(s.event), s.state) << s.event;
        EXPECT_EQ(fsm.GetState(), s.state);
    }
}

TEST(GGameFSM, AMachineStartedAtZeroNeverMoves)
{
    GGameFSM fsm(0);
    fsm.AddState(State(0, 1, {{1, 2}}));
    EXPECT_EQ(fsm.ProcessEvent(1), 0);
    EXPECT_EQ(fsm.GetState(), 0);
}

}  // namespace
