#pragma once
// The two textures a shader's bump compile makes for itself: a normal map
// built from one channel of the bump image, and a normalization cube map.
// Both report themselves as j4Texture, own their single pixel map (they are
// not kept in the texture cache) and make their renderer texture at their
// first bind, on the main thread.
#include <cstdint>

#include "engine/core/j4Texture.h"

class j4NormalMapTexture : public j4Texture {
public:
    j4NormalMapTexture() = default;

    // Copies the first byte of every texel of an image (bytesPerPixel apart)
    // into pixel map 0 as a height map, and takes the image's size. The
    // texture must hold one pixel map. False, changing nothing, for an image
    // that is absent, empty or too large.
    bool SetHeightMap(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);

    // Makes the normal map from the heights at the first bind, then sets the
    // stage's texture matrix and texture.
    bool Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage) override;

    float BumpDepth = 5.0f;

protected:
    ~j4NormalMapTexture() override = default;
};

class j4CubeMapTexture : public j4Texture {
public:
    // Its renderer texture is its own, not the cache's: destroying the
    // texture gives it back.
    j4CubeMapTexture() { IsManaged = false; }

    // Makes a normalization cube map (32 texels an edge) at the first bind,
    // then sets the stage's texture matrix and texture.
    bool Bind(j4Renderer* renderer, std::int32_t pass, std::int32_t stage) override;

protected:
    ~j4CubeMapTexture() override = default;
};
