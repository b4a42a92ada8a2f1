/*
 * Compares a 16-bit running checksum with a slow bit-by-bit reference, over memory and over ranges
 * of a file. The value carries from call to call until Set or Reset replaces it, so each
 * comparison starts the reference from the same value.
 */
#include "framework/GChecksum16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/GFile.h"
#include "testkit/TempDir.h"

namespace {

std::uint16_t ByteByByte(std::uint16_t c, const std::vector<std::uint8_t>& data)
{
    for (std::uint8_t b : data) {
        // The low byte of the sum, mixed with the data byte, goes through eight shift steps; the
        // result's low half is then mixed with the old high byte. For c = 0x1234 and b = 0x34 the
        // mix is 0, so c becomes 0x0012.
        std::uint32_t t = (c ^ b) & 0xFF;
        for (int bit = 0; bit < 8; ++bit) {
            t = (t & 1) ? 0xEDB88320u ^ (t >> 1) : t >> 1;
        }
        c = static_cast<std::uint16_t>((t & 0xFFFF) ^ (c >> 8));
    }
    return c;
}

TEST(GChecksum16, FoldsLikeTheDefinition)
{
    GChecksum16 sum;
    sum.AddBytes("abc", 3);
    EXPECT_EQ(sum.Get(), 0xC265);
    sum.AddBytes(nullptr, 0);
    EXPECT_EQ(sum.Get(), 0xC265);

    // The eight-at-a-time fold against the one-byte definition, from a
    // carried-over value, on lengths around the block size.
    std::mt19937 rng(7);
    for (std::size_t n : {1u, 7u, 8u, 9u, 63u, 1000u}) {
        std::vector<std::uint8_t> data(n);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        sum.Set(0x1234);
        sum.AddBytes(data.data(), data.size());
        EXPECT_EQ(sum.Get(), ByteByByte(0x1234, data)) << n;
    }
}

TEST(GChecksum16, AddFileFoldsARangeOfTheFile)
{
    testkit::TempDir dir;
    std::vector<std::uint8_t> data(2500);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    GFile f;
    ASSERT_TRUE(f.Open(dir.Write("save.bin", data).c_str(), true));
    GChecksum16 sum;
    ASSERT_TRUE(sum.AddFile(&f, -1, 0));
    EXPECT_EQ(sum.Get(), ByteByByte(0, data));

    sum.Reset();
    // 1100 bytes from offset 6, so the range ends before byte 1106. A length of -1, as above,
    // takes the whole file.
    ASSERT_TRUE(sum.AddFile(&f, 1100, 6));
    EXPECT_EQ(sum.Get(), ByteByByte(0, {data.begin() + 6, data.begin() + 1106}));

    sum.Set(0xBEEF);
    EXPECT_TRUE(sum.AddFile(&f, 0, 2500));  // only seeks
    EXPECT_EQ(sum.Get(), 0xBEEF);
    EXPECT_FALSE(sum.AddFile(&f, 0, 2501));
    EXPECT_FALSE(sum.AddFile(&f, 2000, 1000));  // runs past the end
}

}  // namespace
