#pragma once
// The torero's cloths: "Trastos\MO_Capote_01.GRF" (group "CAPOTE") and
// "Trastos\MO_Muleta_01.GRF" (group "MULETA"). Tests build variants that
// lack a node or give it another type.
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

// A node left out, or a transform written as a full transform.
using ClothOptions = GraphEdits;

inline constexpr const char* kCapoteFile = "Trastos\\MO_Capote_01.GRF";
inline constexpr const char* kMuletaFile = "Trastos\\MO_Muleta_01.GRF";

// Writes the capote (muleta false) or the muleta into file.
bool WriteCloth(DataSink& sink, bool muleta, const char* file, const ClothOptions& options = {});

}  // namespace gamedata
