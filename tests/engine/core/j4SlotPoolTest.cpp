#include "engine/core/j4SlotPool.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A slot size of its own, so that no other code shares the pool.
using Pool = j4SlotPool<56>;

TEST(j4SlotPoolTest, SlotsDoNotOverlapAndFreedOnesComeBackFirst)
{
    // More than one block's worth.
    std::vector<char*> slots;
    for (int i = 0; i < 3000; ++i) {
        auto* slot = static_cast<char*>(Pool::Allocate());
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(void*), 0u);
        std::fill(slot, slot + 56, static_cast<char>(i));
        slots.push_back(slot);
    }
    std::vector<char*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_GE(sorted[i] - sorted[i - 1], 56) << "slots overlap";
    }
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(slots[i][55], static_cast<char>(i)) << "a slot was written through another";
    }

    Pool::Release(slots[10]);
    Pool::Release(slots[20]);
    EXPECT_EQ(Pool::Allocate(), slots[20]);
    EXPECT_EQ(Pool::Allocate(), slots[10]);
    for (char* slot : slots) {
        Pool::Release(slot);
    }
}

TEST(j4SlotPoolTest, SlotsFreedOnAThreadThatEndsAreUsedAgain)
{
    // A worker makes slots and the main thread frees them (a loader's graph
    // dropped by the game); the worker's own free slots and the rest of its
    // block go to whoever runs out next when it ends.
    std::vector<void*> made;
    std::set<void*> workerFreed;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            made.push_back(Pool::Allocate());
        }
        for (int i = 0; i < 10; ++i) {
            void* slot = Pool::Allocate();
            workerFreed.insert(slot);
            Pool::Release(slot);
        }
    });
    worker.join();
    for (void* slot : made) {
        ASSERT_NE(slot, nullptr);
        Pool::Release(slot);
    }

    // A thread with nothing of its own takes the ended worker's slots, the
    // ones it freed among them, before it asks for a new block.
    std::size_t reused = 0;
    std::thread next([&] {
        std::vector<void*> taken;
        for (int i = 0; i < 2000; ++i) {
            taken.push_back(Pool::Allocate());
            reused += workerFreed.count(taken.back());
        }
        for (void* slot : taken) {
            Pool::Release(slot);
        }
    });
    next.join();
    EXPECT_EQ(reused, workerFreed.size());
}

}  // namespace
