// The approach before a charge: the bull turns toward its target on a
// circle that suits its gait, runs at it, steers, and decides when the
// charge starts (and, in the first tercio, whether it brakes at the cloth).
#include <algorithm>
#include <cmath>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4Transform.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GInterfaceTorero.h"
#include "game/shell/GJ4AnimController.h"

namespace {

// Radians. Within this angle of its target the bull counts as facing it, and a straight run steers
// by no more than this in one frame.
constexpr float kFiveDegrees = 0.08726647f;
// A target further off the heading than this ends a straight run and puts a turn into the plan.
constexpr float kThirtyDegrees = 0.52359879f;

// The height is dropped so that lengths taken between two such points are ground distances.
Vector3D GroundPosition(j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], 0.0f, m.m[14]};
}

void SetAttacking(GBullEvent& event, bool attacking)
{
    if (event.torero != nullptr) {
        event.torero->SetBullAttacking(attacking);
    }
}

}  // namespace

// Appends a turn clip that matches the clip now playing, with the radius of the circle it runs on;
// side 1 turns right and 2 left. From clip 7 with side 1, for example, the radius is 2.54 and the
// clip 19. Returns false when the target lies inside that circle, which makes OnAttack cancel on
// its next call.
bool GFSMBullAttack::TurnPlan(GBullEvent& event, int side)
{
    const int c = context_.currentClip;
    int clip = 0;
    radius_ = 0.0f;
    if (c == 6 || c == 11 || c == 13 || c == 14 || c == 43 || c == 44) {
        radius_ = 2.985f;
        clip = side == 1 ? 13 : 14;
    } else if (c == 7 || c == 8 || (c >= 19 && c <= 22)) {
        radius_ = 2.54f;
        clip = side == 1 ? 19 : 20;
    } else if (c == 9 || (c >= 23 && c <= 26)) {
        radius_ = 3.0f;
        clip = side == 1 ? 23 : 24;
    } else {
        // Any other clip turns without a circle: the radius stays 0, so the target's position
        // cannot rule the turn out.
        clip = side == 1 ? 17 : 18;
    }
    plan_.push_back(clip);
    if (radius_ == 0.0f) {
        return true;
    }
    return OutsideCircle(event, side);
}

// The circle touches the bull's position, its centre one radius out along the side axis. With the
// bull at the origin, side axis (1, 0, 0), side 2 and radius 3, the centre is (3, 0, 0); a target
// at (4, 0, 0) is only 1 from it, so the answer is false.
bool GFSMBullAttack::OutsideCircle(GBullEvent& event, int side) const
{
    if (radius_ == 0.0f || event.bull == nullptr || event.targetBody == nullptr) {
        return true;
    }
    const Matrix4D& m = event.bull->WorldTransformMatrix;
    Vector3D sideAxis{m.m[0], 0.0f, m.m[2]};
    const float length = Vector3D::Length(sideAxis);
    if (length > 0.0f) {
        sideAxis = sideAxis * (1.0f / length);
    }
    // The side axis points left, so a right turn needs it reversed.
    if (side == 1) {
        sideAxis = Vector3D::Negate(sideAxis);
    }
    const Vector3D centre = GroundPosition(event.bull) + sideAxis * radius_;
    return Vector3D::Length(GroundPosition(event.targetBody) - centre) >= radius_;
}

// Appends the straight run, with clip 9 as its last step. Only a start from a clip below 5 gets a
// lead-in step before it; a bull already in a later clip goes directly to 9.
void GFSMBullAttack::StraightPlan(GBullEvent& event)
{
    const float d = event.targetDistance;
    if (context_.currentClip < 5) {
        const GBullStats* s = event.stats;
        const int phase = s != nullptr ? s->phase : 0;
        bool accelerate = false;
        if (phase != 2 && Row(10).cycleMotion.y + Row(9).cycleMotion.y <= 0.7f * d) {
            const int r = context_.Choice(100) + 1;
            const float aq = s != nullptr ? s->aggression * s->quality : 0.0f;
            // The product of aggression and quality sets the odds: at 0.5 a draw of 50 or more
            // picks clip 10. Without stats the draw has to reach 100.
            if (100 - static_cast<int>(aq * 100.0f) <= r) {
                repetitions_ = 1;
                plan_.push_back(10);
                accelerate = true;
            }
        }
        if (!accelerate) {
            const int r = context_.Choice(100) + 1;
            const int clip = r < 51 ? 7 : 6;
            const float c = Row(clip).cycleMotion.y;
            // The lead-in covers about 30% of the distance in whole cycles, at least one: 25 units
            // at 2 per cycle give 7.5 / 2 = 3.75, so 3 repetitions.
            const int n = c > 0.0f ? static_cast<int>(0.3f * d / c) : 1;
            repetitions_ = n < 2 ? 1 : n;
            plan_.push_back(clip);
        }
    }
    plan_.push_back(9);
}

