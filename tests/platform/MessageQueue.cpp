/*
 * Exercises the Win32-style message queue, its timers and the clock beneath them. Messages are
 * posted or come from due timers, PeekMessage hands them out, and DispatchMessage passes them to a
 * window or timer procedure. The procedures here note each call in global lists, which the tests
 * compare after draining the queue. Time moves only through FakeClock, so timer periods are
 * checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"

namespace {

using namespace plat;

struct Seen {
    WindowId window;
    uint32_t message;
    uintptr_t wParam;
};
// Global because the procedures are plain functions and can capture nothing; SetUp empties it for
// each test.
std::vector<Seen> g_seen;

intptr_t RecordingProc(WindowId window, uint32_t message, uintptr_t wParam, intptr_t)
{
    g_seen.push_back({window, message, wParam});
    // An arbitrary value that SendMessage must hand back, which shows that the result comes from
    // the procedure.
    return 7;
}

std::vector<uintptr_t> g_timerFires;
void RecordingTimerProc(WindowId, uint32_t message, uintptr_t id, uint32_t)
{
    EXPECT_EQ(message, WM_TIMER);
    g_timerFires.push_back(id);
}

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue, its windows and its timers outlive a single test, so they are cleared both
        // before and after.
        ResetMessageQueue();
        g_seen.clear();
        g_timerFires.clear();
    }
    void TearDown() override { ResetMessageQueue(); }

    // Takes and dispatches every waiting message; returns how many.
    int Drain()
    {
        int n = 0;
        Message m;
        while (PeekMessage(m, true)) {
            DispatchMessage(m);
            // Counts messages taken, not procedures called: one for a window that is gone still
            // counts, though its dispatch does nothing.
            ++n;
        }
        return n;
    }

    // A fixture member, so the fake time is in place before SetUp runs and before a test sets its
    // first timer.
    testkit::FakeClock clock_;
};

TEST_F(MessageQueue, PostedMessagesComeBeforeQuitAndReachTheirProcedure)
{
    const WindowId window = RegisterWindowProc(RecordingProc);
    ASSERT_NE(window, WindowId::None);
    EXPECT_EQ(SendMessage(window, WM_USER, 1, 0), 7) << "sent at once through the procedure";
    ASSERT_EQ(g_seen.size(), 1u);

    // Posted first on purpose: the quit message must still come out after the two posted next.
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessage(window, WM_SIZE, 0, MakeLParam(640, 480)));
    ASSERT_TRUE(PostMessage(window, WM_MOUSEMOVE, 0, 0));
    // An id that was never registered is refused when posting, not at dispatch.
    EXPECT_FALSE(PostMessage(static_cast<WindowId>(9999), WM_SIZE, 0, 0));

    Message m;
    ASSERT_TRUE(PeekMessage(m, false));
    EXPECT_EQ(m.message, WM_SIZE);
    ASSERT_TRUE(PeekMessage(m, true)) << "peeking without removing left it there";
    EXPECT_EQ(m.message, WM_SIZE);
    EXPECT_EQ(LowWord(m.lParam), 640);
    EXPECT_EQ(HighWord(m.lParam), 480);
    DispatchMessage(m);
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    DispatchMessage(m);
    ASSERT_TRUE(PeekMessage(m, true));
    EXPECT_EQ(m.message, WM_QUIT) << "the quit message waits behind posted ones";
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(m, true)) << "quit is taken once";
    // One message sent directly and two dispatched; the quit message was taken but not dispatched.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[2].message, WM_MOUSEMOVE);

    // A window that is gone takes no messages, and queued ones are dropped.
    ASSERT_TRUE(PostMessage(window, WM_SIZE, 0, 0));
    UnregisterWindowProc(window);
    // The message is still in the queue and is taken, but no procedure is called, so g_seen stays
    // at 3.
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(g_seen.size(), 3u);
    EXPECT_FALSE(PostMessage(window, WM_SIZE, 0, 0));
}

TEST_F(MessageQueue, ThreadTimerFiresOncePerPeriodThroughDispatch)
{
    const uintptr_t id = SetTimer(WindowId::None, 10, 100, RecordingTimerProc);
    ASSERT_NE(id, 0u);
    const uintptr_t other = SetTimer(WindowId::None, 10, 100, RecordingTimerProc);
    EXPECT_NE(other, id) << "thread timers get ids of their own; the requested one is ignored";
    ASSERT_TRUE(KillTimer(WindowId::None, other));

    // With a period of 100 ms nothing is due at 99, and one message is due at 100.
    clock_.Advance(99);
    EXPECT_EQ(Drain(), 0);
    clock_.Advance(1);
    EXPECT_EQ(Drain(), 1);
    EXPECT_EQ(g_timerFires, std::vector<uintptr_t>{id});
    // The clock now reads 450 ms after the start. Periods ended at 200, 300 and 400, yet only one
    // message comes.
    clock_.Advance(350);
    EXPECT_EQ(Drain(), 1) << "missed periods are not made up";

    // A posted WM_TIMER naming a procedure that no live timer holds is
    // not called.
    ASSERT_TRUE(KillTimer(WindowId::None, id));
    EXPECT_FALSE(KillTimer(WindowId::None, id));
    // The message carries the procedure's address in lParam. Dispatch may call it only if a live
    // timer holds it, and this timer has just been killed.
    DispatchMessage(Message{WindowId::None, WM_TIMER, id, reinterpret_cast<intptr_t>(&RecordingTimerProc), 0});
    clock_.Advance(1000);
    EXPECT_EQ(Drain(), 0);
    // One fire at 100 ms and one after the 350 ms step; the hand-made message added none.
    EXPECT_EQ(g_timerFires.size(), 2u);
}

TEST_F(MessageQueue, TimersFireAcrossTheWrapOfTheTickCount)
{
    // 16 ms before the 32-bit count wraps to 0, so a 30 ms timer falls due at count 14. Comparing
    // plain values would go wrong here; the unsigned difference stays right.
    clock_.Set(4294967280u);
    ASSERT_NE(SetTimer(WindowId::None, 0, 30, RecordingTimerProc), 0u);
    clock_.Set(9);  // 25 ms later
    EXPECT_EQ(Drain(), 0);
    clock_.Set(16);  // 32 ms later
    EXPECT_EQ(Drain(), 1);
}

TEST_F(MessageQueue, WindowTimerWithoutProcedureGoesToTheWindow)
{
    const WindowId window = RegisterWindowProc(RecordingProc);
    EXPECT_EQ(SetTimer(window, 42, 50, nullptr), 42u);
    // Replacing also starts the new period: nothing comes at 50 ms, and a single message comes at
    // 80.
    EXPECT_EQ(SetTimer(window, 42, 80, nullptr), 42u) << "the same (window, id) is replaced";
    // 0 is the failure value, here for a window that was never registered.
    EXPECT_EQ(SetTimer(static_cast<WindowId>(9999), 1, 50, nullptr), 0u);
    clock_.Advance(50);
    EXPECT_EQ(Drain(), 0);
    clock_.Advance(30);
    EXPECT_EQ(Drain(), 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_TIMER);
    EXPECT_EQ(g_seen[0].wParam, 42u);

    UnregisterWindowProc(window);
    // Many periods of 80 ms pass, so a timer that had survived its window would show up in Drain.
    clock_.Advance(1000);
    EXPECT_EQ(Drain(), 0) << "a window's timers go with it";
}

TEST(Clock, InjectedSourcesAndTheirRestoration)
{
    uint32_t before = 0;
    {
        testkit::FakeClock clock(4294967295u);
        EXPECT_EQ(TickCount(), 4294967295u);
        // Two steps past the largest 32-bit value: the first reaches 0, the second 1.
        clock.Advance(2);
        EXPECT_EQ(TickCount(), 1u);
        // 2 ms at 10,000,000 counts a second are 20,000 counts. This counter is not disturbed by
        // the wrap of the tick count.
        EXPECT_EQ(PerformanceCounter(), 20'000u);
        EXPECT_EQ(PerformanceFrequency(), 10'000'000u);
    }
    // The fake clock has gone out of scope, so these readings come from the real sources again.
    before = TickCount();
    const uint64_t counter = PerformanceCounter();
    EXPECT_GE(PerformanceCounter(), counter) << "the real counter never goes back";
    // Subtracting as uint32_t stays right even if the real tick count wraps between the two
    // readings.
    EXPECT_LE(static_cast<uint32_t>(TickCount() - before), 60'000u);
}

}  // namespace
