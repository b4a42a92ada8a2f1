/*
 * Checks that j4String tells no text (null) from empty text, and that each string keeps a buffer
 * of its own through copying, resizing, slicing and moving. The tests build their strings from
 * scratch and share no state, so they can run in any order.
 */
#include "engine/core/j4String.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(j4String, AssignCopiesExactlyAndNullMeansNoText)
{
    j4String s;
    EXPECT_EQ(s.Text(), nullptr);
    s.Assign("");
    ASSERT_NE(s.Text(), nullptr);
    EXPECT_STREQ(s.Text(), "");
    s.Assign("perspShape");
    EXPECT_STREQ(s.Text(), "perspShape");
    // The source lies inside the buffer being replaced, so it must stay readable until the copy is
    // done.
    s.Assign(s.Text() + 5);  // from its own buffer
    EXPECT_STREQ(s.Text(), "Shape");
    s.Assign(nullptr);
    EXPECT_EQ(s.Text(), nullptr);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(j4String, ResizeKeepsThePrefixAndZeroFills)
{
    j4String s("abcdef");
    s.Resize(3);
    EXPECT_STREQ(s.Text(), "abc");
    s.Resize(5);
    // Six bytes cover the 3 kept, the 2 zero-filled and the terminator; EXPECT_STREQ would stop at
    // the first zero.
    EXPECT_EQ(std::memcmp(s.Text(), "abc\0\0\0", 6), 0);
    std::memcpy(s.Data() + 3, "de", 2);
    EXPECT_STREQ(s.Text(), "abcde");

    j4String empty;
    empty.Resize(2);
    EXPECT_EQ(std::memcmp(empty.Text(), "\0\0\0", 3), 0);
}

TEST(j4String, AppendGrowsFromNoText)
{
    j4String s;
    s.AppendChar('j');
    s.Append("4");
    s.Append(nullptr);
    s.Append("Base");
    EXPECT_STREQ(s.Text(), "j4Base");
}

TEST(j4String, AssignRangeTakesASliceAndCutsAtTheEnd)
{
    j4String source("torero_capote");
    j4String s;
    s.AssignRange(source, 7, 6);
    EXPECT_STREQ(s.Text(), "capote");
    // The source has 13 characters, so only 3 are left from index 10.
    s.AssignRange(source, 10, 100);
    EXPECT_STREQ(s.Text(), "ote");
    // A start past the end gives empty text, not null.
    s.AssignRange(source, 50, 2);
    EXPECT_STREQ(s.Text(), "");
    source.AssignRange(source, 0, 6);  // from itself
    EXPECT_STREQ(source.Text(), "torero");
}

TEST(j4String, CopiesOwnTheirBuffers)
{
    j4String a("bull");
    j4String b(a);
    j4String c;
    c = a;
    a.Assign("horse");
    EXPECT_STREQ(b.Text(), "bull");
    EXPECT_STREQ(c.Text(), "bull");
    j4String d(std::move(a));
    EXPECT_STREQ(d.Text(), "horse");
    EXPECT_EQ(a.Text(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from is empty
}

}  // namespace
