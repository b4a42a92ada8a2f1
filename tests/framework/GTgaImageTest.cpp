/*
 * Checks how GImage reads and writes TGA files by passing real files through a temporary folder.
 * Byte images come from testkit::TgaBytes, are written to disk, and reach GImage::LoadTga through
 * an open GFile. The tests compare the pixels of accepted layouts, check that refused files leave
 * the image as it was, and read a saved image back.
 */
#include "framework/GTgaImage.h"

#include <gtest/gtest.h>

#include "framework/GFile.h"
#include "framework/GImage.h"
#include "testkit/ImageBytes.h"
#include "testkit/TempDir.h"

namespace {

using testkit::Bytes;

testkit::TgaOptions Options(std::uint8_t type, std::uint8_t depth, std::string id = "", std::uint16_t mapLength = 0)
{
    testkit::TgaOptions o;
    o.imageType = type;
    o.pixelDepth = depth;
    // The low four bits of a TGA descriptor count the alpha bits per pixel, so 32-bit images say 8
    // and the others 0.
    o.descriptor = depth == 32 ? 8 : 0;
    o.imageId = std::move(id);
    o.colorMapLength = mapLength;
    return o;
}

bool Load(GImage& image, const std::string& path)
{
    GFile file;
    return file.Open(path.c_str(), true) && image.LoadTga(&file, false);
}

TEST(GTgaImage, ReadsTrueColourImages)
{
    testkit::TempDir dir;
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const char* what;
        Bytes file;
        std::uint32_t bytesPerPixel;
        Bytes pixels;
    };
    const Case cases[] = {
        {"32-bit", testkit::TgaBytes(2, 2, rgba), 4, rgba},
        {"with an image ID", testkit::TgaBytes(2, 2, rgba, Options(2, 32, "made by hand")), 4, rgba},
        {"with an unused colour map", testkit::TgaBytes(2, 2, rgba, Options(2, 32, "", 3)), 4, rgba},
        {"24-bit", testkit::TgaBytes(2, 2, rgb, Options(2, 24)), 3, rgb},
    };
    for (const Case& c : cases) {
        GImage image;
        ASSERT_TRUE(Load(image, dir.Write("a.tga", c.file))) << c.what;
        EXPECT_EQ(image.GetBytesPerPixel(), c.bytesPerPixel) << c.what;
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(Bytes(image.GetPixels(), image.GetPixels() + image.GetSize()), c.pixels) << c.what;
    }
}

TEST(GTgaImage, RefusesWhatItCannotRead)
{
    testkit::TempDir dir;
    const Bytes rgba(16, 9);
    Bytes shortData = testkit::TgaBytes(2, 2, rgba);
    // A header of 18 bytes and 2 × 2 × 4 = 16 bytes of pixels make 34; this file ends at 33.
    shortData.pop_back();
    Bytes huge = testkit::TgaBytes(2, 2, rgba);
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;  // 65535 × 65535 in a 34-byte file
    const Bytes cases[] = {
        shortData,
        huge,
        testkit::TgaBytes(2, 2, rgba, Options(10, 32)),  // run-length encoded
        testkit::TgaBytes(2, 2, rgba, Options(1, 32)),
        testkit::TgaBytes(0, 2, rgba),
        Bytes(10, 0),
    };
    for (const Bytes& bytes : cases) {
        GImage image;
        // A loaded 1 × 1 image comes first so that a failed load which still altered the size
        // would show.
        ASSERT_TRUE(image.Create(1, 1, 4, false));
        EXPECT_FALSE(Load(image, dir.Write("bad.tga", bytes)));
        EXPECT_EQ(image.GetWidth(), 1);  // unchanged
    }
}

TEST(GTgaImage, SavedImagesReadBack)
{
    testkit::TempDir dir;
    GImage image;
    ASSERT_TRUE(image.Create(3, 2, 4, false));
    for (int i = 0; i < 6; ++i) {
        // The largest factor, 6, gives 0x060C1218: no byte carries into the next, so the six
        // pixels all differ.
        image.SetPixel(i % 3, i / 3, 0x01020304u * static_cast<std::uint32_t>(i + 1));
    }
    const std::string path = dir.File("CAPSCR000.TGA");
    ASSERT_TRUE(image.SaveTga(path.c_str()));
    const std::string bytes = testkit::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 18u + 24u);
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[17], 8);
    // Pixel (0, 0) is 0x01020304, whose blue is bits 16 to 23.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[18]), 0x02);  // blue first in the file

    GImage back;
    ASSERT_TRUE(Load(back, path));
    EXPECT_EQ(Bytes(back.GetPixels(), back.GetPixels() + 24), Bytes(image.GetPixels(), image.GetPixels() + 24));
}

}  // namespace
