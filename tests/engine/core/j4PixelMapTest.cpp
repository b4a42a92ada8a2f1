// The TGA codec, conversions and mipmap chains of pixel maps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/j4File.h"
#include "engine/core/j4PixelMap.h"
#include "testkit/DebugCapture.h"
#include "testkit/PixelMapBytes.h"
#include "testkit/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Receives the outputs of one read and owns both maps. The sizes start at -1 so that a refused
// read can be seen to have left them alone. Pass it by reference, since a copy would free the same
// maps twice.
struct ReadResult {
    std::uint8_t* map = nullptr;
    std::int32_t format = -1, bytesPerTexel = -1, width = -1, height = -1;
    std::uint8_t* palette = nullptr;

    ~ReadResult()
    {
        // After a refused read both pointers are still null and are passed on like that.
        FreePixelMap(map);
        FreePixelMap(palette);
    }
    // Covers the top level alone and needs a map, so callers assert that the map is not null
    // first.
    Bytes Texels() const { return Bytes(map, map + width * height * bytesPerTexel); }
};

void Read(const std::string& bytes, ReadResult& r)
{
    auto* stream = new testkit::MemoryStream(bytes);
    r.map = ReadTgaPixelMap(stream, &r.format, &r.bytesPerTexel, &r.width, &r.height, &r.palette);
    // The reader has to close the stream whether it accepts the file or refuses it, and must leave
    // the caller's reference in place; the state could not be asked for otherwise.
    EXPECT_EQ(stream->GetState(), j4FileStream::StateClosed);
    stream->Release();
}

std::uint8_t* Copy(const Bytes& texels)
{
    // The size passed is that of the top level, while the mipmap tests go on to read levels behind
    // it, up to byte 84 for a picture of 64 bytes. The room for these has to come from
    // AllocatePixelMap.
    std::uint8_t* map = AllocatePixelMap(texels.size());
    std::memcpy(map, texels.data(), texels.size());
    return map;
}

TEST(j4PixelMapTest, EveryOriginGivesTheSameTopRowFirstMap)
{
    // The picture A B / C D as 32-bit texels; each origin stores it differently.
    const Bytes a{1, 2, 3, 4}, b{5, 6, 7, 8}, c{9, 10, 11, 12}, d{13, 14, 15, 16};
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    const struct {
        std::uint8_t descriptor;
        Bytes fileOrder;
    } cases[] = {
        {0x00, cat({c, d, a, b})},  // bottom-left
        {0x10, cat({d, c, b, a})},  // bottom-right
        {0x20, cat({a, b, c, d})},  // top-left
        {0x30, cat({b, a, d, c})},  // top-right
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.descriptor);
        testkit::RawTga tga;
        tga.width = 2;
        tga.height = 2;
        // The low four bits of the descriptor count the alpha bits, 8 here. Bit 0x10 means right
        // to left and 0x20 top to bottom, so 0x30 stores the top row first but B before A.
        tga.descriptor = static_cast<std::uint8_t>(test.descriptor | 8);
        tga.texels = test.fileOrder;
        ReadResult r;
        Read(tga.Bytes(), r);
        ASSERT_NE(r.map, nullptr);
        EXPECT_EQ(r.format, TextureARGB8888);
        EXPECT_EQ(r.bytesPerTexel, 4);
        EXPECT_EQ(r.width, 2);
        EXPECT_EQ(r.height, 2);
        EXPECT_EQ(r.palette, nullptr);
        EXPECT_EQ(r.Texels(), cat({a, b, c, d}));
    }
}

TEST(j4PixelMapTest, FormatFollowsDepthAndImageType)
{
    const struct {
        std::uint8_t type, depth;
        std::int32_t format;
    } cases[] = {
        {3, 8, TextureIntensity8},
        {2, 16, TextureARGB1555},
        {2, 24, TextureRGB888},
        {2, 32, TextureARGB8888},
    };
    for (const auto& test : cases) {
        testkit::RawTga tga;
        tga.imageType = test.type;
        tga.depth = test.depth;
        // The id lies between header and pixels. A reader that did not skip it would return its
        // letters instead of 0x5A.
        tga.imageId = "skipped";
        // Bytes for a single texel: width and height stay at the defaults of RawTga, and the
        // comparison below holds for a picture of 1 x 1.
        tga.texels.assign(test.depth / 8, 0x5A);
        ReadResult r;
        Read(tga.Bytes(), r);
        ASSERT_NE(r.map, nullptr) << int(test.depth);
        EXPECT_EQ(r.format, test.format);
        EXPECT_EQ(r.Texels(), Bytes(test.depth / 8, 0x5A));
    }
}

