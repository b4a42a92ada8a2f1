/*
 * Keeps the fog's settings and turns its colour into a ramp texture. Read loads the colour and
 * distances and then calls BuildFogTexture, which fills a pixel map by hand and passes it to a new
 * j4Texture. The node holds one reference to that texture, given up on a rebuild or in the
 * destructor. A later change of Color does not reach the texels until BuildFogTexture runs again.
 */
#include "engine/render/j4EnvironmentFog.h"

#include <algorithm>
#include <new>

#include "engine/core/j4GraphStream.h"
#include "engine/core/j4PixelMap.h"
#include "engine/core/j4Texture.h"

namespace {

// A colour component as a byte; values outside 0-1 are clamped so they never
// run into the neighbouring channel of the texel.
std::uint32_t Channel(float value)
{
    // The cast drops the fraction: 0.5 gives 127.5 and so 127, and only a full 1.0 gives 255.
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

j4Base* j4EnvironmentFog::CreateNode(std::uint32_t)
{
    return new (std::nothrow) j4EnvironmentFog;
}

j4EnvironmentFog::~j4EnvironmentFog()
{
    if (FogTexture) {
        FogTexture->Release();
    }
}

void j4EnvironmentFog::InitAttributeTable(j4AttributeTable& table)
{
    j4Transform::InitAttributeTable(table);
    table.Add("Color", AttributeVector4D, &AttributeField<&j4EnvironmentFog::Color>);
    table.Add("SaturationDistance", AttributeFloat, &AttributeField<&j4EnvironmentFog::SaturationDistance>);
    table.Add("FogNearDistance", AttributeFloat, &AttributeField<&j4EnvironmentFog::FogNearDistance>);
    table.Add("FogFarDistance", AttributeFloat, &AttributeField<&j4EnvironmentFog::FogFarDistance>);
}

bool j4EnvironmentFog::Read(j4GraphReader* reader)
{
    j4Transform::Read(reader);
    reader->BeginSection("ENVIRONMENT_FOG_ATTRIBUTES");
    reader->Read("Color", &Color, 1);
    // The stream's distance keys start with a small letter, unlike the names in the attribute
    // table. Write has to use the same keys as Read.
    reader->Read("saturationDistance", &SaturationDistance, 1);
    reader->Read("fogNearDistance", &FogNearDistance, 1);
    reader->Read("fogFarDistance", &FogFarDistance, 1);
    reader->EndSection();
    // Comes after the fields, since the ramp is made from the Color just read.
    BuildFogTexture();
    return true;
}

bool j4EnvironmentFog::Write(j4GraphWriter* writer)
{
    bool ok = j4Transform::Write(writer);
    ok = writer->BeginSection("ENVIRONMENT_FOG_ATTRIBUTES") && ok;
    ok = writer->Write("Color", &Color, 1) && ok;
    ok = writer->Write("saturationDistance", &SaturationDistance, 1) && ok;
    ok = writer->Write("fogNearDistance", &FogNearDistance, 1) && ok;
    ok = writer->Write("fogFarDistance", &FogFarDistance, 1) && ok;
    ok = writer->EndSection() && ok;
    return ok;
}

j4Base* j4EnvironmentFog::Clone(j4Base* target)
{
    auto* copy = target ? static_cast<j4EnvironmentFog*>(target) : new j4EnvironmentFog;
    j4Transform::Clone(copy);
    copy->Color = Color;
    copy->SaturationDistance = SaturationDistance;
    copy->FogNearDistance = FogNearDistance;
    copy->FogFarDistance = FogFarDistance;
    return copy;
}

bool j4EnvironmentFog::BuildFogTexture()
{
    // The old ramp goes first, so a failure further down leaves FogTexture null and not a ramp in
    // an outdated colour.
    if (FogTexture) {
        FogTexture->Release();
        FogTexture = nullptr;
    }
    constexpr std::int32_t side = kTextureSide;
    // 64 x 64 texels of 4 bytes make 16384 bytes.
    std::uint8_t* texels = AllocatePixelMap(static_cast<std::size_t>(side) * side * 4);
    if (!texels) {
        return false;
    }
    // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: the colour (1, 0.5, 0) gives
    // 0xFF7F00.
    const std::uint32_t rgb = Channel(Color.x) << 16 | Channel(Color.y) << 8 | Channel(Color.z);
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            // The factor is about 127.5 / 63. Column 0 gives 63 * 2.02381 = 127.50, cut to 127;
            // column 32 gives 31 * 2.02381 = 62.7, cut to 62; column 63 gives 0.
            const auto alpha = static_cast<std::uint32_t>(static_cast<float>(side - 1 - x) * 2.02381f);
            const std::uint32_t texel = alpha << 24 | rgb;
            std::uint8_t* out = texels + 4 * (y * side + x);
            // Little-endian "ARGB8888": blue, green, red, alpha.
            out[0] = static_cast<std::uint8_t>(texel);
            out[1] = static_cast<std::uint8_t>(texel >> 8);
            out[2] = static_cast<std::uint8_t>(texel >> 16);
            out[3] = static_cast<std::uint8_t>(texel >> 24);
        }
    }

    auto* texture = new (std::nothrow) j4Texture;
    if (!texture) {
        FreePixelMap(texels);
        return false;
    }
    texture->BindAttributeTable();
    texture->SetName("FogTexture");
    // Until the texels are stored in PixelMapArray the texture does not know them, so both failure
    // paths free them separately.
    if (!texture->AllocatePixelMaps(1)) {
        FreePixelMap(texels);
        texture->Release();
        return false;
    }
    texture->IsManaged = false;  // the texture owns its ramp
    texture->Format = TextureARGB8888;
    texture->BytesPerPixel = 4;
    texture->Width = side;
    texture->Height = side;
    texture->PixelMapArray[0] = texels;
    // Without wrapping, linear filtering at the edge does not mix the strongest column 0 with the
    // clear column 63.
    texture->WrapU = false;
    texture->WrapV = false;
    texture->MinFilterMode = FilterLinear;
    texture->MagFilterMode = FilterLinear;
    texture->MipMapped = false;
    FogTexture = texture;
    return true;
}
