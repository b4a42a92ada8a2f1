#pragma once
// The walker fixture of the game shell's tests: a small scene written with
// the engine's own writers, in text (".zna"), binary (".znb") or archive
// (".grf") form, with its clip files and root-motion ("CRV_") files where the
// animation manager and the game look for them.
//
// The scene "Walker<ext>" holds:
// - the transform "Walker" at the origin facing +z, its child "WalkerHip"
//   whose RotateY the manager "WalkerManager" drives (output 0);
// - the manager's clips, in files of their own: "Walk" (looping, [0, 1]),
//   "Turn" ([0, 1], no root motion) and "Step" ([0, 2]);
// - root motion: "CRV_Walk" moves 1.5 forward over its second; "CRV_Step"
//   moves kStepSide to the side, kStepForward forward and turns kStepTurn
//   about Y over its two seconds, all linearly, height and the other turns 0;
// - the path "WalkerPath" with three marks named in the C_/R_/M_ form (see
//   kMarks);
// - the barrier ring "Barrier": a transform whose child mesh "BarrierShape"
//   is a 24-sided wall of radius kBarrierRadius and height 2, facing inward;
// - the four corners "Corner0" to "Corner3" at (+-6, 3, +-6) (kCorners);
// - the camera transform "CameraRig" at (0, 1.8, -5).
#include <string>

#include "engine/core/Vector.h"
#include "engine/render/j4SceneGraph.h"
#include "testkit/GraphBuilder.h"

namespace testkit {

struct WalkerMark {
    const char* name;
    Vector3D position;
    float heading;  // RotateY
};

inline constexpr WalkerMark kWalkerMarks[3] = {
    {"Mark_C_Walk_R_2_M_2_1", {0.0f, 0.0f, 8.5f}, 0.0f},
    {"Mark_C_Walk_R_3_M_2.5_2", {0.0f, 0.0f, 3.0f}, 3.1415927f},
    {"Mark_C_Turn_R_1_M_1_3", {3.0f, 0.0f, 3.0f}, 1.5707964f},
};
inline constexpr Vector3D kWalkerCorners[4] = {{6, 3, 6}, {-6, 3, 6}, {-6, 3, -6}, {6, 3, -6}};
inline constexpr float kBarrierRadius = 10.0f;
inline constexpr float kWalkForwardPerSecond = 1.5f;
inline constexpr float kStepLength = 2.0f;
inline constexpr float kStepSide = 0.4f;
inline constexpr float kStepForward = 1.0f;
inline constexpr float kStepTurn = 0.5f;

struct WalkerFiles {
    std::string scene;          // the scene file
    std::string clipDirectory;  // what the controller's clip directory is set to
};

// Writes the scene, its clips and root-motion files into folder in the form
// of extension (".zna", ".znb", ".grf"). For ".zna" and ".znb" the clip and
// "CRV_" files lie beside the scene and the clip directory names the scene
// file; for ".grf" they are entries "CLIPS\..." of the scene's archive.
// False when any file cannot be written.
bool WriteWalkerFixture(const std::string& folder, const std::string& extension, WalkerFiles& files);

// Reads a scene file written above (node types registered first); null when
// it cannot be read.
Counted<j4SceneGraph> LoadWalkerScene(const std::string& path);

// The binary "CRV_" bytes of the Step clip: a seed of the fuzz targets.
std::string WalkerStepCurveBytes();

}  // namespace testkit
