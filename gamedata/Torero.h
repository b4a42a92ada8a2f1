#pragma once
// The torero: "Toreros\MO_TORERO_01.GRF", group "RIREZI". Tests build
// variants that lack a node or give it another type.
#include <string_view>

#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

// A node left out, or a full transform written as a plain one (a plain one
// as a full one).
using ToreroOptions = GraphEdits;

inline constexpr const char* kToreroFile = "Toreros\\MO_TORERO_01.GRF";

bool WriteTorero(DataSink& sink, const char* file, const ToreroOptions& options = {});

// A pase lasts long enough for the bull's whole charge to meet the cloth:
// the pase ends at three quarters of its clip, and a braking charge takes
// over a second from its start to the cloth. The cloths' copies of a pase
// clip are as long as the torero's.
inline constexpr float kPaseSeconds = 3.0f;
// A capote pase is begun as the bull sets off, ten metres or so away: a bull
// that starts at a walk has passed the cloth before three quarters of this,
// and one already charging is still within scoring reach of the torero then.
inline constexpr float kCapotePaseSeconds = 3.5f;
bool IsPaseClip(std::string_view clip);
// The length of a clip of the torero's that is a pase (and of the cloth's
// copy of it).
float PaseSeconds(std::string_view clip);

}  // namespace gamedata