TEST(j4PixelMapTest, ColourMappedImageGetsAnArgbPalette)
{
    testkit::RawTga tga;
    tga.imageType = 1;
    tga.depth = 8;
    tga.width = 2;
    // The file's map starts at index 1, so its first three bytes become palette entry 1 and the
    // texel value 1 selects them. Bytes 10 20 30 are blue, green and red and turn into 0xFF302010.
    tga.mapFirst = 1;
    tga.mapLength = 2;
    tga.colorMap = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};  // blue, green, red each
    tga.texels = {1, 2};
    ReadResult r;
    Read(tga.Bytes(), r);
    ASSERT_NE(r.map, nullptr);
    EXPECT_EQ(r.format, TexturePalette8);
    EXPECT_EQ(r.bytesPerTexel, 1);
    ASSERT_NE(r.palette, nullptr);
    std::uint32_t entries[4];
    // Copied into 32-bit words because the palette comes back as a byte pointer.
    std::memcpy(entries, r.palette, sizeof entries);
    EXPECT_EQ(entries[0], 0xFF000000u);  // not in the map: opaque black
    EXPECT_EQ(entries[1], 0xFF302010u);
    EXPECT_EQ(entries[2], 0xFF605040u);
    EXPECT_EQ(entries[3], 0xFF000000u);
}

TEST(j4PixelMapTest, HeadersThatDoNotFitTheFileAreRefused)
{
    testkit::RawTga good;
    good.width = 2;
    good.height = 2;
    // 2 x 2 texels of 4 bytes make 16, which with the header of 18 bytes gives a file of 34. The
    // case cut to 18 + 15 is therefore a single byte short.
    good.texels.assign(16, 7);
    const auto with = [&](auto change) {
        // Works on a copy, so the changes of one case do not carry over into the next.
        testkit::RawTga t = good;
        change(t);
        return t.Bytes();
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header cut short", good.Bytes().substr(0, 10)},
        {"pixels cut short", good.Bytes().substr(0, 18 + 15)},
        {"zero width", with([](testkit::RawTga& t) { t.width = 0; })},
        {"size far beyond the file", with([](testkit::RawTga& t) { t.width = t.height = 16000; })},
        {"side over the limit", with([](testkit::RawTga& t) { t.width = 0xFFFF; })},
        {"12-bit texels", with([](testkit::RawTga& t) { t.depth = 12; })},
        {"run-length compressed", with([](testkit::RawTga& t) { t.imageType = 10; })},
        {"no image type", with([](testkit::RawTga& t) { t.imageType = 0; })},
        {"8-bit true colour", with([](testkit::RawTga& t) { t.depth = 8; })},
        {"colour-mapped without a map", with([](testkit::RawTga& t) {
             t.imageType = 1;
             t.depth = 8;
         })},
        {"colour map past 256 entries", with([](testkit::RawTga& t) {
             t.imageType = 1;
             t.depth = 8;
             // Two entries from 255 on would end at index 256, one past what an 8-bit texel can
             // select. The six map bytes are there, so it is the range that is wrong and not the
             // length of the file.
             t.mapFirst = 255;
             t.mapLength = 2;
             t.colorMap.assign(6, 0);
         })},
        {"id longer than the file", with([](testkit::RawTga& t) {
             // The file is still 34 bytes long, but one of the 16 bytes after the header now
             // belongs to the id, which leaves 15 for the pixels. A check that forgets the id
             // would accept it.
             t.imageId = "x";
             t.texels.resize(15);
         })},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Made anew for each case and before the read, so a message from an earlier case cannot
        // satisfy the check below.
        testkit::DebugCapture debug;
        ReadResult r;
        Read(test.bytes, r);
        EXPECT_EQ(r.map, nullptr);
        EXPECT_EQ(r.width, -1);  // outputs untouched
        EXPECT_EQ(r.palette, nullptr);
        EXPECT_TRUE(debug.Contains("ReadTgaPixelMap"));
    }
}

