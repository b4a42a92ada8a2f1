// The GeForce renderer's vertex memory: blocks one after the other.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/j4GeForceRenderer.h"

namespace {

TEST(j4VertexMemoryArena, ABlockFollowsTheMostRecentOne)
{
    std::vector<uint8_t> region(4096);
    uint8_t* base = region.data();
    j4VertexMemoryArena arena;
    EXPECT_EQ(arena.Allocate(16), nullptr);  // no region yet
    arena.Reset(base, region.size());

    EXPECT_EQ(arena.Allocate(1000), base);
    EXPECT_EQ(arena.Allocate(10), base + 1000);
    arena.Free(base + 1000);
    EXPECT_EQ(arena.Allocate(20), base + 1000);  // right after the first block
    arena.Free(base + 3000);                     // no block there: nothing
    EXPECT_EQ(arena.BlockCount(), 2u);

    // Freeing an earlier block gives nothing back: new blocks still follow the last.
    arena.Free(base);
    EXPECT_EQ(arena.Allocate(8), base + 1020);
    // The room after the last block must exceed the request.
    EXPECT_EQ(arena.Allocate(4096 - 1028), nullptr);
    EXPECT_NE(arena.Allocate(4096 - 1029), nullptr);

    EXPECT_EQ(arena.Allocate(0), nullptr);
    EXPECT_EQ(arena.Allocate(-5), nullptr);
    arena.Reset(base, 100);
    EXPECT_EQ(arena.Allocate(101), nullptr);  // a first block larger than the region
    EXPECT_EQ(arena.Allocate(100), base);
}

}  // namespace