bool GFSMBullAttack::OnEnter(GJ4AnimController*, GEvent* e)
{
    std::fill(std::begin(touchdown_), std::end(touchdown_), 0);
    turning_ = false;
    mode_ = 0;
    stepStart_ = false;
    valid_ = true;
    repetitions_ = 0;
    storedAngle_ = 0.0f;
    plan_.clear();
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return true;
    }
    if (event->bull == nullptr || event->targetBody == nullptr) {
        valid_ = false;  // nothing to run at: the update cancels
        return true;
    }
    step_ = 0;
    if (IsTargetWithinAngle(event->bull, event->targetBody, kFiveDegrees)) {
        StraightPlan(*event);
        mode_ = 1;
    } else {
        // A refused turn returns before any clip is switched or the torero is told of an attack;
        // OnAttack then cancels.
        valid_ = TurnPlan(*event, TurnSide(event->bull, event->targetBody));
        if (!valid_) {
            return true;
        }
        storedAngle_ = SignedAngleToTarget(event->bull, event->targetBody);
        turning_ = true;
        mode_ = 2;
    }
    const int first = plan_.front();
    const int old = context_.currentClip;
    const bool changed = first != old;
    if (changed) {
        Switch(*event, first, old);
        context_.previousClip = old;
    } else if (event->animController != nullptr) {
        const GBullClipEntry& row = Row(first);
        // Switch does nothing for the same clip, so it is started here, and only when its manager
        // time is negative, which leaves a running cycle alone.
        if (event->animController->GetManagerClipTime(row.name.c_str()) < 0.0f) {
            event->animController->StartClip(row.name.c_str(), row.loop != 0);
        }
    }
    AdvanceOnceClip(*event, first, changed ? old : context_.previousClip);
    // Kept before currentClip is overwritten, because BeforeStep needs the clip that played before
    // step 0.
    atEntry_ = context_.currentClip;
    context_.currentClip = first;
    SetAttacking(*event, true);
    return true;
}

// The clip that step_ follows, used for blending. At step 0 that is the entry clip, unless the
// plan began with that same clip; then it is the one before it.
int GFSMBullAttack::BeforeStep() const
{
    if (step_ > 0) {
        return plan_[step_ - 1];
    }
    return atEntry_ == plan_.front() ? context_.previousClip : atEntry_;
}

// Runs one frame of the current step and returns true when the step is over. Mode 1 runs straight,
// mode 2 turns; a change of mode also returns true, so that OnAttack moves on to the step just
// appended.
bool GFSMBullAttack::ApproachStep(GBullEvent& event)
{
    const bool facing0 = IsTargetWithinAngle(event.bull, event.targetBody, kFiveDegrees);
    bool facing = facing0;
    float a = 0.0f;
    if (!facing) {
        a = SignedAngleToTarget(event.bull, event.targetBody);
        if (turning_) {
            // A turn can carry the heading past the target between two frames. From 0.1 to -0.1
            // rad neither angle is within five degrees, but the changed sign shows the target was
            // crossed.
            if ((a < 0.0f) != (storedAngle_ < 0.0f)) {
                facing = true;
            }
        } else {
            storedAngle_ = a;
        }
    }
    chargeCheck_ = false;
    bool ended = false;
    if (mode_ == 1) {
        if (!facing && std::fabs(a) > kThirtyDegrees) {
            // The straight step still waiting is dropped, so the turn comes next: [7, 9] at step 0
            // becomes 7 followed by the turn clip.
            if (plan_.size() > step_ + 1) {
                plan_.pop_back();
            }
            valid_ = TurnPlan(event, a >= 0.0f ? 2 : 1);
            repetitions_ = 0;
            mode_ = 2;
            turning_ = true;
            storedAngle_ = a;
            return true;
        }
        float steering = 0.0f;
        if (!facing && std::fabs(a) >= 0.02f) {
            // Larger errors are worked off over several frames: 0.3 rad gives 0.087 now and the
            // rest later.
            steering = std::clamp(a, -kFiveDegrees, kFiveDegrees);
        }
        ended = AdvanceRepeatedClip(event, plan_[step_], BeforeStep(), repetitions_, steering);
        chargeCheck_ = true;
        return ended;
    }
    if (mode_ == 2) {
        if (facing) {
            if (step_ != 0) {
                plan_.push_back(9);
            } else {
                StraightPlan(event);
            }
            mode_ = 1;
            turning_ = false;
            chargeCheck_ = true;
            return true;
        }
        // The result is ignored because a turn ends on facing the target, not on a count of
        // repetitions.
        AdvanceRepeatedClip(event, plan_[step_], BeforeStep(), repetitions_, 0.0f);
        // Both bodies may have moved, so the circle is tested again; a target now inside it
        // cancels the attack on the next call.
        valid_ = OutsideCircle(event, TurnSide(event.bull, event.targetBody));
    }
    return false;
}

