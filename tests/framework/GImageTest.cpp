/*
 * Checks GImage on small images whose bytes can be worked out by hand: creation, mipmaps,
 * resizing, alpha changes, pasting, copying and flipping. Fill gives each pixel bytes derived from
 * its position, so a pixel read from the wrong place shows up in a comparison. Requests that reach
 * outside an image are refused whole, not clipped.
 */
#include "framework/GImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel At(const GImage& image, int x, int y)
{
    // Rows follow one another without padding, four bytes per pixel. Nothing is bounds-checked, so
    // x and y must lie inside a 4-byte image.
    Pixel p;
    std::memcpy(p.data(), image.GetPixels() + (y * image.GetWidth() + x) * 4, 4);
    return p;
}

// A 32-bit image whose pixel (x, y) holds x, y, x + y, 10 × (x + y).
void Fill(GImage& image)
{
    // Pixel (1, 2) holds 1, 2, 3, 30. The last byte stays within 255 as long as x + y is at most
    // 25.
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            image.SetPixel(x, y, static_cast<std::uint32_t>(x | (y << 8) | ((x + y) << 16) | ((10 * (x + y)) << 24)));
        }
    }
}

TEST(GImage, CreateChecksItsSize)
{
    GImage image;
    EXPECT_FALSE(image.Create(0, 10, 4, false));
    // The product of two negative sides is positive, 4 here, so each side has to be checked by
    // itself. In the next case 65536 × 65536 does not fit in 32 bits.
    EXPECT_FALSE(image.Create(-2, -2, 4, false));
    EXPECT_FALSE(image.Create(65536, 65536, 4, false));
    EXPECT_FALSE(image.Release());

    ASSERT_TRUE(image.Create(1, 1, 4, true));
    EXPECT_TRUE(image.GetMipmaps().Empty());
    EXPECT_FALSE(image.BuildMipmaps());

    ASSERT_TRUE(image.Create(3, 2, 4, false));
    EXPECT_EQ(image.GetSize(), 24);
    EXPECT_TRUE(image.SetPixel(2, 1, 0x04030201));
    EXPECT_FALSE(image.SetPixel(3, 1, 0));
    EXPECT_FALSE(image.SetPixel(0, -1, 0));
    EXPECT_EQ(At(image, 2, 1), (Pixel{1, 2, 3, 4}));
    EXPECT_TRUE(image.Release());
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(GImage, MipmapsHalveDownToOnePixel)
{
    GImage image;
    ASSERT_TRUE(image.Create(4, 4, 4, false));
    Fill(image);
    ASSERT_TRUE(image.BuildMipmaps());
    const GImageList levels = image.GetMipmaps();
    ASSERT_EQ(levels.Size(), 3u);
    EXPECT_EQ(levels.At(0), &image);
    EXPECT_EQ(levels.At(1)->GetWidth(), 2);
    EXPECT_EQ(levels.At(2)->GetWidth(), 1);
    // A level takes one source pixel and does not average. The third bytes of the 2×2 block at (2,
    // 2) are 4, 5, 5 and 6; an average would give 5, but the level holds 4.
    EXPECT_EQ(At(*levels.At(1), 1, 1), At(image, 2, 2));

    GImage wide;
    // Passing true builds the chain during Create. A side stops halving at 1, so the levels are
    // 8×2, 4×1, 2×1 and 1×1.
    ASSERT_TRUE(wide.Create(8, 2, 4, true));
    const GImageList chain = wide.GetMipmaps();
    ASSERT_EQ(chain.Size(), 4u);
    EXPECT_EQ(chain.At(1)->GetWidth(), 4);
    EXPECT_EQ(chain.At(1)->GetHeight(), 1);
    EXPECT_EQ(chain.At(3)->GetWidth(), 1);

    EXPECT_TRUE(image.DeleteMipmaps());
    EXPECT_FALSE(image.DeleteMipmaps());
}

TEST(GImage, ResizeStaysInsideTheSource)
{
    GImage small;
    ASSERT_TRUE(small.Create(3, 3, 4, false));
    Fill(small);
    // An uneven enlargement, an exact tripling, a reduction and a single column, so that rounding
    // of source positions is tried in both directions.
    for (const auto& [w, h] : {std::pair{7, 5}, {9, 9}, {2, 2}, {1, 3}}) {
        GImage big;
        ASSERT_TRUE(big.Create(w, h, 4, false));
        ASSERT_TRUE(small.ResizeInto(&big));  // AddressSanitizer watches the reads
        EXPECT_EQ(At(big, 0, 0), At(small, 0, 0));
    }
    GImage other;
    ASSERT_TRUE(other.Create(2, 2, 3, false));
    EXPECT_FALSE(small.ResizeInto(&other));  // bytes per pixel differ
}

TEST(GImage, AlphaOperations)
{
    GImage dst, src;
    ASSERT_TRUE(dst.Create(2, 1, 4, false));
    ASSERT_TRUE(src.Create(2, 1, 4, false));
    dst.SetPixel(0, 0, 0x10203040);
    dst.SetPixel(1, 0, 0x10203040);
    src.SetPixel(0, 0, 0x00C8C8C8);  // alpha 0
    src.SetPixel(1, 0, 0xFF0A141E);  // alpha 255
    // Source alpha 0 keeps the destination's colour and 255 replaces it. The result is opaque both
    // times, although the destination's alpha was 0x10.
    ASSERT_TRUE(dst.BlendFrom(&src));
    EXPECT_EQ(At(dst, 0, 0), (Pixel{0x40, 0x30, 0x20, 255}));
    EXPECT_EQ(At(dst, 1, 0), (Pixel{0x1E, 0x14, 0x0A, 255}));
    EXPECT_FALSE(dst.BlendFrom(nullptr));
    GImage other;
    ASSERT_TRUE(other.Create(1, 1, 4, false));
    EXPECT_FALSE(dst.BlendFrom(&other));

    struct Case {
        std::uint8_t value, threshold;
        Pixel alphasBefore, alphasAfter;
    };
    // Alphas above the threshold become the larger of value and threshold; the others stay. With
    // 128 and 0, alpha 1 turns into 128 but 0 remains. With 10 and 200, alpha 201 turns into 200,
    // not 10.
    const Case caps[] = {
        {128, 0, {0, 1, 200, 255}, {0, 128, 128, 128}},
        {10, 200, {0, 200, 201, 255}, {0, 200, 200, 200}},
    };
    for (const Case& c : caps) {
        GImage image;
        ASSERT_TRUE(image.Create(2, 2, 4, true));
        for (int i = 0; i < 4; ++i) {
            image.SetPixel(i % 2, i / 2, static_cast<std::uint32_t>(c.alphasBefore[static_cast<std::size_t>(i)]) << 24);
        }
        image.CapAlpha(c.value, c.threshold);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(At(image, i % 2, i / 2)[3], c.alphasAfter[static_cast<std::size_t>(i)]);
        }
    }

    GImage image;
    ASSERT_TRUE(image.Create(2, 2, 4, false));
    for (int i = 0; i < 4; ++i) {
        image.SetPixel(i % 2, i / 2, 0xFF000000u);
    }
    ASSERT_TRUE(image.BuildMipmaps());
    // 255 × 0.5 is 127.5, cut to 127. The smaller level has to exist before this call, since it is
    // scaled along with the image.
    image.ScaleAlpha(0.5f);
    EXPECT_EQ(At(image, 1, 1)[3], 127);
    EXPECT_EQ(At(*image.GetMipmaps().At(1), 0, 0)[3], 127);
    // The expected result is 0; clamping to the byte range would give 255.
    image.ScaleAlpha(1e20f);  // out of any integer's range: no undefined conversion
    EXPECT_EQ(At(image, 0, 0)[3], 0);
}

