#pragma once
// The torero's shared actions that work on his data block alone: the neck.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Vector.h"

struct DAvezodData;
class GEvent;

namespace DAvezodNeck {
// Yaw is kept strictly inside these, pitch likewise.
constexpr float kYawLimit = 0.5f;
constexpr float kPitchLow = -0.2f, kPitchHigh = 0.3f;
constexpr float kStep = 0.02f;

// Angles and their camera copy to 0; not returning.
void Reset(DAvezodData& data);
// Moves the neck by the action: the cursor term when the event carries one,
// otherwise 0.02 rad by the direction action (walk forward/backward pitch,
// rotate right/left yaw). An angle that would leave its range is refused.
void Move(DAvezodData& data, const GEvent* event, const std::string& direction, bool moving);
// Starts the return to rest; the clock is read so that the next frame step
// counts from here.
void StartReturn(DAvezodData& data);
}  // namespace DAvezodNeck

namespace DAvezodPositions {
// The muleta position classes.
enum : std::int32_t { kFront = 0, kSide = 1, kBack = 2 };
// The class of the bull's bearing a (signed about Y from the torero's forward
// axis) for the muleta in the right or left hand; stored in the data block.
// Front within [-pi/4, pi/4); side up to 110 degrees on the hand's side.
std::int32_t GetMuletaPosition(DAvezodData& data, bool leftHand);
// The class for a given bearing (radians).
std::int32_t MuletaClassForAngle(float a, bool leftHand);
// The bull lies within 45 degrees of the torero's X axis.
bool IsBullInKillZone(const DAvezodData& data);
}  // namespace DAvezodPositions

namespace DAvezodMove {
// Walks or runs the root one frame along its forward (Z) or side (X) axis
// on the phase's walk or run record (step f1, top speed f2), sliding along
// what the collision sets touch.
void Step(DAvezodData& data, std::size_t direction, bool run);
// Turns the root one frame on the turn record: right turns negative.
void Turn(DAvezodData& data, bool right);
// Turns by a cursor term: step and top are the cursor value.
void TurnBy(DAvezodData& data, float amount, bool right);
}  // namespace DAvezodMove

namespace DAvezodRing {
// Distance along 40 units of the torero's forward axis to the ring obstacle;
// infinity when the probe hits nothing (an open direction is far).
float BarreraDistanceAhead(const DAvezodData& data);
// Tells the bull to select the target kind (1 the torero, 4 for the kill)
// unless the barrera lies less than 1.0 ahead.
void RetargetBull(DAvezodData& data, int kind);
// When colliding (or the first collision set's owner touches something),
// colliding := 1 and the root goes back to saved x and z, keeping its height.
void RestorePositionOnCollision(DAvezodData& data, const Vector3D& saved);
}  // namespace DAvezodRing

namespace DAvezodPositions {
// Muleta in front, the bull nearer than 3.0 and the two facing each other
// (forward axes within pi/4 of opposite).
bool CanCrossCite(const DAvezodData& data);
}  // namespace DAvezodPositions
