#pragma once
// j4EnvironmentFog: the scene's distance fog: a colour, where fog starts,
// where it is complete and a saturation distance. Reading it builds a 64x64
// ramp texture "FogTexture" in the fog colour, opaque at one side and clear
// at the other, which the game's scene drawing hands to the renderer with the
// colour and the distances.
#include <cstdint>

#include "engine/core/j4Transform.h"

class j4Texture;

class j4EnvironmentFog : public j4Transform {
    J4_NODE_TYPE(j4EnvironmentFog, j4TypeEnvironmentFog)
    J4_NODE_ATTRIBUTES(j4EnvironmentFog)

public:
    static constexpr std::int32_t kTextureSide = 64;

    j4EnvironmentFog() = default;

    static j4Base* CreateNode(std::uint32_t flags);

    // Reading builds FogTexture; writing writes no texture.
    bool Read(j4GraphReader* reader) override;
    bool Write(j4GraphWriter* writer) override;
    // The colour and the distances; the clone has no FogTexture until read.
    j4Base* Clone(j4Base* target) override;

    // Replaces FogTexture by a ramp in Color: every row alike, red, green and
    // blue the colour's (each clamped to 0-1), alpha falling from 127 in
    // column 0 to 0 in column 63. False (no texture) when memory runs out.
    bool BuildFogTexture();

    Vector4D Color{0, 0, 0, 0};
    float SaturationDistance = 0;
    float FogNearDistance = 0;
    float FogFarDistance = 0;
    j4Texture* FogTexture = nullptr;  // owned

protected:
    ~j4EnvironmentFog() override;
};
