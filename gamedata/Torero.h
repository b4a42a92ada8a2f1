#pragma once
// The torero: "Toreros\MO_TORERO_01.GRF", group "RIREZI". Tests build
// variants that lack a node or give it another type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector.h"
#include "gamedata/FigureKit.h"
#include "gamedata/GameData.h"
#include "gamedata/SceneKit.h"

namespace gamedata {

// A node left out, or a full transform written as a plain one (a plain one
// as a full one).
using ToreroOptions = GraphEdits;

inline constexpr const char* kToreroFile = "Toreros\\MO_TORERO_01.GRF";

// His figure's shapes, each hung from the joint that moves it; he stands on
// y = 0 facing +z. The joints' places on a figure at rest: the neck, the
// montera on the neck, the right shoulder (the left mirrors it).
inline constexpr Vector3D kToreroNeck{0, 1.55f, 0};
inline constexpr Vector3D kToreroMontera{0, 0.2f, 0};
inline constexpr Vector3D kToreroRightShoulder{0.25f, 1.35f, 0};
// The jacket's cloth before a look is drawn over it: gold, embroidered with
// darker bands; a square of this side, blue, green, red, alpha.
inline constexpr int kToreroJacketSide = 256;
std::vector<std::uint8_t> ToreroJacketTexels();
// The jacket, the body's own shape, drawn with `jacket`, whose texture
// receives the player's look.
j4Mesh* ToreroJacket(FigureKit& figure, j4HierarchyBase* body, j4Shader* jacket);
// The rest of the body: shirt, breeches, stockings and slippers.
void ToreroBody(FigureKit& figure, j4HierarchyBase* body);
void ToreroHead(FigureKit& figure, j4HierarchyBase* neck);
void ToreroMontera(FigureKit& figure, j4HierarchyBase* montera);
// side: "Right" or "Left".
void ToreroArm(FigureKit& figure, j4HierarchyBase* arm, const std::string& side);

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
