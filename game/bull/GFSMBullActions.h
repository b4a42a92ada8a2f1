#pragma once
// GFSMBullActions: what the bull's states and charges do with their hands:
// play the rows of the bull's clip table, move the "Bull" transform by the
// root motion of the clips playing, steer it, measure distances and angles
// on the ground plane, look for the boards and obstacles, and raise dust
// under the hooves.
//
// The ground plane: a node's position is the x and z of its world matrix
// (elements 12 and 14), its heading its forward axis (elements 8 and 10)
// and its side axis elements 0 and 2, each with y set to 0. Angles are
// radians; a positive yaw turns left. The ring centre is the origin.
//
// Nothing is kept here: the clip rows (and their motion frames) belong to
// the table handed in, the touchdown flags to the caller.
#include <cstdint>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/j4Quaternion.h"
#include "game/bull/GBullClipTable.h"

class GJ4AnimController;
class j4HierarchyBase;
class j4Transform;
struct GBullFootprint;

class GFSMBullActions {
public:
    virtual ~GFSMBullActions() = default;

    // ---------------------------------------------------------- clip playing
    // Nothing when newClip = oldClip. From a clip that ends early (end
    // fraction not 1), a cross-fade; else the new clip fades in and the old
    // one stops at once. Either way over the new row's fade time; the new
    // row is re-anchored.
    static void SwitchClip(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int newClip,
                           int oldClip);
    // Fades the clip in over 0.5 s and re-anchors its row.
    static void StartClip(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip);
    // Advances the clip (and the previous one while it plays) by step and
    // moves the bull; true once it passed endFraction of its length.
    static bool AdvanceOnce(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip,
                            int previous, float step, float endFraction);
    // Plays a looping clip repetitions times, the last one up to its end
    // fraction, turning by steering each frame; counts the repetitions
    // down and answers true when the last one is done.
    static bool AdvanceRepeated(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip,
                                int previous, float step, int& repetitions, float steering);
    // As AdvanceRepeated, the last repetition ending at lastFraction when
    // below 1; with alongBoards a straight clip keeps the ring centre square
    // to the bull's side.
    static bool AdvanceRepeatedAlongBoards(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull,
                                           int clip, int previous, float step, int& repetitions, float lastFraction,
                                           bool alongBoards);
    // Moves and turns the bull by the clip's motion rates over step (while
    // it fades in, weighted, with the previous clip's share).
    static void ApplyRootMotion(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip,
                                int previous, float step, bool alongBoards, float extraYaw);
    // The row's motion frame takes the bull's X and Z axes.
    static void Reanchor(GBullClipEntry& row, j4Transform* bull);
    // One puff of dust per hoof touchdown for the running clips; any other
    // clip clears the four touchdown flags.
    static void UpdateDust(GBullFootprint* footprints, std::uint8_t* touchdown, int clip);

    // -------------------------------------------------------------- geometry
    static float GroundDistance(j4Transform* a, j4Transform* b);
    // The angle from u to v, positive when v lies to the left (cross y >= 0);
    // the cosine is clamped to +-0.9998; 0 when either has no length.
    static float SignedAngle(const Vector3D& u, const Vector3D& v);
    static float SignedAngleToTarget(j4Transform* a, j4Transform* b);
    // The angle from the heading to the ring centre: positive when the
    // centre lies to the left.
    static float SignedAngleToCentre(const Matrix4D& world);
    static bool IsClockwise(const Vector3D& u, const Vector3D& v);
    // 2 when b lies to the left of a's heading (or straight ahead), else 1.
    static int TurnSide(j4Transform* a, j4Transform* b);
    // Whether a's path towards c leaves b on its right.
    static bool SideOfPath(j4Transform* a, j4Transform* b, j4Transform* c);
    static bool IsWithinAngle(const Vector3D& u, const Vector3D& v, float angle);
    static bool IsTargetWithinAngle(j4Transform* a, j4Transform* b, float angle);
    // This frame's turn of a towards b: 0 within minDistance (after taking
    // offset off the distance) or when nearly aligned, else the angle
    // clamped to 5 degrees.
    static float TurnStep(j4Transform* a, j4Transform* b, float minDistance, float offset);
    // The fraction t of the turn from a's heading to b.
    static float TurnFraction(j4Transform* a, j4Transform* b, float t);
    static void Slerp(j4Quaternion& out, const j4Quaternion& q1, const j4Quaternion& q2, float t);
    // Distance from the bull (raised to 0.5) to the obstacle along 40 units
    // of its heading (tested from the far end back when reversed); 0 when
    // nothing is there.
    static float DistanceToObstacleAhead(j4HierarchyBase* obstacle, const Matrix4D& world, bool reversed);
    // Whether the obstacle stands between a bull facing away from the centre
    // and its target nearer than distance, which then takes the nearer value.
    static bool ObstacleBetween(j4HierarchyBase* obstacle, const Matrix4D& bull, const Matrix4D& target,
                                float& distance);
    // Whether the segment between the two nodes meets the mesh (child 0) of
    // any of the obstacles.
    static bool SegmentHitsObstacles(j4Transform* a, j4Transform* b, const std::vector<j4Transform*>& obstacles);
};
