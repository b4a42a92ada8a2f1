/*
 * Checks a set of bit numbers kept as a window of 32-bit words, running from the word of the
 * lowest bit to the word of the highest. Random and hand-picked insertion orders are replayed
 * against a std::set, which serves as the reference after each insertion. Smaller tests cover
 * intersection, clearing and refused bit numbers, starting from sets built by Make. The file tests
 * write a graph, close the writer, then read the same path back, once per file extension.
 */
#include "engine/core/j4BitSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/j4GraphStream.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"

namespace {

// The result of SetBit is dropped, so a number above 65535 would be missing from the set without a
// failure here. Callers pass small numbers.
j4BitSet Make(std::initializer_list<std::uint32_t> bits)
{
    j4BitSet set;
    for (std::uint32_t b : bits) {
        set.SetBit(b);
    }
    return set;
}

// Every bit of the window agrees with the reference, and the bounds are the
// smallest and largest bits set.
void ExpectSame(const j4BitSet& set, const std::set<std::uint32_t>& reference)
{
    // The reference must already hold a bit, because begin() and rbegin() are dereferenced below.
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_FALSE(set.Empty());
    EXPECT_EQ(set.FirstBit(), *reference.begin());
    EXPECT_EQ(set.LastBit(), *reference.rbegin());
    // The count follows word indices, not the distance between bits: 31 and 32 are neighbours but
    // need 32/32 - 31/32 + 1 = 2 words.
    EXPECT_EQ(set.DWordAmount(), set.LastBit() / 32 - set.FirstBit() / 32 + 1);
    // Covers whole words, so stray bits outside the bounds but inside the window are caught too.
    // With bounds 40 and 70, n runs from 32 to 95.
    for (std::uint32_t n = set.FirstBit() / 32 * 32; n < (set.LastBit() / 32 + 1) * 32; ++n) {
        ASSERT_EQ(set.TestBit(n), reference.count(n) == 1) << "bit " << n;
    }
}

TEST(j4BitSet, AgreesWithAnOrderedSetWhateverTheOrderOfTheBits)
{
    // A fixed seed with plain remainders gives the same bits on any standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    std::vector<std::vector<std::uint32_t>> orders;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::uint32_t> bits(1 + random() % 40);
        for (std::uint32_t& b : bits) {
            // The first ten rounds stay below 200, at most seven words, which makes duplicates and
            // shared words likely. The others spread up to 65535, the largest number the set
            // accepts.
            b = random() % (round < 10 ? 200 : 65536);
        }
        orders.push_back(bits);
    }
    orders.push_back({300, 250, 200, 150, 100, 64, 63, 33, 32, 31, 1, 0});  // descending, each below the window
    orders.push_back({31, 32});
    orders.push_back({32, 31});
    // The widest window possible: it starts as word 2047 alone and must grow down to word 0,
    // giving 2048 words.
    orders.push_back({65535, 0});
    for (const auto& bits : orders) {
        j4BitSet set;
        std::set<std::uint32_t> reference;
        for (std::uint32_t b : bits) {
            ASSERT_TRUE(set.SetBit(b));
            reference.insert(b);
            // Comparing after each insertion shows the first step that goes wrong, including
            // damage done while the window grows.
            ExpectSame(set, reference);
        }
    }
}

