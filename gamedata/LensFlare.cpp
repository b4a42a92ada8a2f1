// "BitMaps\flare.grf": the lens flare's sprites. Three shines (soft radial
// glows of different falloff) and six flares (discs and rings), white, so
// that the flare's element colours tint them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"

namespace gamedata {

namespace {

constexpr int kSide = 64;

// A white sprite whose brightness (and alpha) is shape(r), r the distance
// from the centre in units of the half side.
template <class Shape>
FrameImage Sprite(Shape shape)
{
    FrameImage image;
    image.width = image.height = kSide;
    image.rgba.resize(static_cast<std::size_t>(kSide * kSide * 4));
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / (kSide / 2.0f) - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / (kSide / 2.0f) - 1.0f;
            const float v = std::clamp(shape(std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
            const auto level = static_cast<std::uint8_t>(std::lround(v * 255.0f));
            std::uint8_t* t = &image.rgba[static_cast<std::size_t>((y * kSide + x) * 4)];
            t[0] = t[1] = t[2] = t[3] = level;
        }
    }
    return image;
}

FrameImage Glow(float power)
{
    return Sprite([power](float r) { return r >= 1.0f ? 0.0f : std::pow(1.0f - r, power); });
}

FrameImage Disc(float radius, float softness)
{
    return Sprite([=](float r) { return (radius - r) / softness + 0.5f; });
}

FrameImage Ring(float radius, float width)
{
    return Sprite([=](float r) { return 1.0f - std::fabs(r - radius) / width; });
}

}  // namespace

bool BuildLensFlare(DataSink& sink)
{
    const char* file = "BitMaps\\flare.grf";
    const std::string path = sink.Prepare(file);
    if (path.empty()) {
        return false;
    }
    // Entries are added to an archive: start from none.
    std::error_code error;
    std::filesystem::remove(path, error);
    const FrameImage shines[3] = {Glow(2.0f), Glow(4.0f), Glow(1.0f)};
    const FrameImage flares[6] = {Disc(0.5f, 0.1f), Ring(0.7f, 0.15f), Disc(0.9f, 0.3f),
                                  Ring(0.45f, 0.1f), Glow(0.5f),       Ring(0.85f, 0.08f)};
    for (int i = 0; i < 3; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "Shine_%d.tga", i);
        if (!AddTgaEntry(path, entry, shines[i])) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    for (int i = 0; i < 6; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "Flare_%d.tga", i);
        if (!AddTgaEntry(path, entry, flares[i])) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    return true;
}

}  // namespace gamedata
