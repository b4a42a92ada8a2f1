/*
 * Checks that the texture cache reads an image once per key and makes one renderer texture for it.
 * FindOrLoad runs the loader and returns the cached pixels; GetGLTexture uploads them and keeps
 * the texture's number in the entry until ForgetRenderer sets it back to -1. A fake loader serves
 * images from one global map and counts reads in another, while a recording renderer counts the
 * uploads. The maps are shared by the tests, so they are filled afresh before each test that uses
 * them.
 */
#include "engine/render/j4TextureCache.h"

#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "testkit/DebugCapture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::RecordingRenderer;

// A file system of 2x2 ARGB8888 images for the cache's reader: each path
// holds one texel value; reads are counted per path.
std::map<std::string, std::uint32_t> files;
std::map<std::string, int> reads;

bool FakeLoader(const char* path, j4PixelMapImage* image)
{
    // Counted before the look-up, so that a failed read counts too; the test of the unreadable
    // image relies on this.
    ++reads[path];
    auto found = files.find(path);
    if (found == files.end()) {
        return false;
    }
    image->format = 18;
    image->bytesPerPixel = 4;
    image->width = 2;
    image->height = 2;
    // Two by two texels of 4 bytes make 16 bytes, owned by the image from here on.
    image->pixels.reset(new std::uint8_t[16]);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(image->pixels.get() + 4 * i, &found->second, 4);
    }
    return true;
}

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = {{"tex\\0000000A.tga", 0xFF102030u}, {"tex\\0000000B.tga", 0xFF405060u}};
        reads.clear();
        cache.SetLoader(&FakeLoader);
    }

    j4TextureCache cache;
};

TEST_F(TextureCache, TwoTexturesOfOneImageShareOneReadAndOneRendererTexture)
{
    std::int32_t format[2] = {}, bpp[2] = {}, width[2] = {}, height[2] = {};
    std::uint8_t* first =
        cache.FindOrLoad(0xA, "tex\\0000000A.tga", &format[0], &bpp[0], &width[0], &height[0], nullptr);
    std::uint8_t* second =
        cache.FindOrLoad(0xA, "tex\\0000000A.tga", &format[1], &bpp[1], &width[1], &height[1], nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(reads["tex\\0000000A.tga"], 1);
    // Both textures learn what the shared image is, not only the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(format[i], 18);
        EXPECT_EQ(bpp[i], 4);
        EXPECT_EQ(width[i], 2);
        EXPECT_EQ(height[i], 2);
    }

    RecordingRenderer renderer;
    const std::int32_t id1 = cache.GetGLTexture(0xA, &renderer, first, 18, 2, 2, nullptr, true, true, 1, 1);
    // The different modes have no effect: the key already has a texture in this renderer, so its
    // number is returned and nothing is uploaded.
    const std::int32_t id2 = cache.GetGLTexture(0xA, &renderer, second, 18, 2, 2, nullptr, false, false, 0, 0);
    EXPECT_GT(id1, 0);
    EXPECT_EQ(id1, id2);
    ASSERT_EQ(renderer.Count("UploadTexture"), 1u);
    // The upload carries the image's own description and the first caller's modes.
    const auto& args = renderer.Last("UploadTexture")->args;
    EXPECT_EQ(args[1], 18);
    EXPECT_EQ(args[2], 2);
    EXPECT_EQ(args[5], 1);  // wrapU
    EXPECT_EQ(cache.Find(0xA)->TextureId, id1);
    // The cache belongs to the fixture and outlives this local renderer, so it has to let go of
    // the renderer first.
    cache.ForgetRenderer(&renderer);
}

TEST_F(TextureCache, AnUnreadableImageIsRememberedAsAbsent)
{
    testkit::DebugCapture debug;
    std::int32_t width = 77;
    // Outputs the caller does not want may be null. The width starts at 77 to show that a failed
    // read leaves it as it was.
    EXPECT_EQ(cache.FindOrLoad(0xC, "tex\\0000000C.tga", nullptr, nullptr, &width, nullptr, nullptr), nullptr);
    EXPECT_EQ(cache.FindOrLoad(0xC, "tex\\0000000C.tga", nullptr, nullptr, &width, nullptr, nullptr), nullptr);
    EXPECT_EQ(reads["tex\\0000000C.tga"], 1);
    EXPECT_EQ(width, 77);  // nothing described
    EXPECT_TRUE(debug.Contains("0000000C.tga"));
    // The entry exists although it has no pixels, and that is what keeps the second call from
    // reading the file again.
    ASSERT_NE(cache.Find(0xC), nullptr);

    // Nothing to upload: no renderer texture, and no call.
    RecordingRenderer renderer;
    EXPECT_EQ(cache.GetGLTexture(0xC, &renderer, nullptr, 18, 2, 2, nullptr, false, false, 0, 0), -1);
    EXPECT_EQ(renderer.Count("UploadTexture"), 0u);
}

