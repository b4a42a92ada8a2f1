#include "framework/GGifDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "framework/GFile.h"
#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "testkit/ImageBytes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Bytes;
using testkit::GifBuilder;
using Pixel = std::array<std::uint8_t, 4>;
using Colours = std::vector<std::array<std::uint8_t, 3>>;

const Colours kColours = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 40}};

Pixel At(const GImage& image, int x, int y)
{
    Pixel p;
    std::memcpy(p.data(), image.GetPixels() + (y * image.GetWidth() + x) * 4, 4);
    return p;
}

class GifTest : public ::testing::Test {
protected:
    bool Load(const Bytes& bytes)
    {
        GFile file;
        return file.Open(dir_.Write("a.gif", bytes).c_str(), true) && frames_.LoadGif(&file);
    }
    void TearDown() override { frames_.DeleteAll(); }

    testkit::TempDir dir_;
    GImageList frames_;
};

TEST_F(GifTest, FramesAreDrawnTurnedAndOverThePreviousOne)
{
    const Bytes gif = GifBuilder(3, 1)
                          .GlobalPalette(kColours, 2)
                          .Image(0, 0, 3, 1, {0, 1, 2}, 2)
                          .Transparent(3)
                          .Comment("second frame")
                          .Image(1, 0, 2, 1, {3, 0}, 2)
                          .Build();
    ASSERT_TRUE(Load(gif));
    ASSERT_EQ(frames_.Size(), 2u);
    const GImage& first = *frames_.At(0);
    EXPECT_EQ(At(first, 0, 0), (Pixel{0, 0, 30, 255}));
    EXPECT_EQ(At(first, 1, 0), (Pixel{0, 20, 0, 255}));
    EXPECT_EQ(At(first, 2, 0), (Pixel{10, 0, 0, 255}));
    // Second frame: its indices 3, 0 land reversed at x = 1 and 2; index 3
    // is transparent and still replaces the colour below it.
    const GImage& second = *frames_.At(1);
    EXPECT_EQ(At(second, 0, 0), (Pixel{0, 0, 30, 255}));
    EXPECT_EQ(At(second, 1, 0), (Pixel{10, 0, 0, 255}));
    EXPECT_EQ(At(second, 2, 0), (Pixel{40, 40, 40, 0}));
}

TEST_F(GifTest, LocalPalettesInterlacingAndClipping)
{
    // A 1 × 8 interlaced image: stored rows come in pass order.
    const Bytes passOrder = {0, 4, 2, 6, 1, 3, 5, 7};
    Colours grey(8);
    for (std::uint8_t i = 0; i < 8; ++i) {
        grey[i] = {i, i, i};
    }
    const Bytes gif = GifBuilder(2, 8).Image(0, 0, 1, 8, passOrder, 3, true, &grey, 3)
                          // Half of this image lies right of the screen.
                          .Image(1, 0, 2, 1, {5, 6}, 3, false, &grey, 3)
                          .Build();
    ASSERT_TRUE(Load(gif));
    ASSERT_EQ(frames_.Size(), 2u);
    for (int y = 0; y < 8; ++y) {
        // Turned by 180 degrees: row y shows stored row 7 - y.
        EXPECT_EQ(At(*frames_.At(0), 0, y)[0], 7 - y);
        EXPECT_EQ(At(*frames_.At(0), 1, y), (Pixel{255, 255, 255, 255}));  // outside the image
    }
    EXPECT_EQ(At(*frames_.At(1), 1, 0)[0], 6);
}

TEST_F(GifTest, LargeImagesRoundTrip)
{
    // Enough codes to fill the table and widen to 12 bits, with and without
    // clear codes along the way.
    const int w = 256, h = 256;
    Bytes indices(static_cast<std::size_t>(w) * h);
    std::uint32_t seed = 1;
    for (auto& v : indices) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<std::uint8_t>((seed >> 16) % 7);
    }
    for (int clearEvery : {0, 300}) {
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(DecodeGifLzw(testkit::GifLzw(indices, 8, clearEvery), 8, w, h, false, out));
        EXPECT_EQ(out, indices) << clearEvery;
    }
}

TEST_F(GifTest, BadDataFailsTheFrameOrTheFile)
{
    ASSERT_TRUE(Load(GifBuilder(4, 4).Build()));  // header and trailer only
    EXPECT_TRUE(frames_.Empty());
    EXPECT_FALSE(Load({'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Code 7 with minimum code size 2 while the next free code is 6.
    const Bytes badCode = {0x04 | (0x07 << 3), 0x00};
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(DecodeGifLzw(badCode, 2, 2, 2, false, out));
    EXPECT_FALSE(DecodeGifLzw(testkit::GifLzw({1, 1}, 2), 2, 0, 2, false, out));
    EXPECT_FALSE(DecodeGifLzw(testkit::GifLzw({1, 1}, 2), 9, 2, 1, false, out));

    ASSERT_TRUE(Load(GifBuilder(2, 2).RawImage(0, 0, 2, 2, 2, badCode).Image(0, 0, 1, 1, {1}, 2).Build()));
    EXPECT_EQ(frames_.Size(), 1u);  // the bad image is skipped
    frames_.DeleteAll();

    Bytes cut = GifBuilder(2, 2).Image(0, 0, 2, 2, {1, 2, 3, 0}, 2).Build();
    cut.resize(cut.size() - 4);  // inside the image's data blocks
    EXPECT_FALSE(Load(cut));

    Bytes huge = GifBuilder(1, 1).Build();
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 × 65535 screen
    EXPECT_FALSE(Load(huge));
}

}  // namespace
