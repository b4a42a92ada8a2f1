#pragma once
// The bull's graphs, shared by the data set's bull family and the tests that
// load a bull: "Bulls\MO_Bull_01.grf" (the "BULL" group's nodes) and
// "Misc\MO_Pisadas_Toro.GRF" (the "BULLSTEPS" smoke emitters).
#include "engine/render/j4SceneGraph.h"
#include "gamedata/GameTables.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

inline constexpr const char* kBullFile = "Bulls\\MO_Bull_01.grf";
inline constexpr const char* kBullStepsFile = "Misc\\MO_Pisadas_Toro.GRF";

// The bull's skeleton, shapes, blend nodes and its animation manager
// "Bull_Character" holding the 61 clips of the bull's clip table.
Ref<j4SceneGraph> MakeBullGraph(const std::vector<BullClipRecord>& clips);
// "SmokeEmitter0" to "SmokeEmitter3": child 0 a transform, child 1 an
// emitter with its particle shape.
Ref<j4SceneGraph> MakeBullStepsGraph();

}  // namespace gamedata
