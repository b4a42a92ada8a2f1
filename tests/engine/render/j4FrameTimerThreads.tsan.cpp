#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/render/j4FrameTimer.h"

namespace {

// Scene graphs made on a loader thread share the table with the main thread.
TEST(FrameTimerThreads, UsersOnSeveralThreadsShareOneTable)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int round = 0; round < 200; ++round) {
                InitTimerSlots(8);
                const int32_t timer = StartTimer();
                LapTimer(timer);
                RestartTimer(timer);
                ReleaseTimer(timer);
                FreeTimerSlots();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TimerSlotCount(), 0);
}

}  // namespace