bool GFSMBullAttack::ShouldStartCharge(GBullEvent& event)
{
    if (event.bull == nullptr || event.targetBody == nullptr) {
        return false;
    }
    const float d = GroundDistance(event.bull, event.targetBody) - event.headOffset;
    const float t = event.timeStep;
    if (event.targetKind == 2) {
        // The reach grows by one frame of clip 51's motion: at rate 6 and a 0.05 s step it is
        // 5.55. The cap keeps a long frame from stretching it further.
        return d <= 5.25f + std::min(t, 0.084f) * Row(51).motionRate.y;
    }
    const GBullStats* s = event.stats;
    const int phase = s != nullptr ? s->phase : 0;
    if (s != nullptr && s->totalPasses <= static_cast<int>(s->quality * 3.0f) && phase == 0) {
        const float b = Row(33).cycleMotion.y;
        const float v = t * Row(33).motionRate.y * 0.5f;
        // The window is one frame of travel wide, centred on clip 33's cycle length. With length
        // 4, rate 6 and a 0.05 s step, v is 0.15 and d must lie between 3.85 and 4.15.
        if (d - v <= b && b <= d + v) {
            event.brake = 1;
            return true;
        }
    }
    event.brake = 0;
    if (s != nullptr && d <= s->attackDistance) {
        return true;
    }
    if (!(phase != 0 && event.targetKind == 1) && event.shoulders != nullptr) {
        j4HierarchyBase* frame = event.bull->GetChild(0);
        const Matrix4D& bullFrame = frame != nullptr ? frame->WorldTransformMatrix : event.bull->WorldTransformMatrix;
        for (j4Transform* obstacle : event.obstacles) {
            // Reset for each obstacle, since ObstacleBetween overwrites it with a nearer value.
            float distance = 3.0f;
            if (ObstacleBetween(obstacle, bullFrame, event.shoulders->WorldTransformMatrix, distance)) {
                return true;
            }
        }
    }
    return false;
}

void GFSMBullAttack::OnAttack(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return;
    }
    if (!valid_ || plan_.empty() || event->bull == nullptr || event->targetBody == nullptr) {
        event->SetCode(BULL_ATTACK_CANCEL);
        OnAttackCancel(e);
        return;
    }
    // Ending the last step leaves step_ one past the plan, so the last step is taken again until a
    // charge, a turn or a cancel.
    if (step_ >= plan_.size()) {
        step_ = plan_.size() - 1;
    }
    // The clip changes one call after the step ended, when ApproachStep has already appended
    // whatever follows.
    if (stepStart_) {
        const int from = step_ == 0 ? context_.currentClip : plan_[step_ - 1];
        Switch(*event, plan_[step_], from);
        context_.previousClip = context_.currentClip;
        context_.currentClip = plan_[step_];
        stepStart_ = false;
    }
    const bool ended = ApproachStep(*event);
    if (event->footprints != nullptr && event->footprints[0].sceneShadowFlag != 0) {
        UpdateDust(event->footprints, touchdown_, context_.currentClip);
    }
    if (ended) {
        stepStart_ = true;
        ++step_;
    }
    if (chargeCheck_ && ShouldStartCharge(*event)) {
        event->SetCode(BULL_CHARGE);
        OnCharge(e);
    }
}

void GFSMBullAttack::OnAttackCancel(const GEvent& e)
{
    if (GBullEvent* event = AsBull(e)) {
        SetAttacking(*event, false);
    }
    SwitchTo(e, context_.standing.get());
}

void GFSMBullAttack::OnAbort(const GEvent& e)
{
    if (GBullEvent* event = AsBull(e)) {
        SetAttacking(*event, false);
    }
    SwitchTo(e, context_.aborting.get());
}

// The torero's attacking flag stays set here; GFSMBullCharge::OnExit clears it.
void GFSMBullAttack::OnCharge(const GEvent& e)
{
    SwitchTo(e, context_.charge.get());
}

void GFSMBullAttack::OnExit()
{
    if (context_.event != nullptr) {
        StopDust(*context_.event);
    }
    // OnAttack must not read plan_ after switching state, since leaving empties it.
    plan_.clear();
    std::fill(std::begin(touchdown_), std::end(touchdown_), 0);
    turning_ = false;
}
