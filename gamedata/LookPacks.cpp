/*
 * Writes the look textures as TGA entries, one archive per pack. BuildLookPacks walks the four
 * packs, gets each output path from the sink and hands it to WriteLookPack, which fills images
 * with the colour LookColour derives from the index. GetLookPackInfo supplies the names, counts
 * and sizes, and the first failure ends the build.
 */
#include "gamedata/LookPacks.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gamedata/FramePacks.h"

namespace gamedata {

LookPackInfo GetLookPackInfo(LookPack pack)
{
    switch (pack) {
    case LookPack::Face:
        return {"dt_face.grf", "T_CARA", 10, 256, 100};
    case LookPack::Hair:
        return {"dt_hair.grf", "T_PELO", 6, 256, 100};
    case LookPack::Suit:
        return {"dt_suit.grf", "T_TRAJE_", 49, 256, 256};
    case LookPack::Adorning:
        break;
    }
    return {"dt_adorning.grf", "T_ADOR_", 4, 256, 256};
}

LookRgba LookColour(LookPack pack, int index)
{
    // Within the pack counts no channel wraps its byte: suit 48 gives 240, 48, 204 and hair 5
    // gives 170, 30, 50. A higher count needs these slopes rechecked.
    const auto i = static_cast<std::uint8_t>(index);
    switch (pack) {
    case LookPack::Face:
        return {static_cast<std::uint8_t>(230 - 9 * i), static_cast<std::uint8_t>(170 + 5 * i), 130, 255};
    case LookPack::Hair:
        return {static_cast<std::uint8_t>(20 + 30 * i), 30, static_cast<std::uint8_t>(200 - 30 * i), 160};
    case LookPack::Suit:
        return {static_cast<std::uint8_t>(5 * i), static_cast<std::uint8_t>(240 - 4 * i),
                static_cast<std::uint8_t>(60 + 3 * i), 255};
    case LookPack::Adorning:
        break;
    }
    return {250, static_cast<std::uint8_t>(220 - 60 * i), static_cast<std::uint8_t>(40 + 60 * i), 96};
}

bool WriteLookPack(const std::string& path, LookPack pack, int width, int height)
{
    const LookPackInfo info = GetLookPackInfo(pack);
    std::error_code error;
    // Clears any earlier archive before entries are added; the error_code overload keeps a missing
    // file from throwing, and its result is ignored.
    std::filesystem::remove(path, error);
    for (int index = 0; index < info.count; ++index) {
        const LookRgba c = LookColour(pack, index);
        FrameImage image;
        image.width = width;
        image.height = height;
        image.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (int i = 0; i < width * height; ++i) {
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
        char entry[32];
        // Two-digit padding gives names such as "T_TRAJE_07.tga", well inside the 32 bytes.
        std::snprintf(entry, sizeof entry, "%s%02d.tga", info.prefix, index);
        if (!AddTgaEntry(path, entry, image)) {
            return false;
        }
    }
    return true;
}

bool BuildLookPacks(DataSink& sink)
{
    for (const LookPack pack : {LookPack::Face, LookPack::Hair, LookPack::Suit, LookPack::Adorning}) {
        const LookPackInfo info = GetLookPackInfo(pack);
        const std::string file = std::string("BitMaps\\") + info.archive;
        const std::string path = sink.Prepare(file);
        // An empty path means failure here, returned without calling Fail.
        if (path.empty()) {
            return false;
        }
        if (!WriteLookPack(path, pack, info.width, info.height)) {
            return sink.Fail(file, "cannot write the look textures");
        }
    }
    return true;
}

}  // namespace gamedata
