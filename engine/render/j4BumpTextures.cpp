/*
 * Builds two textures on demand: a normal map from the first byte of each image texel, and a
 * normalization cube map. SetHeightMap stores the heights that the normal map is made from. Either
 * Bind creates its renderer texture only while the handle is negative, then sets the matrix and
 * texture of the stage.
 */
#include "engine/render/j4BumpTextures.h"

#include <limits>

#include "engine/core/j4PixelMap.h"
#include "engine/render/j4Renderer.h"
#include "platform/debug.h"

namespace {

constexpr std::int32_t kCubeMapEdge = 32;

}  // namespace

bool j4NormalMapTexture::SetHeightMap(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                      std::int32_t bytesPerPixel)
{
    // Dividing instead of multiplying keeps the size test itself from overflowing: at height 65536
    // the quotient is 32767, so a width of 32768 is refused.
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel <= 0 || nAnimationPixelMaps < 1 ||
        width > std::numeric_limits<std::int32_t>::max() / height) {
        plat::DebugPrintf("j4NormalMapTexture: no usable height image (%dx%d, %d bytes a texel)\n", width, height,
                          bytesPerPixel);
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The new map is allocated before the old one is freed, so a failed allocation leaves the
    // texture as it was.
    std::uint8_t* heights = AllocatePixelMap(count);
    if (!heights) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        heights[i] = pixels[i * static_cast<std::size_t>(bytesPerPixel)];
    }
    if (!IsManaged) {
        FreePixelMap(PixelMapArray[0]);
    }
    // A normal map made from the previous heights is given back.
    ReleaseRendererTextures();
    PixelMapArray[0] = heights;
    Width = width;
    Height = height;
    Format = TexturePalette8;
    BytesPerPixel = 1;
    BumpDepth = 5.0f;
    IsManaged = false;
    return true;
}

bool j4NormalMapTexture::Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage)
{
    // Without heights or a renderer the stage is left untouched and the result is still true.
    std::uint8_t* heights = nAnimationPixelMaps > 0 ? PixelMapArray[0] : nullptr;
    if (!heights || !renderer) {
        return true;
    }
    UseRenderer(renderer);
    if (PixelMapHandleArray[0] < 0) {
        PixelMapHandleArray[0] = renderer->UploadNormalMap(heights, Width, Height, BumpDepth);
    }
    renderer->SetStageTextureMatrix(&TextureMatrix, pass, stage);
    renderer->SetStageTexture(PixelMapHandleArray[0], pass, stage);
    return true;
}

bool j4CubeMapTexture::Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage)
{
    // The count is tested because handle slot 0 is used below; no pixel data is needed.
    if (!renderer || nAnimationPixelMaps < 1) {
        return true;
    }
    UseRenderer(renderer);
    if (PixelMapHandleArray[0] < 0) {
        PixelMapHandleArray[0] = renderer->CreateNormalizationCubeMap(kCubeMapEdge);
    }
    renderer->SetStageTextureMatrix(&TextureMatrix, pass, stage);
    renderer->SetStageTexture(PixelMapHandleArray[0], pass, stage);
    return true;
}
