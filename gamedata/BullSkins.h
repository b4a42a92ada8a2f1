#pragma once
// The coats of BitMaps\BULLSKINS.GRF, which the ring's bull wears.
#include <string_view>

#include "gamedata/FramePacks.h"

namespace gamedata {

// The coat of that texture file ("T_ALBARDADO_S.TGA"; letter case and the
// ".tga" ignored) as the ring's pack holds it; an empty image for a name the
// pack lacks.
FrameImage BullCoatImage(std::string_view name);

}  // namespace gamedata
