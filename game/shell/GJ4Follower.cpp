/*
 * Moves one node after a target and turns it to face an aim node. Each Update reads the clock,
 * then FollowStep picks a goal and moves toward it, and AimStep turns the node from its new place.
 * Probes around the target against a barrier decide whether the node follows or stays near a
 * corner and only aims. Direction and aim transitions ease a change over several frames. The
 * look-point slide is counted in a state that all followers share.
 */
#include "game/shell/GJ4Follower.h"

#include <cmath>

#include "engine/core/Matrix.h"
#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "game/shell/GJ4NodeHelpers.h"

namespace {

constexpr float kFloorHeight = 0.05f;
constexpr float kProbeHeight = 0.5f;
constexpr float kCornerReach = 100.0f;
// These belong together: 100 frames of 0.03 make 3.0, the value of kLookPastTarget. If one changes
// alone, the look point jumps when a slide starts.
constexpr int kBlendFrames = 100;
constexpr float kBlendStep = 0.03f;
constexpr float kLookPastTarget = 3.0f;

// Shared by every follower on purpose: a switch of one restarts the
// look-point slide of all, and only the program's first probe seeds the
// hysteresis at once.
struct SharedState {
    bool probed = false;
    int blendCounter = 0;
    float blendStep = 0.0f;
};
SharedState shared;

// An exact comparison: a transition or a pinned goal ends only once the stepped value equals its
// goal in all three parts.
bool Same(const Vector3D& a, const Vector3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Vector3D Flat(Vector3D v)
{
    v.y = 0.0f;
    return v;
}

Matrix4D WorldOf(j4Transform* node)
{
    Matrix4D world = Matrix4D::Identity;
    node->ComputeWorldMatrixAt(&world, 0.0f, true);
    return world;
}

}  // namespace

GJ4Follower::~GJ4Follower() = default;

// Acts on every follower: it drops a running slide and lets the next probe, whoever makes it, seed
// its state again.
void GJ4Follower::ResetSharedState()
{
    shared = SharedState{};
}

void GJ4Follower::SetFollowerNode(j4Transform* node, std::uint8_t option)
{
    follower_ = node;
    followerOption_ = option;
}

void GJ4Follower::SetDirection(const Vector3D& direction)
{
    previousDirection_ = direction_;
    direction_ = direction;
}

void GJ4Follower::SetClock(GBaseTime* clock)
{
    clock_ = clock;
    if (clock_) {
        clock_->GetElapsed();
    }
}

void GJ4Follower::ResetTransition()
{
    aimTransition_ = false;
    directionTransition_ = false;
}

// Index 0 sets the barrier, any other index the reference. With a barrier set, FollowStep probes
// it and leaves the collision body aside.
void GJ4Follower::SetReferenceNode(j4HierarchyBase* node, int which)
{
    (which == 0 ? barrier_ : reference_) = node;
}

void GJ4Follower::SetActorNode(j4Transform* node, int which)
{
    if (which == 0 || which == 1) {
        actors_[which] = node;
    }
}

bool GJ4Follower::SetCornerNode(int index, j4Transform* node)
{
    if (index < 0 || index > 3) {
        return false;
    }
    corners_[index] = node;
    return true;
}

void GJ4Follower::SetCollisionNode(j4Transform* node)
{
    // The body is made once and later calls only change its node, so the owner given to obstacles_
    // remains the same object.
    if (!collisionBody_) {
        collisionBody_ = std::make_unique<GJ4ObjBase>(node);
        obstacles_.SetOwner(collisionBody_.get());
    } else {
        collisionBody_->SetNode(node);
    }
}

bool GJ4Follower::AddObstacle(GJ4ObjBase* object)
{
    return obstacles_.AddObstacle(object);
}

void GJ4Follower::SetGoal(const Vector3D& position, bool pin)
{
    // A pinned goal replaces the computed one until the follower reaches it. Unpinned, the node is
    // placed there at once and goal_ is left alone.
    if (pin) {
        goal_ = position;
        goalPinned_ = true;
    } else if (follower_) {
        follower_->SetTranslate(position);
    }
}

void GJ4Follower::SnapToTarget()
{
    if (follower_ && Target) {
        follower_->SetTranslate(Target->Translate + offset_);
    }
}

void GJ4Follower::StartDirectionTransition()
{
    if (!follower_ || !Target) {
        return;
    }
    const Vector3D targetWorld = GetNodePosition(Target);
    // The place the follower would have with no extra turn: offset_.z along the target's z axis,
    // raised by offset_.y. The angle between it and the current place, measured flat, is how far
    // the follower is off.
    const Vector3D behind = targetWorld + GetNodeAxisZ(Target) * offset_.z + Vector3D{0, offset_.y, 0};
    const Vector3D u = Flat(Target->Translate - follower_->Translate);
    const Vector3D w = Flat(Target->Translate - behind);
    float angle = AngleBetweenVectors(u, w);
    if (Vector3D::Cross(u, w).y > 0.0f) {
        angle = -angle;
    }
    // The goal is saved only when no transition runs. On a restart direction_ is already partly
    // turned, and saving it would make that passing value the final one.
    if (!directionTransition_) {
        directionGoal_ = direction_;
    }
    directionTransition_ = true;
    // Starting from the follower's present side of the target, FollowStep then brings direction_
    // back to directionGoal_ without a jump in position.
    direction_.y += angle;
}

void GJ4Follower::StartAimTransition()
{
    if (!follower_ || !Target || !Aim) {
        return;
    }
    const Vector3D f = GetNodeAxisZ(follower_);
    const Vector3D d = Flat(GetNodePosition(Aim) - GetNodePosition(follower_));
    float angle = std::fabs(AngleBetweenVectors(f, d));
    if (Vector3D::Cross(f, d).y < 0.0f) {
        angle = -angle;
    }
    const Vector3D toTarget = GetAnglesToPoint(follower_, GetNodePosition(Target));
    // The y angle is the current one plus a signed turn, not an absolute angle, so the node turns
    // directly toward Aim and does not go round the circle. The x and z angles come from Target.
    aimRotation_ = {toTarget.x, follower_->Rotate.y + angle, toTarget.z};
    // While this is set FollowStep returns early, so the node turns on the spot.
    aimTransition_ = true;
}

bool GJ4Follower::CheckObstacleSide(bool far)
{
    if (!Target || !barrier_) {
        return false;
    }
    // The far probe is one unit longer, which makes the band that Probe uses against flicker: with
    // probeLength_ 2 the two reach 2 and 3.
    const float length = probeLength_ + (far ? 1.0f : 0.0f);
    const Vector3D z = Vector3D::Normalize(GetNodeAxisZ(Target));
    const Vector3D x = Vector3D::Normalize(GetNodeAxisX(Target));
    const Vector3D t = Target->Translate;
    const Vector3D from{t.x, kProbeHeight, t.z};
    const Vector3D directions[4] = {Vector3D::Negate(z), z, Vector3D::Negate(x), x};
    bool hit = false;
    for (const Vector3D& direction : directions) {
        const Vector3D to = t + direction * length;
        j4HitRecord record{};
        record.hit = 0;
        // The call stands before "|| hit", so all four directions are tested even after a hit.
        hit = barrier_->IntersectSegment(from.x, from.y, from.z, to.x, to.y, to.z, &record) || hit;
    }
    return hit;
}

void GJ4Follower::Probe()
{
    const bool nearHit = CheckObstacleSide(false);
    const bool farHit = CheckObstacleSide(true);
    std::int32_t state = 0;
    if (nearHit && farHit) {
        state = kNearBarrier;
    } else if (farHit) {
        state = kApproaching;
    } else if (!nearHit) {
        state = kFree;
    }
    avoidState_ = state;
    sideFlags_[0] = nearHit;
    sideFlags_[1] = farHit;
    switched_ = false;
    // The first probe has no earlier state to compare with, so it takes the current one as stable
    // and reports a switch, which makes FollowStep choose a mode.
    if (!shared.probed) {
        shared.probed = true;
        previousState_ = stableState_ = state;
        switched_ = true;
    }
    if (state == previousState_) {
        return;
    }
    // Only crossing the whole band between the two probe lengths counts.
    if ((state == kNearBarrier || state == kFree) && previousState_ == kApproaching && state != stableState_) {
        switched_ = true;
        stableState_ = state;
    }
    if (state == kApproaching) {
        // Remembers the side from which the band was entered, for the test above on a later probe.
        stableState_ = previousState_;
    }
    previousState_ = state;
}

void GJ4Follower::SetSideFlags()
{
    Probe();
}

Vector3D GJ4Follower::NearestCorner(const Vector3D& to) const
{
    int nearest = 0;
    float best = kCornerReach;
    for (int i = 0; i < 4; ++i) {
        if (!corners_[i]) {
            continue;
        }
        const float distance = Vector3D::Length(GetNodePosition(corners_[i]) - to);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    // With no corner closer than kCornerReach, index 0 is used; if that one is unset, the given
    // point comes back and the goal does not change.
    return corners_[nearest] ? corners_[nearest]->Translate : to;
}

void GJ4Follower::FollowStep(float dt)
{
    // "Switched" tells of this frame only.
    switched_ = false;
    if (aimTransition_) {
        return;
    }
    const Vector3D p = GetNodePosition(follower_);
    if (barrier_ && !locked_ && !hold_) {
        Probe();
    }
    if (!goalPinned_) {
        // The follower's own place is the default goal, so it stands still when nothing below sets
        // another.
        goal_ = p;
        if (barrier_ && !locked_) {
            if (switched_) {
                // The mode changes only on a switch. Free means following and aiming, any other
                // state aiming alone, which leaves the corner goal below in force.
                mode_ = avoidState_ == kFree ? (kFollow | kAim) : kAim;
            }
            if (avoidState_ == kNearBarrier) {
                goal_ = NearestCorner(goal_);
            }
        }
        if (mode_ & kFollow) {
            bool placed = false;
            Vector3D axis{0, 0, 0};
            const Vector3D targetWorld = GetNodePosition(Target);
            if (!alongLine_) {
                if (directionTransition_) {
                    previousDirection_ = direction_;
                    direction_ = StepTowardPoint(direction_, directionGoal_, TurnSpeed, dt);
                    if (Same(direction_, directionGoal_)) {
                        directionTransition_ = false;
                    }
                }
                const Matrix4D turned = Matrix4D::Multiply(
                    WorldOf(Target), Matrix4D::FromEulerAngles(direction_.x, direction_.y, direction_.z, RotateXYZ));
                // Elements 8 to 10 are taken as the z axis of the target's matrix after turning by
                // direction_; the follower is placed along it.
                axis = {turned.m[8], turned.m[9], turned.m[10]};
                placed = true;
            } else if (SecondActor) {
                // The axis points from the target to the second actor. With the target at the
                // origin, the actor at (0, 0, 10) and an offset of y 2 and z -5, the goal is (0,
                // 2, -5), on the side away from the actor.
                axis = Vector3D::Normalize(SecondActor->Translate - targetWorld);
                placed = true;
            }
            if (placed) {
                goal_ = targetWorld + axis * offset_.z;
                goal_.y += offset_.y;
                if (goal_.y < kFloorHeight) {
                    goal_.y = kFloorHeight;
                }
            }
        }
    }
    if (!barrier_ && collisionBody_) {
        GJ4HitList hits;
        collided_ = obstacles_.TestOwner(hits);
        if (collided_) {
            // Only the move from p to the goal is changed: it is replaced by its slide along the
            // hit, and the step below then heads for the corrected point.
            goal_ = p + SlideAlongHeldHit(goal_ - p, hits);
        }
    }
    lastGoal_ = goal_;
    const Vector3D next = StepTowardPoint(p, goal_, MoveSpeed, dt);
    follower_->SetTranslate(next);
    if (Same(next, goal_)) {
        // The pin is released on arrival, so the next frame computes its own goal again.
        goalPinned_ = false;
    }
}

void GJ4Follower::AimStep(float dt)
{
    const Vector3D r = follower_->Rotate;
    Vector3D apply = r;
    if (!aimTransition_) {
        aimRotation_ = r;
        if (mode_ & kAim) {
            const Vector3D a = GetNodePosition(Aim);
            Vector3D look = a;
            if (alongLine_ && barrier_ && SecondActor) {
                if (switched_) {
                    shared.blendCounter = kBlendFrames;
                    shared.blendStep = kBlendStep;
                }
                const Vector3D v = Vector3D::Normalize(GetNodePosition(SecondActor) - a);
                const bool following = (mode_ & kFollow) != 0;
                float shift = following ? 0.0f : kLookPastTarget;
                if (shared.blendCounter > 0) {
                    const float done = static_cast<float>(shared.blendCounter) * shared.blendStep;
                    // At the first frame done is 3.0, so following starts at shift 3 and goes to
                    // 0, and aiming alone goes from 0 to 3. Each starts where the other mode
                    // rests; at counter 50 both give 1.5.
                    shift = following ? done : kLookPastTarget - done;
                }
                look = a + v * shift;
            }
            aimRotation_ = GetAnglesToPoint(follower_, look);
            if (shared.blendCounter > 0) {
                // Counted per call, not per second, and for all followers together: two that both
                // get here use up the 100 frames in 50.
                --shared.blendCounter;
            }
            apply = aimRotation_;
        }
    } else {
        previousAimRotation_ = aimRotation_;
        // Only a transition is limited by TurnSpeed; plain aiming above takes the new rotation in
        // one frame.
        apply = StepTowardPoint(r, aimRotation_, TurnSpeed, dt);
    }
    follower_->SetRotate(apply);
    if (Same(apply, aimRotation_)) {
        aimTransition_ = false;
    }
}

bool GJ4Follower::Update()
{
    // FollowStep and AimStep use these pointers without checking them, so they may run only behind
    // this test.
    if (!follower_ || !Target || !Aim || !clock_) {
        return false;
    }
    frameSeconds_ = static_cast<float>(clock_->GetElapsed()) * 0.001f;
    if (frozen_) {
        return true;
    }
    // Moving comes first: AimStep works out its angles from the new place and reads the switched_
    // that FollowStep set for this frame.
    FollowStep(frameSeconds_);
    AimStep(frameSeconds_);
    return true;
}

void GJ4Follower::Dump(std::string& text)
{
    // A node that is not set is written as a zero vector, and the text is appended to what the
    // caller already has.
    const Vector3D none{0, 0, 0};
    text += "  Follower: ";
    text += FormatVector3(follower_ ? GetNodePosition(follower_) : none);
    text += "  FollowerDir: ";
    text += FormatVector3(direction_);
    text += "  Target: ";
    text += FormatVector3(Target ? GetNodePosition(Target) : none);
    text += "  Aim: ";
    text += FormatVector3(Aim ? GetNodePosition(Aim) : none);
}
