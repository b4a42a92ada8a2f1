/*
 * Copies a picture row by row into a texture's first pixel map, converting 3- or 4-byte pixels to
 * the map's 32-bit channel order, with both inputs checked first so that a refusal writes no
 * pixel.
 */
#include "game/corrida/GToreroPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/core/j4Texture.h"
#include "engine/render/j4RenderTypes.h"
#include "framework/GImage.h"
#include "platform/debug.h"

bool PutToreroPicture(j4Texture& texture, const GImage& picture)
{
    std::uint8_t* map = texture.GetPixelMap(0);
    const bool bgra = texture.Format == TextureARGB8888;  // stored blue, green, red, alpha
    if (map == nullptr || texture.BytesPerPixel != 4 || (!bgra && texture.Format != TextureABGR8888)) {
        plat::DebugPrintf("GToreroPicture: the body texture has no 32-bit map\n");
        return false;
    }
    const std::uint32_t bpp = picture.GetBytesPerPixel();
    const std::uint8_t* pixels = picture.GetPixels();
    if (pixels == nullptr || (bpp != 3 && bpp != 4)) {
        plat::DebugPrintf("GToreroPicture: a picture of %u bytes per pixel cannot be worn\n", bpp);
        return false;
    }
    const std::int32_t w = std::min(picture.GetWidth(), texture.Width);
    const std::int32_t h = std::min(picture.GetHeight(), texture.Height);
    for (std::int32_t y = 0; y < h; ++y) {
        // Rows step by the full widths, not by the clipped w: a 300-wide picture of 3 bytes per
        // pixel on a 256-wide texture copies 256 pixels a row, yet its row 1 starts at byte 900.
        const std::uint8_t* s = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.GetWidth()) * bpp;
        std::uint8_t* d = map + static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.Width) * 4;
        for (std::int32_t x = 0; x < w; ++x, s += bpp, d += 4) {
            // The source order is red, green, blue, so 10, 20, 30 is stored as 30, 20, 10 in a
            // bgra map.
            d[bgra ? 2 : 0] = s[0];
            d[1] = s[1];
            d[bgra ? 0 : 2] = s[2];
            d[3] = bpp == 4 ? s[3] : 255;
        }
    }
    // The texture no longer shows its file's pixels: it must not share a
    // renderer texture with others made from that file.
    texture.IsManaged = false;
    texture.Refresh = true;
    return true;
}
