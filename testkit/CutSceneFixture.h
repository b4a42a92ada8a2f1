#pragma once
// The cut-scene fixture of the game shell's tests, written with the engine's
// own writers into a folder:
//
// "CutScene.znb", the scene:
// - the manager "SceneManager" with the 4-second clip "Scene" ([0, 4]),
//   which moves "Actor" along x from 0 to 4 (output 0, TranslateX);
// - "Follower" at (10, 0, 0), which a PATHFOLLOWER ties to "Actor";
// - "Shown" (hidden at first) and "Hidden" (shown), each with a child
//   transform "<name>Child";
// - "ShadowGroup" with the children "Caster" and "Anchor";
// - the manager "OtherManager" with the clips "Wave" ([0, 1]) and "Spin"
//   ([0, 2]), which turn "Prop" about y (output 0, RotateY).
// "Extras.znb", a group graph the tests attach as "Extras": the transforms
// "Renamed" and "Decor".
//
// CutSceneScript() uses every command (kScriptEvents lists its timed ones).
#include <string>

namespace testkit {

inline constexpr const char* kCutSceneFile = "CutScene.znb";
inline constexpr const char* kCutSceneExtrasFile = "Extras.znb";
inline constexpr const char* kCutSceneScriptFile = "SCENE.SCP";
// The sound id the script plays.
inline constexpr int kCutSceneSound = 65536;

struct CutSceneEventRow {
    int code;
    float time;
};
// The timed commands of CutSceneScript(), in script order.
inline constexpr CutSceneEventRow kScriptEvents[] = {
    {6, 0.5f},   // VISIBLE Actor, Shown, 1
    {6, 1.2f},   // VISIBLE Actor, Hidden, 0
    {7, 2.0f},   // VISIBLEGRAPH Extras, 0
    {3, 2.5f},   // SHADOW ShadowGroup, Anchor, Caster
    {9, 2.9f},   // FOLLOWER
    {10, 3.0f},  // PLAYCLIP OtherManager, Wave, 1
    {11, 3.1f},  // BLENDCLIP OtherManager, Spin, 0, 0
    {12, 3.5f},  // PLAYSOUND 65536, 0
    {13, 3.9f},  // ACTION FINALE
    {8, 3.95f},  // VISIBLEVIEWPORT 0
};

// Writes the scene and the group graph into folder; false when a write
// fails. The scene is a scene graph (a scene's main graph), or with
// sceneGraph false a plain graph (to be loaded as a group of another scene).
bool WriteCutSceneFixture(const std::string& folder, bool sceneGraph = true);

// The script (".SCP" text): [MAIN] SceneManager / Scene; load-time
// PATHFOLLOWER Actor, Follower; CLONEGRAPH Extras, ExtrasCopy; RENAMENODE
// Extras, Renamed, RenamedNow; CHANGETEXTURE and an unknown command (both
// skipped); then the timed commands of kScriptEvents.
std::string CutSceneScript();

// A graph with one textured quad "<name>Shape" (an 8 x 8 texture that is
// loaded with the graph) under the transform name, written by the path's
// extension (".grf": an archive with its pixel map). A scene graph (what a
// scene's main graph is read as) or a plain graph (a group's).
bool WriteTexturedGraph(const std::string& path, const char* name, bool sceneGraph);

}  // namespace testkit