TEST_F(TextureCache, AKeyNeverLoadedUploadsTheCallersPixelsEveryTime)
{
    RecordingRenderer renderer;
    const std::uint8_t pixels[16] = {};
    // The key never went through FindOrLoad, so there is no entry to keep a texture number in, and
    // GetGLTexture does not make one. The caller ends up with two separate textures.
    const std::int32_t a = cache.GetGLTexture(0x55, &renderer, pixels, 18, 2, 2, nullptr, false, false, 0, 0);
    const std::int32_t b = cache.GetGLTexture(0x55, &renderer, pixels, 18, 2, 2, nullptr, false, false, 0, 0);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(renderer.Count("UploadTexture"), 2u);
    EXPECT_EQ(cache.Find(0x55), nullptr);
}

// Keys whose signed 32-bit differences disagree with their order as numbers:
// every one must be found again after all were inserted.
TEST_F(TextureCache, KeysAreFoundWhateverTheirHighBits)
{
    // Ordered by the sign of their 32-bit difference, these keys run in a circle: 0x40000000 comes
    // before 0x80000000, that before 0xC0000000, that before 1, and 1 before 0x40000000 again. A
    // search that relies on one consistent order could miss some of them.
    const std::uint32_t keys[] = {1u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 2u, 0x80000001u, 0xC0000000u, 0x40000000u};
    for (std::uint32_t key : keys) {
        // The texel is the key itself, so a look-up that lands on the wrong entry shows up as a
        // wrong texel below.
        files["k" + std::to_string(key)] = key;
        ASSERT_NE(
            cache.FindOrLoad(key, ("k" + std::to_string(key)).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr),
            nullptr);
    }
    for (std::uint32_t key : keys) {
        const j4TextureCacheEntry* entry = cache.Find(key);
        ASSERT_NE(entry, nullptr) << key;
        std::uint32_t texel;
        std::memcpy(&texel, entry->Image.pixels.get(), 4);
        EXPECT_EQ(texel, key);
        // A second look-up reads nothing again.
        cache.FindOrLoad(key, ("k" + std::to_string(key)).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(reads["k" + std::to_string(key)], 1) << key;
    }
    EXPECT_EQ(cache.Size(), std::size(keys));
}

TEST_F(TextureCache, ARendererThatGoesTakesItsTexturesWithIt)
{
    std::uint8_t* pixels = cache.FindOrLoad(0xB, "tex\\0000000B.tga", nullptr, nullptr, nullptr, nullptr, nullptr);
    std::int32_t first;
    {
        RecordingRenderer renderer;
        first = cache.GetGLTexture(0xB, &renderer, pixels, 18, 2, 2, nullptr, false, false, 0, 0);
        EXPECT_GT(first, 0);
        cache.ForgetRenderer(&renderer);
    }
    EXPECT_EQ(cache.Find(0xB)->TextureId, -1);

    RecordingRenderer other;
    // The image outlives the first renderer: the same pixels go to the new one without another
    // call of FindOrLoad.
    EXPECT_GT(cache.GetGLTexture(0xB, &other, pixels, 18, 2, 2, nullptr, false, false, 0, 0), 0);
    EXPECT_EQ(other.Count("UploadTexture"), 1u);
    cache.ForgetRenderer(&other);
}

TEST(TextureCacheInstance, RenderersForgetTheirTexturesInTheProgramsCache)
{
    files = {{"p\\00000F00.tga", 0xFFFFFFFFu}};
    j4TextureCache& cache = j4TextureCache::Instance();
    // The program's cache outlives this test, so the loader it had is kept and put back at the
    // end.
    const j4PixelMapLoader previous = cache.SetLoader(&FakeLoader);
    std::uint8_t* pixels = cache.FindOrLoad(0xF00, "p\\00000F00.tga", nullptr, nullptr, nullptr, nullptr, nullptr);
    {
        // ForgetRenderer is not called here: the end of the renderer's life must itself clear the
        // number in the program's cache. The tests with a cache of their own make that call
        // themselves.
        RecordingRenderer renderer;
        EXPECT_GT(cache.GetGLTexture(0xF00, &renderer, pixels, 18, 2, 2, nullptr, false, false, 0, 0), 0);
    }
    EXPECT_EQ(cache.Find(0xF00)->TextureId, -1);
    cache.SetLoader(previous);
}

}  // namespace
