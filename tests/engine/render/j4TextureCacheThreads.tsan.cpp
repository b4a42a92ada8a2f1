// The loader thread fills the texture cache while the main thread binds.
#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "engine/render/j4TextureCache.h"
#include "testkit/RecordingRenderer.h"

namespace {

// Ignores the path and touches no shared data, so the threads meet only in the cache and in the
// atomic counter.
bool OneTexelLoader(const char*, j4PixelMapImage* image)
{
    image->format = 18;
    image->bytesPerPixel = 4;
    image->width = 1;
    image->height = 1;
    image->pixels.reset(new std::uint8_t[4]{1, 2, 3, 4});
    return true;
}

TEST(TextureCacheThreads, LoaderThreadLoadsWhileTheMainThreadUploads)
{
    constexpr std::uint32_t kKeys = 200;
    j4TextureCache cache;
    cache.SetLoader(&OneTexelLoader);
    std::atomic<std::uint32_t> loaded{0};

    std::thread loader([&] {
        for (std::uint32_t key = 1; key <= kKeys; ++key) {
            cache.FindOrLoad(key, "x.tga", nullptr, nullptr, nullptr, nullptr, nullptr);
            // Stored after the load is done and paired with the acquire in the main loop: once
            // that thread reads n, keys 1 to n are in the cache.
            loaded.store(key, std::memory_order_release);
        }
    });

    testkit::RecordingRenderer renderer;
    std::uint32_t uploadedUpTo = 0;
    while (uploadedUpTo < kKeys) {
        const std::uint32_t ready = loaded.load(std::memory_order_acquire);
        for (std::uint32_t key = uploadedUpTo + 1; key <= ready; ++key) {
            // No pixels are passed, so a texture can only come from the image that the other
            // thread loaded.
            EXPECT_GT(cache.GetGLTexture(key, &renderer, nullptr, 18, 1, 1, nullptr, false, false, 0, 0), 0);
        }
        uploadedUpTo = ready;
        std::this_thread::yield();
    }
    // The thread refers to locals of this test, so it must end before they do.
    loader.join();
    EXPECT_EQ(cache.Size(), kKeys);
    EXPECT_EQ(renderer.Count("UploadTexture"), kKeys);
    cache.ForgetRenderer(&renderer);
}

}  // namespace
