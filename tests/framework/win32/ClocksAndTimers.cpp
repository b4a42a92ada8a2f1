/*
 * Drives GW32BaseTime and GW32FunctorTimer from a fake clock and the platform's message queue, so
 * that elapsed times and timer firings come out exact. A test advances clock_ and then pumps the
 * queue, because a due timer calls back only when its message is dispatched. The queue is state
 * shared by the tests, so the fixture resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32FunctorTimer.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"

namespace {

class ClocksAndTimers : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetMessageQueue(); }
    void TearDown() override { plat::ResetMessageQueue(); }

    // The program entry's loop, without the application frame.
    int PumpMessages()
    {
        int n = 0;
        plat::Message m;
        while (plat::PeekMessage(m, true)) {
            plat::DispatchMessage(m);
            ++n;
        }
        return n;
    }

    testkit::FakeClock clock_{5000};
};

TEST_F(ClocksAndTimers, BaseTimeReadsDeltasAcrossTheWrap)
{
    GW32BaseTime time;
    EXPECT_EQ(time.GetElapsed(), 0u) << "first reading";
    clock_.Advance(16);
    EXPECT_EQ(time.GetElapsed(), 16u);
    EXPECT_EQ(time.GetElapsed(), 0u) << "same millisecond";
    clock_.Advance(500);
    time.Reset();
    EXPECT_EQ(time.GetElapsed(), 0u) << "after Reset";

    // 4294967280 is 2^32 - 16, so setting the clock to 16 afterwards crosses the 32-bit wrap: 16
    // before it and 16 after it make the expected 32.
    clock_.Set(4294967280u);
    time.Reset();
    EXPECT_EQ(time.GetElapsed(), 0u);
    clock_.Set(16);
    EXPECT_EQ(time.GetElapsed(), 32u);
    EXPECT_EQ(time.GetLastDelta(), 32u);

    std::unique_ptr<GBaseTime> own(time.CreateClock());
    ASSERT_NE(own, nullptr);
    // The new clock answers 0 because its first reading only sets its starting point, while time
    // still measures from its own last reading.
    clock_.Advance(40);
    EXPECT_EQ(own->GetElapsed(), 0u) << "a new clock starts fresh";
    EXPECT_EQ(time.GetElapsed(), 40u) << "clocks read independently";
}

TEST_F(ClocksAndTimers, FunctorTimerFiresFromTheQueue)
{
    GW32FunctorTimer factoryTimer;
    int fired = 0;
    std::unique_ptr<GTimer> timer(factoryTimer.CreateTimer([&] { ++fired; }));
    ASSERT_NE(timer, nullptr);
    const uint32_t id = timer->Start(100);
    ASSERT_NE(id, 0u);

    clock_.Advance(99);
    PumpMessages();
    EXPECT_EQ(fired, 0);
    clock_.Advance(1);
    PumpMessages();
    EXPECT_EQ(fired, 1);
    clock_.Advance(100);
    PumpMessages();
    EXPECT_EQ(fired, 2);

    timer->Stop(id);
    timer->Stop(id);  // twice: harmless
    clock_.Advance(1000);
    // A count of 0 shows that no message was even queued, not merely that the functor stayed
    // quiet.
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(fired, 2);

    factoryTimer.Fire();  // empty functor: nothing
    factoryTimer.Stop(12345);  // never started: harmless
}

TEST_F(ClocksAndTimers, DestroyedTimerNeverFires)
{
    GW32FunctorTimer maker;
    int fired = 0;
    std::unique_ptr<GTimer> timer(maker.CreateTimer([&] { ++fired; }));
    timer->Start(50);
    timer->Start(70);  // a second system timer for the same object
    // Destruction has to stop both system timers, since both would be due within the next 1000 ms.
    timer.reset();
    clock_.Advance(1000);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(fired, 0);
}

TEST_F(ClocksAndTimers, TimerMessageOfAForgottenTimerStopsTheSystemTimer)
{
    // A system timer whose id is not in the timer table: the callback stops it.
    const uintptr_t id =
        plat::SetTimer(plat::WindowId::None, 0, 20, &GW32FunctorTimer::FunctorTimerProc);
    ASSERT_NE(id, 0u);
    clock_.Advance(20);
    // The first message is dispatched and its callback kills the timer, so another 20 ms bring
    // none.
    EXPECT_EQ(PumpMessages(), 1);
    clock_.Advance(20);
    EXPECT_EQ(PumpMessages(), 0);
}

}  // namespace