TEST(j4BitSet, IntersectsOnlyWhereABitIsInBoth)
{
    // Windows alone cannot decide the answer: {0, 1000} and {500, 2000} share words 15 to 31 but
    // no bit.
    struct Case {
        j4BitSet a, b;
        bool intersects;
    } cases[] = {
        {Make({31}), Make({32}), false},  // neighbours across a word boundary
        {Make({31, 32}), Make({32}), true},
        {Make({31, 32}), Make({31}), true},
        {Make({3, 40}), Make({7}), false},  // ranges overlap, bits do not
        {Make({3, 40}), Make({40}), true},
        {Make({3, 40}), Make({3}), true},
        {Make({0, 1000}), Make({500, 2000}), false},
        {Make({0, 999}), Make({999, 2000}), true},
        {Make({5}), j4BitSet(), false},
        {j4BitSet(), j4BitSet(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(j4BitSet::Intersects(c.a, c.b), c.intersects) << c.a.FirstBit() << " " << c.b.FirstBit();
        // The arguments are swapped because either set may have the window that starts first or is
        // empty.
        EXPECT_EQ(j4BitSet::Intersects(c.b, c.a), c.intersects);
    }
}

TEST(j4BitSet, ClearingKeepsTheWindowAndALaterBitSetsOnlyItself)
{
    j4BitSet set = Make({3, 40});
    set.ClearBits();
    // Bits 3 and 40 lie in words 0 and 1, and both words remain after clearing.
    EXPECT_EQ(set.DWordAmount(), 2u);
    EXPECT_FALSE(set.TestBit(3));
    // The bounds still cover 3 and 40 here, so a test of ranges alone would wrongly report an
    // intersection.
    EXPECT_FALSE(j4BitSet::Intersects(set, Make({3, 40})));
    // Bit 7 falls in word 0 of the kept window, so no growth is needed and the old bit 40 must not
    // return.
    set.SetBit(7);
    EXPECT_TRUE(set.TestBit(7));
    EXPECT_FALSE(set.TestBit(40));
    EXPECT_EQ(set.DWordAmount(), 2u);
}

TEST(j4BitSet, RefusesBitsBeyondSixteenBits)
{
    // The capture has to exist before the refused calls, or their message would be missed.
    testkit::DebugCapture debug;
    j4BitSet set = Make({10});
    EXPECT_FALSE(set.SetBit(65536));
    EXPECT_FALSE(set.SetBit(0xFFFFFFFFu));
    // A refused number must leave the window as it was, not widen it first and fail afterwards.
    EXPECT_EQ(set.LastBit(), 10u);
    EXPECT_EQ(set.DWordAmount(), 1u);
    EXPECT_TRUE(debug.Contains("65536"));
}

// Runs each file test once per extension given as the parameter. GoogleTest builds a new fixture
// for each run, so files from one run do not reach the next.
class j4BitSetFileTest : public ::testing::TestWithParam<const char*> {
protected:
    std::string Path(const char* base) const { return dir_.File(std::string(base) + GetParam()); }

    testkit::TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Forms, j4BitSetFileTest, ::testing::Values(".zna", ".znb"));

TEST_P(j4BitSetFileTest, ReadsBackWhatItWrote)
{
    // The empty set comes first, so a set without words must still leave the stream in the right
    // place for those behind it.
    const j4BitSet sets[] = {j4BitSet(), Make({31, 32}), Make({3, 40, 700})};
    const std::string path = Path("sets");
    {
        // The inner scope destroys the writer before the reader opens the same path.
        std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
        ASSERT_TRUE(writer);
        for (const j4BitSet& s : sets) {
            ASSERT_TRUE(s.Write(writer.get()));
        }
        // A closing field shows that the reads together consumed exactly what the writes produced.
        ASSERT_TRUE(writer->WriteText("After", "end"));
    }
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    ASSERT_TRUE(reader);
    for (const j4BitSet& s : sets) {
        // Starting with bit 9 proves that Read replaces the old contents, which matters most for
        // the empty set.
        j4BitSet read = Make({9});
        ASSERT_TRUE(read.Read(reader.get()));
        EXPECT_EQ(read.Empty(), s.Empty());
        EXPECT_EQ(read.FirstBit(), s.FirstBit());
        EXPECT_EQ(read.LastBit(), s.LastBit());
        EXPECT_EQ(read.Words(), s.Words());
    }
    char after[8] = {};
    EXPECT_TRUE(reader->ReadText("After", after, sizeof after));
    EXPECT_STREQ(after, "end");
}

TEST_P(j4BitSetFileTest, RefusesBoundsThatDoNotDescribeTheWords)
{
    struct Bounds {
        std::uint32_t amount, first, last;
    } cases[] = {
        {16777216, 0, 31},  // half a gigabyte of words for one bit
        {3, 0, 40},         // one word too many
        {1, 0, 40},         // one too few
        {1, 40, 3},         // inverted
        {1, 70000, 70000},  // beyond the limit
    };
    for (const Bounds& c : cases) {
        const std::string path = Path("bad");
        {
            std::unique_ptr<j4GraphWriter> writer(OpenGraphWriter(path.c_str(), 0));
            // The fields are written by hand, in the order Read expects them, so that the bounds
            // can contradict the single word that follows.
            ASSERT_TRUE(writer->Write("DWordAmount", &c.amount, 1));
            ASSERT_TRUE(writer->Write("FirstBit", &c.first, 1));
            ASSERT_TRUE(writer->Write("LastBit", &c.last, 1));
            const std::uint32_t word = 1;
            ASSERT_TRUE(writer->Write(nullptr, &word, 1));
        }
        testkit::DebugCapture debug;
        std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
        j4BitSet set = Make({5});
        EXPECT_FALSE(set.Read(reader.get())) << c.amount << " " << c.first << " " << c.last;
        // A failed Read must keep the earlier contents: bit 5, in one word.
        EXPECT_TRUE(set.TestBit(5));
        EXPECT_EQ(set.DWordAmount(), 1u);
        EXPECT_TRUE(debug.Contains("j4BitSet::Read"));
    }
}

}  // namespace
