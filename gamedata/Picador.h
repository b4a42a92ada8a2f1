#pragma once
// The picador on his padded horse: "Toreros\MO_Picador_01.GRF", loaded as
// the group "PICADOR". The archive is also his clip folder: the horse's
// clips ("Picador_Anim_Caballo"), the rider's ("Picador_Anim_Jinete", each
// behind "P_") and the root motion of the walks and turns ("CRV_").
#include <string>
#include <vector>

#include "engine/render/j4SceneGraph.h"
#include "gamedata/GameData.h"
#include "gamedata/Ref.h"

namespace gamedata {

inline constexpr const char* kPicadorFile = "Toreros\\MO_Picador_01.GRF";

// Every clip the horse plays; the rider's are the same behind "P_".
const std::vector<std::string>& PicadorClips();

// The whole picador, clips and motion curves still inside (the graph the
// archive is written from).
Ref<j4SceneGraph> MakePicadorGraph();

bool WritePicador(DataSink& sink, const char* file);

}  // namespace gamedata