TEST(j4PixelMapTest, WrittenMapsAreBottomUpFilesThatReadBackEqual)
{
    testkit::TempDir dir;
    const std::string path = dir.File("00000001.tga");
    const Bytes texels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};  // 3 x 2 RGB888
    auto* file = new j4File;
    ASSERT_TRUE(file->Open(path.c_str(), j4File::ModeWrite));
    EXPECT_TRUE(WriteTgaPixelMap(file, texels.data(), TextureRGB888, 3, 2));
    // Let go before the file is read back through its path.
    file->Release();

    const std::string bytes = testkit::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 18u + 18u);
    EXPECT_EQ(bytes[2], 2);      // true colour
    EXPECT_EQ(bytes[16], 24);    // depth
    EXPECT_EQ(bytes[17], 0);     // bottom-left origin
    // A row takes 3 x 3 = 9 bytes without padding, so the second row begins with the value 10 and
    // must directly follow the 18-byte header.
    EXPECT_EQ(bytes[18], 10);    // the last row first

    ReadResult r;
    Read(bytes, r);
    ASSERT_NE(r.map, nullptr);
    EXPECT_EQ(r.Texels(), texels);

    // A palette has no TGA form here; the stream is closed all the same.
    file = new j4File;
    ASSERT_TRUE(file->Open(dir.File("p.tga").c_str(), j4File::ModeWrite));
    EXPECT_FALSE(WriteTgaPixelMap(file, texels.data(), TexturePalette8, 3, 2));
    EXPECT_EQ(file->GetState(), j4FileStream::StateClosed);
    file->Release();
}

TEST(j4PixelMapTest, ConversionsOfTheTable)
{
    std::uint8_t out[8] = {};
    const std::uint8_t grey[] = {0x12};
    ASSERT_TRUE(ConvertPixelFormat(out, TextureAlphaIntensity88, grey, TextureIntensity8, 1));
    // Intensity goes into the low byte, and the alpha that the source lacks is filled in as 0xFF.
    EXPECT_EQ(out[0] | out[1] << 8, 0xFF12);

    const std::uint8_t rgb[] = {0x08, 0x0C, 0xF8};  // b0, b1, b2
    ASSERT_TRUE(ConvertPixelFormat(out, TextureRGB565, rgb, TextureRGB888, 1));
    // The low bits are dropped: 0x08 >> 3 = 1, 0x0C >> 2 = 3 and 0xF8 >> 3 = 31, with b2 in the
    // top field.
    EXPECT_EQ(out[0] | out[1] << 8, (31 << 11) | (3 << 5) | 1);
    // Both four-byte targets give the same bytes here: the three source bytes in their order, then
    // an opaque alpha.
    for (const std::int32_t to : {TextureARGB8888, TextureBGRA8888}) {
        ASSERT_TRUE(ConvertPixelFormat(out, to, rgb, TextureRGB888, 1));
        EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x08, 0x0C, 0xF8, 0xFF}));
    }

    const std::uint8_t argb[] = {0x1F, 0x2F, 0x3F, 0x4F};
    ASSERT_TRUE(ConvertPixelFormat(out, TextureARGB4444, argb, TextureARGB8888, 1));
    // The high half of each byte is kept, first byte lowest. Rounding would give 0x5432 instead.
    EXPECT_EQ(out[0] | out[1] << 8, 0x4321);

    // A pair of formats without a conversion is reported by the return value.
    EXPECT_FALSE(ConvertPixelFormat(out, TextureRGB565, argb, TextureARGB8888, 1));
}

TEST(j4PixelMapTest, SquareChainGoesDownToOneTexel)
{
    // Every byte of a texel holds the same value; one block averages 3.25.
    const int values[16] = {0, 4, 8, 12, 2, 7, 10, 14, 16, 20, 24, 28, 18, 22, 26, 30};
    Bytes texels;
    for (const int v : values) {
        texels.insert(texels.end(), 4, static_cast<std::uint8_t>(v));
    }
    EXPECT_EQ(MipmapLevelCount(4, 4), 3);
    // 16 + 4 + 1 texels of 4 bytes. In the map the levels follow each other at bytes 0, 64 and 80.
    EXPECT_EQ(MipmapChainBytes(4, 4), 84u);
    std::uint8_t* map = Copy(texels);
    ASSERT_TRUE(BuildMipmaps(map, 4, 4, 4, TextureARGB8888));
    EXPECT_EQ(Bytes(map, map + 64), texels);
    // The first block is (0 + 4 + 2 + 7) / 4 = 3.25, cut to 3; the others come out even at 11, 19
    // and 27. The last level is (3 + 11 + 19 + 27) / 4 = 15.
    const Bytes level1 = {3, 3, 3, 3, 11, 11, 11, 11, 19, 19, 19, 19, 27, 27, 27, 27};
    EXPECT_EQ(Bytes(map + 64, map + 80), level1);
    EXPECT_EQ(Bytes(map + 80, map + 84), Bytes(4, 15));
    FreePixelMap(map);
}

