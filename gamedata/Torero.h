#pragma once
// The torero: "Toreros\MO_TORERO_01.GRF", group "RIREZI". Tests build
// variants that lack a node or give it another type.
#include <string>

#include "gamedata/GameData.h"

namespace gamedata {

struct ToreroOptions {
    std::string drop;    // a node left out (empty: none)
    std::string retype;  // a node written as a plain transform, or a transform as a full transform
};

inline constexpr const char* kToreroFile = "Toreros\\MO_TORERO_01.GRF";

bool WriteTorero(DataSink& sink, const char* file, const ToreroOptions& options = {});

}  // namespace gamedata