TEST(GImage, PasteCopyAndFlip)
{
    GImage image, patch;
    ASSERT_TRUE(image.Create(4, 4, 4, false));
    ASSERT_TRUE(patch.Create(2, 2, 4, false));
    for (int i = 0; i < 4; ++i) {
        patch.SetPixel(i % 2, i / 2, 0xFFFFFFFF);
    }
    EXPECT_FALSE(image.Paste(3, 3, &patch));
    EXPECT_FALSE(image.Paste(-1, 0, &patch));
    ASSERT_TRUE(image.Paste(2, 2, &patch));
    // Still zero as Create left it: the two refused pastes wrote nothing, and the accepted one
    // begins at column 2.
    EXPECT_EQ(At(image, 1, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(image, 2, 3), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(At(image, 3, 2), (Pixel{255, 255, 255, 255}));

    Fill(image);
    // Arguments are x, y, width, height. 1 + 3 and 2 + 2 both equal 4, so the region just touches
    // the edges; below, 2 + 3 is too wide.
    const auto region = image.CopyRegion(1, 2, 3, 2, false);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(At(*region, 0, 0), At(image, 1, 2));
    EXPECT_EQ(At(*region, 2, 1), At(image, 3, 3));
    EXPECT_EQ(image.CopyRegion(2, 2, 3, 1, false), nullptr);
    EXPECT_EQ(image.CopyRegion(0, 0, 0, 1, false), nullptr);

    const Pixel top = At(image, 1, 0);
    ASSERT_TRUE(image.FlipVertical());
    EXPECT_EQ(At(image, 1, 3), top);
}

}  // namespace