TEST(j4PixelMapTest, OblongChainHalvesTheLongSideAfterTheShortOneEnds)
{
    const Bytes texels = {0, 10, 20, 30, 40, 50, 60, 70, 2, 12, 22, 32, 42, 52, 62, 72};
    // The chain is reckoned at four bytes a texel whatever the format, so 23 texels need 92 bytes.
    // The one-byte levels built below are still packed closely, at 16, 20 and 22.
    EXPECT_EQ(MipmapChainBytes(8, 2), (16u + 4u + 2u + 1u) * 4u);
    std::uint8_t* map = Copy(texels);
    ASSERT_TRUE(BuildMipmaps(map, 8, 2, 1, TextureIntensity8));
    // The first step averages blocks of 2 x 2: (0 + 10 + 2 + 12) / 4 = 6. With one row left, the
    // next steps average pairs: (6 + 26) / 2 = 16, then (16 + 56) / 2 = 36.
    EXPECT_EQ(Bytes(map + 16, map + 20), (Bytes{6, 26, 46, 66}));  // 4 x 1
    EXPECT_EQ(Bytes(map + 20, map + 22), (Bytes{16, 56}));         // 2 x 1
    EXPECT_EQ(map[22], 36);                                        // 1 x 1
    FreePixelMap(map);
}

TEST(j4PixelMapTest, PackedFormatsAverageByField)
{
    const auto le16 = [](int v) { return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; };
    const struct {
        std::int32_t format;
        int first, second;  // two texels, each used twice in the 2 x 2 block
        // Each field is averaged by itself and cut: red 62 / 4 gives 15, green 126 / 4 gives 31,
        // blue 2 / 4 gives 0. Averaging the whole 16-bit words would let one field spill into its
        // neighbour.
        int expected;
    } cases[] = {
        {TextureRGB565, 31 << 11, (63 << 5) | 1, (15 << 11) | (31 << 5)},
        {TextureARGB4444, 0xF0F1, 0x0F02, 0x7771},
    };
    for (const auto& test : cases) {
        Bytes texels;
        // The two texels lie on the diagonals, so both rows and both columns mix them.
        for (const int v : {test.first, test.second, test.second, test.first}) {
            const Bytes t = le16(v);
            texels.insert(texels.end(), t.begin(), t.end());
        }
        std::uint8_t out[2];
        ASSERT_TRUE(DownsamplePixelMap(texels.data(), out, test.format, 2, 2));
        EXPECT_EQ(out[0] | out[1] << 8, test.expected) << test.format;
    }
}

TEST(j4PixelMapTest, FormatsThatCannotBeAveragedGetZeroLevels)
{
    for (const std::int32_t format : {TexturePalette8, TextureARGB1555, TextureBGRA8888}) {
        const std::int32_t bpp = PixelFormatBytes(format);
        std::uint8_t* map = Copy(Bytes(4 * bpp, 0xEE));
        // BuildMipmaps still reports success: the picture stays usable, and the level behind it is
        // cleared instead of being left with stray bytes.
        ASSERT_TRUE(BuildMipmaps(map, 2, 2, bpp, format));
        EXPECT_EQ(Bytes(map, map + 4 * bpp), Bytes(4 * bpp, 0xEE));
        EXPECT_EQ(Bytes(map + 4 * bpp, map + 5 * bpp), Bytes(bpp, 0)) << format;
        FreePixelMap(map);
    }
}

TEST(j4PixelMapTest, LargeMapsGetTheirWholeChain)
{
    // 4096 x 4096 needs 13 levels; the chain must hold every one of them.
    EXPECT_EQ(MipmapLevelCount(4096, 4096), 13);
    // Adds up 4096², 2048² and so on down to 1, which makes 22369621 texels or 89478484 bytes.
    std::size_t texels = 0;
    for (std::size_t side = 4096; side >= 1; side /= 2) {
        texels += side * side;
    }
    EXPECT_EQ(MipmapChainBytes(4096, 4096), texels * 4);
    std::uint8_t* map = Copy(Bytes(4096u * 4096u * 4u, 0x40));
    ASSERT_TRUE(BuildMipmaps(map, 4096, 4096, 4, TextureARGB8888));
    // A picture of one value keeps that value through each averaging, so finding it in the very
    // last byte shows that the chain was built to its end.
    EXPECT_EQ(map[texels * 4 - 1], 0x40);  // the 1 x 1 level, last byte
    FreePixelMap(map);
}

}  // namespace
