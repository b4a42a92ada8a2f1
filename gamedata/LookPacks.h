#pragma once
// The torero's look textures in "BitMaps\": "dt_face.grf" (T_CARA00-09,
// 256 x 100), "dt_hair.grf" (T_PELO00-05, 256 x 100), "dt_suit.grf"
// (T_TRAJE_00-48, 256 x 256) and "dt_adorning.grf" (T_ADOR_00-03,
// 256 x 256). Each texture is one flat 32-bit colour, distinct per index;
// hair and adorning are partly transparent so that they blend over the
// face and the suit.
#include <cstdint>
#include <string>

#include "gamedata/GameData.h"

namespace gamedata {

enum class LookPack { Face, Hair, Suit, Adorning };

struct LookPackInfo {
    const char* archive;  // under "BitMaps\"
    const char* prefix;   // entry = prefix + two digits + ".tga"
    int count;
    int width;
    int height;
};

LookPackInfo GetLookPackInfo(LookPack pack);

struct LookRgba {
    std::uint8_t r, g, b, a;
};
// The colour of every texel of a look's texture.
LookRgba LookColour(LookPack pack, int index);

// The four packs.
bool BuildLookPacks(DataSink& sink);
// One pack of width x height textures (the benchmark's larger ones).
bool WriteLookPack(const std::string& path, LookPack pack, int width, int height);

}  // namespace gamedata
