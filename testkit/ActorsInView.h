#pragma once
// What the player sees of the fight: the torero, the bull and the picador
// projected through the camera a viewport draws with (its own, else its
// scene's active one), as the renderer projects them. A point counts as seen
// when it lies in front of the camera and inside both fields of view.
#include "engine/core/Vector.h"

class GBullFight;
class GJ4Viewport;
class j4Camera;

namespace testkit {

// A world point through the camera's last world matrix; the camera sees
// along its own -Z.
bool InCameraView(const j4Camera& camera, const Vector3D& world);

// The camera the viewport draws with: its own, else its scene's active one;
// null when it has neither.
j4Camera* ViewportCamera(const GJ4Viewport& viewport);

struct ActorsInView {
    bool camera = false;  // a camera was found
    bool torero = false;
    bool bull = false;
    bool picadorInRing = false;  // shown; the picador counts only then
    bool picador = false;
};

// The actors of the fight through viewport's camera, each at its chest, a
// metre over its node (the picador a metre higher, on his horse).
ActorsInView ViewOfActors(GBullFight& fight, const GJ4Viewport& viewport);

}  // namespace testkit
