// The engine's TGA pixel-map reader on any bytes, then the mipmap chain of
// what it read and the conversions its format allows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/j4PixelMap.h"
#include "fuzz/FuzzSupport.h"
#include "testkit/PixelMapBytes.h"

// Drives ReadTgaPixelMap, whose out-parameters give the format, dimensions and palette that the
// later calls depend on. A null map ends the run there. Otherwise two of the formats are converted
// into a separate buffer, the mipmaps are built from the map itself, and both buffers are freed
// last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto* file = new testkit::MemoryStream(std::string(reinterpret_cast<const char*>(data), size));
    std::int32_t format = 0, bytes = 0, width = 0, height = 0;
    std::uint8_t* palette = nullptr;
    std::uint8_t* map = ReadTgaPixelMap(file, &format, &bytes, &width, &height, &palette);
    file->Release();
    if (!map) {
        return 0;
    }
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (format == TextureRGB888 || format == TextureIntensity8) {
        // Four bytes a texel fill ARGB8888 exactly and are twice what AlphaIntensity88 needs.
        std::vector<std::uint8_t> converted(texels * 4);
        const std::int32_t to = format == TextureRGB888 ? TextureARGB8888 : TextureAlphaIntensity88;
        ConvertPixelFormat(converted.data(), to, map, format, static_cast<std::int32_t>(texels));
    }
    BuildMipmaps(map, width, height, bytes, format);
    FreePixelMap(map);
    FreePixelMap(palette);
    return 0;
}
