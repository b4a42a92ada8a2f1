// A texture keeps renderer textures across frames, and renderers can be
// destroyed before it: the texture must give its ids back to the renderer
// that made them while it exists, never call one that is gone, and upload
// again for whichever renderer binds it next.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"
#include "testkit/GraphFixture.h"
#include "testkit/RecordingRenderer.h"

namespace {

using testkit::MakeNode;
using testkit::RecordingRenderer;
using testkit::Ref;

// The cache's map of a managed texture: not the texture's to free.
std::uint8_t sharedMap[16] = {7};

// A texture owning one 2 x 2 "ARGB8888" map, or showing the cache's.
Ref<j4Texture> OneMap(bool managed)
{
    Ref<j4Texture> texture = MakeNode<j4Texture>("tex");
    EXPECT_TRUE(texture->AllocatePixelMaps(1));
    texture->IsManaged = managed;
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = texture->Height = 2;
    if (managed) {
        texture->PixelMapArray[0] = sharedMap;
    } else {
        texture->PixelMapArray[0] = AllocatePixelMap(MipmapChainBytes(2, 2));
        std::memset(texture->PixelMapArray[0], 7, 16);
    }
    return texture;
}

std::vector<double> DeletedIds(const RecordingRenderer& renderer)
{
    std::vector<double> ids;
    for (const auto& call : renderer.CallsOf("DeleteTexture")) {
        ids.push_back(call.args[0]);
    }
    return ids;
}

TEST(j4TextureRenderer, ATextureThatGoesFirstGivesItsIdsBack)
{
    RecordingRenderer renderer;
    Ref<j4Texture> texture = OneMap(false);
    texture->Bind(&renderer, 0, 0);
    const double id = texture->PixelMapHandleArray[0];
    ASSERT_GT(id, 0);
    texture = Ref<j4Texture>();
    EXPECT_EQ(DeletedIds(renderer), std::vector<double>{id});
}

TEST(j4TextureRenderer, ARendererThatGoesFirstIsNeverCalledAgain)
{
    Ref<j4Texture> texture = OneMap(false);
    auto renderer = std::make_unique<RecordingRenderer>();
    texture->Bind(renderer.get(), 0, 0);
    ASSERT_GT(texture->PixelMapHandleArray[0], 0);
    // The renderer's textures went with it; AddressSanitizer reports any call
    // the texture still makes to it.
    renderer.reset();
    texture = Ref<j4Texture>();
}

TEST(j4TextureRenderer, TheNextRendererGetsTheMapsUploadedAnew)
{
    Ref<j4Texture> texture = OneMap(false);
    auto first = std::make_unique<RecordingRenderer>();
    texture->Bind(first.get(), 0, 0);
    first.reset();

    RecordingRenderer second;
    second.UploadTexture(nullptr, TextureARGB8888, 1, 1, 0, false, false, 0, 0);  // takes the first id
    texture->Bind(&second, 0, 0);
    ASSERT_EQ(second.Count("UploadTexture"), 2u);
    const double id = texture->PixelMapHandleArray[0];
    EXPECT_EQ(second.Last("SetStageTexture")->args[0], id);
    EXPECT_TRUE(DeletedIds(second).empty());

    texture = Ref<j4Texture>();
    EXPECT_EQ(DeletedIds(second), std::vector<double>{id});
}

TEST(j4TextureRenderer, ASecondRendererTakesOverFromALiveFirst)
{
    RecordingRenderer first;
    RecordingRenderer second;
    Ref<j4Texture> texture = OneMap(false);
    texture->Bind(&first, 0, 0);
    const double firstId = texture->PixelMapHandleArray[0];
    texture->Bind(&second, 0, 0);
    // The first renderer's id is given back to it, not to the second.
    EXPECT_EQ(DeletedIds(first), std::vector<double>{firstId});
    EXPECT_EQ(second.Count("UploadTexture"), 1u);
    texture->Bind(&second, 0, 0);
    EXPECT_EQ(second.Count("UploadTexture"), 1u);
    texture = Ref<j4Texture>();
    EXPECT_EQ(DeletedIds(first).size(), 1u);
    EXPECT_EQ(DeletedIds(second).size(), 1u);
}

// Hands out one id per renderer, as the cache does after a renderer went.
class CountingCache : public j4ManagedPixelMaps {
public:
    std::uint8_t* FindOrLoad(std::uint32_t, const char*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                             std::uint8_t**) override
    {
        return nullptr;
    }
    std::int32_t GetGLTexture(std::uint32_t, j4Renderer*, const std::uint8_t*, std::int32_t, std::int32_t,
                              std::int32_t, const std::uint8_t*, bool, bool, std::int32_t, std::int32_t) override
    {
        return ++requests + 40;
    }
    int requests = 0;
};

TEST(j4TextureRenderer, AManagedTextureAsksTheCacheAgainForANewRenderer)
{
    CountingCache cache;
    SetManagedPixelMaps(&cache);
    Ref<j4Texture> texture = OneMap(true);
    {
        RecordingRenderer first;
        texture->Bind(&first, 0, 0);
        texture->Bind(&first, 0, 0);
        EXPECT_EQ(cache.requests, 1);
    }
    RecordingRenderer second;
    texture->Bind(&second, 0, 0);
    EXPECT_EQ(cache.requests, 2);
    EXPECT_EQ(second.Last("SetStageTexture")->args[0], 42);
    // The cache's ids are the cache's to give back.
    texture = Ref<j4Texture>();
    EXPECT_TRUE(DeletedIds(second).empty());
    SetManagedPixelMaps(nullptr);
}

}  // namespace
