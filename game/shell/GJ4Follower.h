#pragma once
// GJ4Follower: moves one transform (a camera's, or any node that trails an
// actor) after a target and turns it toward an aim node, a little every
// frame at bounded speeds. It places itself at an offset behind the target
// in the target's frame, or on the line from a second actor through the
// target. Near the ring's barrier it switches to the nearest of four corners
// and only aims; a hysteresis over two probe lengths keeps it from
// flickering. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector.h"
#include "framework/GBase.h"
#include "game/shell/GJ4CollisionSet.h"

class GBaseTime;
class GJ4Scene;
class j4Base;
class j4HierarchyBase;
class j4Transform;

class GJ4Follower : public GBase {
public:
    // Bits of the mode.
    static constexpr std::uint32_t kFollow = 1;  // move toward the goal
    static constexpr std::uint32_t kAim = 2;     // turn toward the aim point
    // Avoid states.
    static constexpr std::int32_t kNearBarrier = 1, kApproaching = 2, kFree = 3;

    GJ4Follower() = default;
    virtual ~GJ4Follower();
    GJ4Follower(const GJ4Follower&) = delete;
    GJ4Follower& operator=(const GJ4Follower&) = delete;

    void SetFollowerNode(j4Transform* node, std::uint8_t option);
    j4Transform* GetFollowerNode() const { return follower_; }
    void SetOffset(const Vector3D& offset) { offset_ = offset; }
    const Vector3D& GetOffset() const { return offset_; }
    const Vector3D& GetDirection() const { return direction_; }
    // The current direction becomes the previous one.
    void SetDirection(const Vector3D& direction);
    void SetMode(std::uint32_t mode) { mode_ = mode; }
    std::uint32_t GetMode() const { return mode_; }
    void ClearModeBits(std::uint32_t bits) { mode_ &= ~bits; }
    void SetAlongLine(bool alongLine) { alongLine_ = alongLine; }
    bool IsAlongLine() const { return alongLine_; }
    // Read once now, so that the first frame lasts 0 s.
    void SetClock(GBaseTime* clock);
    // Ends the aim and the direction transitions.
    void ResetTransition();
    void Freeze() { frozen_ = true; }
    void Unfreeze() { frozen_ = false; }
    // Kept for the owner (the corrida gives its renderer).
    void SetFloorSource(GBase* source) { floorSource_ = source; }
    GBase* GetFloorSource() const { return floorSource_; }
    void SetScene(GJ4Scene* scene) { scene_ = scene; }
    void SetCameraNode(j4Transform* node) { cameraNode_ = node; }
    void SetCameraShape(j4Base* shape) { cameraShape_ = shape; }
    // which 0: the barrier (answers the side probes' segment tests); 1: the
    // second reference.
    void SetReferenceNode(j4HierarchyBase* node, int which);
    void SetActorNode(j4Transform* node, int which);
    // Suppresses probing and switching (the torero's pass states).
    void SetHold(bool hold) { hold_ = hold; }
    void SetProbeDistance(float length) { probeLength_ = length; }
    void SetLocked(bool locked) { locked_ = locked; }
    // False for an index outside 0..3.
    bool SetCornerNode(int index, j4Transform* node);
    std::int32_t GetAvoidState() const { return avoidState_; }

    // The first call wraps node in the collision body that owns the obstacle
    // set; later calls only change the wrapped node.
    void SetCollisionNode(j4Transform* node);
    bool AddObstacle(GJ4ObjBase* object);
    // With pin, the follower travels to position at the move speed and then
    // resumes following; without, it is put there at once.
    void SetGoal(const Vector3D& position, bool pin);
    // Puts the follower at the target's Translate plus the offset.
    void SnapToTarget();
    // Swings the follow direction so that the goal starts where the follower
    // stands and eases back at the turn speed.
    void StartDirectionTransition();
    // Turns toward the aim node at the turn speed while the follow step
    // waits.
    void StartAimTransition();
    // Whether the barrier lies within the probe length (plus 1 when far) of
    // the target ahead, behind or to a side.
    bool CheckObstacleSide(bool far);
    // Both probes, and the avoid state as the follow step sets it.
    void SetSideFlags();

    // Once per frame; false (nothing moved) without follower, target, aim
    // node or clock.
    bool Update();
    // Appends the follower's and target's and aim's world positions and the
    // direction.
    void Dump(std::string& text);

    // Shared by every follower (the look-point slide after a switch, and the
    // program's first probe); tests reset them.
    static void ResetSharedState();

    // Set directly by the owner.
    j4Transform* Target = nullptr;
    j4Transform* Aim = nullptr;
    j4Transform* SecondActor = nullptr;
    float MoveSpeed = 0.0f;  // units per second
    float TurnSpeed = 0.0f;  // radians per second

    // What the last frame did, for the owner and for tests.
    const Vector3D& GetGoal() const { return goal_; }
    const Vector3D& GetAimRotation() const { return aimRotation_; }
    bool IsGoalPinned() const { return goalPinned_; }
    bool IsAimTransition() const { return aimTransition_; }
    bool IsDirectionTransition() const { return directionTransition_; }
    bool HasCollided() const { return collided_; }
    bool HasSwitched() const { return switched_; }
    bool GetSideFlag(int far) const { return sideFlags_[far ? 1 : 0]; }
    float GetFrameSeconds() const { return frameSeconds_; }

private:
    void FollowStep(float dt);
    void AimStep(float dt);
    void Probe();
    Vector3D NearestCorner(const Vector3D& to) const;

    std::uint32_t mode_ = 0;
    j4Transform* follower_ = nullptr;
    std::uint8_t followerOption_ = 0;
    Vector3D offset_{0, 0, 0};
    Vector3D direction_{0, 0, 0};
    bool alongLine_ = false;
    float frameSeconds_ = 0.0f;
    GBaseTime* clock_ = nullptr;
    Vector3D goal_{0, 0, 0};
    Vector3D aimRotation_{0, 0, 0};
    Vector3D directionGoal_{0, 0, 0};
    Vector3D lastGoal_{0, 0, 0};
    Vector3D previousAimRotation_{0, 0, 0};
    Vector3D previousDirection_{0, 0, 0};
    bool goalPinned_ = false;
    bool aimTransition_ = false;
    bool directionTransition_ = false;
    GJ4CollisionSet obstacles_;
    std::unique_ptr<GJ4ObjBase> collisionBody_;
    std::int32_t interpolation_ = 0;  // kinds 0 and 1 move at constant speed
    bool collided_ = false;
    bool frozen_ = false;
    GBase* floorSource_ = nullptr;
    GJ4Scene* scene_ = nullptr;
    j4Transform* cameraNode_ = nullptr;
    j4Base* cameraShape_ = nullptr;
    j4HierarchyBase* barrier_ = nullptr;
    j4HierarchyBase* reference_ = nullptr;
    j4Transform* actors_[2] = {};
    bool locked_ = false;
    float probeLength_ = 2.5f;
    bool sideFlags_[2] = {};
    j4Transform* corners_[4] = {};
    bool switched_ = false;
    bool hold_ = false;
    std::int32_t avoidState_ = 0;
    std::int32_t previousState_ = 0;
    std::int32_t stableState_ = 0;
};
