#include "engine/render/j4FrameTimer.h"

#include <gtest/gtest.h>

#include "testkit/FakeClock.h"

namespace {

// Every test leaves the program-wide table gone, as it found it.
class FrameTimers : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(TimerSlotCount(), 0) << "a test left the timer table alive"; }
    testkit::FakeClock clock;  // the counter runs at 10 MHz with Advance
};

TEST_F(FrameTimers, SlotsAreHandedOutLowestFirstAndRefusedWhenFull)
{
    InitTimerSlots(8);
    InitTimerSlots(100);  // a later call keeps the table
    EXPECT_EQ(TimerSlotCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(StartTimer(), i);
    EXPECT_EQ(StartTimer(), -1);
    ReleaseTimer(3);
    EXPECT_EQ(StartTimer(), 3);

    for (int32_t i = 0; i < 8; ++i)
        ReleaseTimer(i);
    FreeTimerSlots();
    FreeTimerSlots();
}

TEST_F(FrameTimers, ALapIsTheTimeSinceThePreviousLapInSeconds)
{
    InitTimerSlots(8);
    const int32_t timer = StartTimer();
    clock.Advance(20);
    EXPECT_DOUBLE_EQ(LapTimer(timer), 0.020);
    clock.Advance(5);
    EXPECT_DOUBLE_EQ(LapTimer(timer), 0.005);
    clock.Advance(7);
    RestartTimer(timer);
    clock.Advance(1);
    EXPECT_DOUBLE_EQ(LapTimer(timer), 0.001);

    // The counter passes 2^32 ticks (about 429 s) without a negative lap.
    clock.Advance(500000);
    EXPECT_DOUBLE_EQ(LapTimer(timer), 500.0);

    ReleaseTimer(timer);
    FreeTimerSlots();
}

TEST_F(FrameTimers, IndicesThatHoldNoSlotAreHarmless)
{
    EXPECT_EQ(StartTimer(), -1);  // no table
    EXPECT_EQ(LapTimer(0), 0.0);
    InitTimerSlots(2);
    const int32_t timer = StartTimer();
    clock.Advance(10);
    for (int32_t bad : {-1, 1, 2, 1000}) {
        EXPECT_EQ(LapTimer(bad), 0.0) << bad;
        RestartTimer(bad);
        ReleaseTimer(bad);
    }
    EXPECT_DOUBLE_EQ(LapTimer(timer), 0.010);
    ReleaseTimer(timer);
    FreeTimerSlots();
}

TEST_F(FrameTimers, TheTableOutlivesEveryUserAndEveryHeldSlot)
{
    // Two scene graphs and an emitter share the table.
    InitTimerSlots(8);
    InitTimerSlots(8);
    const int32_t first = StartTimer();
    const int32_t second = StartTimer();
    const int32_t emitter = StartTimer();

    ReleaseTimer(first);
    FreeTimerSlots();  // the first scene graph goes
    clock.Advance(16);
    EXPECT_DOUBLE_EQ(LapTimer(second), 0.016);

    ReleaseTimer(second);
    FreeTimerSlots();  // the last scene graph goes; the emitter still times
    EXPECT_EQ(TimerSlotCount(), 8);
    clock.Advance(4);
    EXPECT_DOUBLE_EQ(LapTimer(emitter), 0.020);

    ReleaseTimer(emitter);  // the last user: the table goes
    EXPECT_EQ(TimerSlotCount(), 0);
    EXPECT_EQ(StartTimer(), -1);

    FreeTimerSlots();  // one free too many changes nothing
    InitTimerSlots(4);  // a new table
    EXPECT_EQ(TimerSlotCount(), 4);
    FreeTimerSlots();
}

}  // namespace
