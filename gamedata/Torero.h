#pragma once
// The torero: "Toreros\MO_TORERO_01.GRF", group "RIREZI". Tests build
// variants that lack a node or give it another type.
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

// A node left out, or a full transform written as a plain one (a plain one
// as a full one).
using ToreroOptions = GraphEdits;

inline constexpr const char* kToreroFile = "Toreros\\MO_TORERO_01.GRF";

bool WriteTorero(DataSink& sink, const char* file, const ToreroOptions& options = {});

}  // namespace gamedata
