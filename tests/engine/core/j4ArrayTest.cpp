/*
 * Exercises the growth, shrinking and popping of a pointer array.
 */
#include "engine/core/j4Array.h"

#include <gtest/gtest.h>

namespace {

TEST(j4Array, GrowsByATenthAndKeepsItsHeadWhenShrunk)
{
    int values[30];
    j4Array<int> array;
    EXPECT_EQ(array.Pop(), nullptr);
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(array.Push(&values[i]));
        if (i == 9) {
            EXPECT_EQ(array.Capacity(), 10);  // one at a time so far
        }
    }
    // A full array grows by a tenth of its capacity, at least by one: single steps up to 20, then
    // two at a time.
    EXPECT_EQ(array.Capacity(), 26);  // 20 -> 22 -> 24 -> 26
    EXPECT_EQ(array.Count(), 25);
    EXPECT_TRUE(array.Contains(&values[24]));

    // Cutting the capacity below the count drops the tail, so Pop now returns element 2.
    ASSERT_TRUE(array.SetCapacity(3));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[2], &values[2]);
    EXPECT_FALSE(array.Contains(&values[3]));
    EXPECT_EQ(array.Pop(), &values[2]);
    EXPECT_EQ(array.Count(), 2);
    ASSERT_TRUE(array.SetCapacity(0));
    EXPECT_EQ(array.Count(), 0);
}

}  // namespace
