#pragma once
// The bull's graphs, shared by the data set's bull family and the tests that
// load a bull: "Bulls\MO_Bull_01.grf" (the "BULL" group's nodes) and
// "Misc\MO_Pisadas_Toro.GRF" (the "BULLSTEPS" smoke emitters).
#include "engine/render/j4SceneGraph.h"
#include "gamedata/GameTables.h"
#include "gamedata/FigureKit.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

inline constexpr const char* kBullFile = "Bulls\\MO_Bull_01.grf";
inline constexpr const char* kBullStepsFile = "Misc\\MO_Pisadas_Toro.GRF";

// The bull's joints; it stands on y = 0 facing +z.
struct BullJoints {
    j4Transform* hips = nullptr;
    j4Transform* shoulders = nullptr;
    j4Transform* neck = nullptr;
    j4Transform* head = nullptr;
    j4Transform* tail = nullptr;
    j4Transform* legs[4] = {};  // back left, back right, front left, front right
};
// Makes the joints under `bull`, with their footprints.
BullJoints BullSkeleton(GraphKit& kit, j4HierarchyBase* bull);
// The figure's shapes, each hung from the joint that moves it; the coat's
// parts are drawn by `coat`, whose texture the game swaps for the chosen
// skin. The hide: the body's own shape.
j4Mesh* BullHide(FigureKit& figure, j4HierarchyBase* parent, const char* name, j4Shader* coat);
// The withers, neck and head with muzzle, eyes and horns.
void BullForehand(FigureKit& figure, const BullJoints& joints, j4Shader* coat);
void BullLegsAndTail(FigureKit& figure, const BullJoints& joints, j4Shader* coat);

// The bull's skeleton, shapes, blend nodes and its animation manager
// "Bull_Character" holding the 61 clips of the bull's clip table.
Ref<j4SceneGraph> MakeBullGraph(const std::vector<BullClipRecord>& clips);
// "SmokeEmitter0" to "SmokeEmitter3": child 0 a transform, child 1 an
// emitter with its particle shape.
Ref<j4SceneGraph> MakeBullStepsGraph();

}  // namespace gamedata
