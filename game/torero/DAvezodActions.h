#pragma once
// The operations the torero's controllers and states share: moving and
// turning by the speed accumulators, the neck, undoing motion into
// obstacles, the shelter tests, the muleta position class, the side of a
// catch, the kill approach, re-targeting the bull and the pase ids of the
// torero events. Every operation works on the torero's data block; the class
// keeps nothing of its own (the states derive from it to call them plainly).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Vector.h"

struct DAvezodData;
class GEvent;

// Where the kill brings the torero: a point in front of the bull and the
// yaw that faces it; whether he stood close and square enough to start.
struct DAvezodKillApproach {
    Vector3D targetPoint{0.0f, 0.0f, 0.0f};
    Vector3D targetRotation{0.0f, 0.0f, 0.0f};
    std::uint8_t inRadius = 0;
    std::uint8_t inAngle = 0;
};

class DAvezodActions {
public:
    // Neck limits: yaw and pitch are kept strictly inside them.
    static constexpr float kNeckYawLimit = 0.5f;
    static constexpr float kNeckPitchLow = -0.2f, kNeckPitchHigh = 0.3f;
    static constexpr float kNeckStep = 0.02f;

    // The muleta position classes.
    enum : std::int32_t { kFront = 0, kSide = 1, kBack = 2 };
    // The shelter on offer.
    enum : std::int32_t { kNoShelter = 0, kShelterBurladero = 1, kShelterBarrera = 2 };

    // --- movement: one frame on the phase's walk or run record (step f1,
    // top speed f2), sliding along what the collision sets touch. Right is
    // the torero's -X.
    static void WalkForward(DAvezodData& data);
    static void WalkBackward(DAvezodData& data);
    static void WalkRight(DAvezodData& data);
    static void WalkLeft(DAvezodData& data);
    static void RunForward(DAvezodData& data);
    static void RunBackward(DAvezodData& data);
    static void RunRight(DAvezodData& data);
    static void RunLeft(DAvezodData& data);
    // The eight above by record index (DAvezodRecords::kForward ...).
    static void WalkOrRun(DAvezodData& data, std::size_t direction, bool run);
    // One frame on the turn record: right turns negative about Y.
    static void TurnRight(DAvezodData& data);
    static void TurnLeft(DAvezodData& data);
    // A turn by a cursor term: its value is both step and top.
    static void TurnBy(DAvezodData& data, float amount, bool right);

    // --- neck.
    // Angles and their camera copy to 0; not returning.
    static void ResetNeck(DAvezodData& data);
    // Moves the neck by the event's cursor term, else 0.02 rad by the
    // direction action (walk forward/backward pitch, rotate right/left yaw).
    // An angle that would leave its range is refused. Not moving starts the
    // return to rest.
    static void MoveNeck(DAvezodData& data, const GEvent* event, const std::string& direction, bool moving);
    // The return to rest starts; the clock is read so that the next frame
    // step counts from here.
    static void StartNeckReturn(DAvezodData& data);

    // --- collision.
    // When colliding (or the first collision set's owner touches something):
    // colliding := 1 and the root goes back to saved x and z, keeping its
    // height. The flag stays set until a state clears it.
    static void RestorePositionOnCollision(DAvezodData& data, const Vector3D& saved);

    // --- shelter.
    // The nearest free burladero becomes current and, when its nearer end
    // is close and ahead enough, the mark path toward its middle is laid out.
    // Returns the approach side (0 from the first end, 1 from the last).
    static std::int32_t FindBurladeroPath(DAvezodData& data);
    // The first obstacle the first collision set finds within
    // BARRERA_MINDIST ahead faces the torero (its inward normal within
    // BARRERA_ANGLE of his forward axis).
    static bool IsFacingBarrera(DAvezodData& data);
    // The ring obstacle lies within BARRERA_MINDIST ahead, at height 0.5.
    static bool IsObstacleAhead(DAvezodData& data);
    // Each frame: the shelter result (0 none, 1 burladero, 2 barrera) and the
    // blinking of the offered burladero's end marker.
    static void UpdateShelterTest(DAvezodData& data);
    // Distance along 40 units of the forward axis to the ring obstacle;
    // infinity when the probe hits nothing (an open direction is far).
    static float BarreraDistanceAhead(const DAvezodData& data);

    // --- positions.
    // Stores and returns the muleta class of the bull's bearing for the
    // muleta in the right or left hand.
    static std::int32_t GetMuletaPosition(DAvezodData& data, bool leftHand);
    // The class for a bearing a (radians, signed about Y from the torero's
    // forward axis): front within [-pi/4, pi/4), side up to 110 degrees on
    // the hand's side, else back.
    static std::int32_t MuletaClassForAngle(float a, bool leftHand);
    // Where a catch came from, for the bull's forward axis: 0 right, 1 left,
    // 2 the front, 3 behind.
    static std::int32_t GetCogidaSide(const DAvezodData& data, const Vector3D& direction);
    // The bull lies within 45 degrees of the torero's X axis.
    static bool IsBullInKillZone(const DAvezodData& data);
    // Muleta in front, the bull nearer than 3.0 and the two facing each other.
    static bool CanCrossCite(const DAvezodData& data);
    // The kill point 4.33 ahead of the bull (its forward axis turned by
    // -0.122 about Y) at the torero's height, the yaw that faces the bull,
    // and whether he stands within MUERTE_RADIUS and MUERTE_ANGLE.
    static void ComputeKillApproach(const DAvezodData& data, DAvezodKillApproach& approach);
    // Inside the approach's radius and angle: one step of at most 1.2 units
    // and 0.8 radians per second toward the kill point; true once the root
    // stands exactly on it.
    static bool StepToKillPoint(DAvezodData& data, const DAvezodKillApproach& approach);
    // Tells the bull to select the target kind (1 the torero, 4 for the
    // kill) unless the barrera lies less than 1.0 ahead.
    static void RetargetBull(DAvezodData& data, int kind);

    // --- pase ids (the torero events' score items).
    // The muleta (or capote) is in its changed position: the muleta in the
    // left hand.
    static bool IsClothChanged(const DAvezodData& data);
    // 35 + index for 0..12; anything else (the desarme) 35.
    static std::int32_t CapotePaseId(std::int32_t index);
    // Height class low 52, medium 53, high 54; anything else unchanged.
    static std::int32_t BanderillasPaseId(std::int32_t heightClass);
    // By the stored muleta class and the hand; anything else unchanged.
    static std::int32_t MuletaPaseId(const DAvezodData& data, std::int32_t index);
    // The kill.
    static constexpr std::int32_t kKillPaseId = 70;
    // Vuelta, Telefono, Testud and Abanico.
    static bool IsAdornoPase(std::int32_t id);
    // An adorno counts once per credit (the credit is taken); any other pase
    // always counts.
    static bool TakeAdornoCredit(DAvezodData& data, std::int32_t id);
};
