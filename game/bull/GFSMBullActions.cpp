/*
 * Plays the bull's clips, turns their table rows into movement and answers the geometric questions
 * steering asks. A clip begins through SwitchClip or StartClip, which anchor its row to the bull;
 * after that one Advance call per frame runs the outgoing and the current clip forward, re-anchors
 * where needed and hands over to ApplyRootMotion, which writes position and yaw. Nothing is stored
 * here: the fade time lives in the controller, the frames in the bull's own table, and the
 * repetition counts and hoof flags with the caller. The ring centre is taken to be the world
 * origin.
 */
#include "game/bull/GFSMBullActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FastTrig.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Emitter.h"
#include "engine/motion/j4ParticleShape.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "game/bull/GBullRecords.h"
#include "game/shell/GJ4AnimController.h"
#include "platform/debug.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kFiveDegrees = 5.0f * kPi / 180.0f;
// acos(0.9998) is about 0.02, so SignedAngle of two non-zero vectors has a size between 0.02 and
// pi - 0.02, even when they line up exactly.
constexpr float kCosineClamp = 0.9998f;
constexpr float kDeadZone = 0.02f;
constexpr float kGroundContact = 0.02f;

// Null, with a debugger line, for an id outside the table. The Advance calls turn that null into
// "finished", so a state waiting for the end of a bad clip is let go. The pointer holds as long as
// the table is not resized.
GBullClipEntry* Row(GBullClipTable& table, int clip)
{
    if (clip < 0 || clip >= static_cast<int>(table.size())) {
        plat::DebugPrintf("GFSMBullActions: clip id %d is not a row of the table (%zu)\n", clip, table.size());
        return nullptr;
    }
    return &table[static_cast<std::size_t>(clip)];
}

Vector3D Position(const Matrix4D& m)
{
    // Height is dropped, so distances and angles built on this are measured on the ground.
    return {m.m[12], 0.0f, m.m[14]};
}

Vector3D Heading(const Matrix4D& m)
{
    return {m.m[8], 0.0f, m.m[10]};
}

Vector3D Side(const Matrix4D& m)
{
    return {m.m[0], 0.0f, m.m[2]};
}

// The index of the row's clip in the manager, or -1.
std::int32_t ClipIndex(GJ4AnimController& controller, const GBullClipEntry& row)
{
    j4AnimationManager* manager = controller.GetManager();
    return manager != nullptr ? manager->FindClip(row.name.c_str()) : -1;
}

bool IsActive(GJ4AnimController& controller, const GBullClipEntry& row)
{
    const std::int32_t index = ClipIndex(controller, row);
    // A valid index implies a manager, because ClipIndex gives -1 without one; that is why
    // GetManager is not tested again.
    return index >= 0 && controller.GetManager()->ActiveArray[index];
}

// The signed angle and whether its cosine reached the clamp (the two
// directions are as good as aligned).
float SignedAngleClamped(const Vector3D& u, const Vector3D& v, bool* aligned)
{
    *aligned = false;
    const float lu = Vector3D::Length(u);
    const float lv = Vector3D::Length(v);
    // A zero vector has no direction and would divide by zero; the answer is then 0 with aligned
    // left false.
    if (lu == 0.0f || lv == 0.0f) {
        return 0.0f;
    }
    float c = Vector3D::Dot(u, v) / (lu * lv);
    if (c >= kCosineClamp) {
        c = kCosineClamp;
        *aligned = true;
    } else if (c < -kCosineClamp) {
        c = -kCosineClamp;
    }
    const float a = std::acos(c);
    // acos gives only the size of the angle; the Y of the cross product gives the side.
    return Vector3D::Cross(u, v).y < 0.0f ? -a : a;
}

// The row's rates over step in its own frame, added to the displacement and
// the yaw.
void AddMotion(const GBullClipEntry& row, float scale, float step, Vector3D& displacement, float& yaw)
{
    // The rate holds side, forward and yaw in x, y and z, so its y goes along the bull's Z axis
    // and does not raise it. With frame[2] at (0, 0, 1), a forward rate of 4 and a step of 0.02
    // add 0.08 to displacement.z.
    const Vector3D rate = row.motionRate * scale;
    displacement.x += (row.frame[0].x * rate.x + row.frame[2].x * rate.y) * step;
    displacement.z += (row.frame[0].z * rate.x + row.frame[2].z * rate.y) * step;
    yaw += rate.z * step;
}

}  // namespace

// --------------------------------------------------------------- clip playing

void GFSMBullActions::Reanchor(GBullClipEntry& row, j4Transform* bull)
{
    if (bull == nullptr) {
        return;
    }
    const Matrix4D& m = bull->WorldTransformMatrix;
    // Only the X and Z axes are taken; frame[1] keeps its value because AddMotion does not read
    // it. From here on the clip moves along this heading, even if the body turns, until the next
    // anchoring.
    row.frame[0] = {m.m[0], m.m[1], m.m[2]};
    row.frame[2] = {m.m[8], m.m[9], m.m[10]};
}

void GFSMBullActions::SwitchClip(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull,
                                 int newClip, int oldClip)
{
    // Switching to the same clip must not restart it or touch its frame.
    if (newClip == oldClip) {
        return;
    }
    GBullClipEntry* next = Row(table, newClip);
    GBullClipEntry* old = Row(table, oldClip);
    if (next == nullptr || old == nullptr) {
        return;
    }
    // FadeTime belongs to the controller, not to a clip, so it is set before the clip is started
    // and put back to 1.0 afterwards; otherwise this row's fade would carry over to later plays.
    controller.FadeTime = next->fadeTime;
    // Going from clip 9 (endFraction 0.6) to 11 hands both names to PlayClip. Leaving clip 0, or
    // one that runs to its very end such as 33, activates the new clip and deactivates the old one
    // at once.
    if (oldClip != 0 && old->endFraction != 1.0f) {
        controller.PlayClip(next->name.c_str(), old->name.c_str(), next->loop != 0, true);
    } else {
        controller.SetClipActive(next->name.c_str(), true, next->loop != 0, false);
        const std::int32_t index = ClipIndex(controller, *old);
        if (index >= 0) {
            controller.GetManager()->DeactivateClip(index);
        }
    }
    controller.FadeTime = 1.0f;
    Reanchor(*next, bull);
}

void GFSMBullActions::StartClip(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip)
{
    GBullClipEntry* row = Row(table, clip);
    if (row == nullptr) {
        return;
    }
    // There is no outgoing clip here, so a fixed fade of 0.5 stands in for the row's own.
    controller.FadeTime = 0.5f;
    controller.SetClipActive(row->name.c_str(), true, row->loop != 0, false);
    controller.FadeTime = 1.0f;
    Reanchor(*row, bull);
}

namespace {

// Step 1 of the advances: the clip being faded out keeps its time running.
// Returns whether it was active. A previous clip that is the clip itself is
// not advanced twice.
bool AdvancePrevious(GJ4AnimController& controller, GBullClipTable& table, int clip, int previous, float step,
                     float* previousYawRate)
{
    // The range is tested without a debugger line, so -1 can be passed to mean no previous clip. A
    // true result therefore also proves that previous is a valid index.
    if (previous == clip || previous < 0 || previous >= static_cast<int>(table.size())) {
        return false;
    }
    const GBullClipEntry& row = table[static_cast<std::size_t>(previous)];
    if (!IsActive(controller, row)) {
        return false;
    }
    if (previousYawRate != nullptr) {
        *previousYawRate = row.motionRate.z;
    }
    controller.AdvanceClip(row.name.c_str(), step, 1.0f);
    return true;
}

// While the previous clip fades out either clip may still turn the bull:
// both rows then move it along the heading it has now, not the one each had
// when it was anchored (a gallop taking over from a gallop turn would
// otherwise run straight on, through the boards, while the bull comes
// round).
void FollowHeadingWhileFading(GBullClipTable& table, j4Transform* bull, GBullClipEntry& row, int previous)
{
    GFSMBullActions::Reanchor(row, bull);
    // Indexed unchecked: callers come here only after AdvancePrevious returned true.
    GFSMBullActions::Reanchor(table[static_cast<std::size_t>(previous)], bull);
}

}  // namespace

bool GFSMBullActions::AdvanceOnce(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull, int clip,
                                  int previous, float step, float endFraction)
{
    GBullClipEntry* row = Row(table, clip);
    if (row == nullptr) {
        return true;
    }
    // Taken before the current clip advances, so the result tells whether a fade was running as
    // this frame began.
    const bool previousActive = AdvancePrevious(controller, table, clip, previous, step, nullptr);
    const bool finished = controller.AdvanceClip(row->name.c_str(), step, endFraction);
    // The next play starts from the heading reached now. It comes before ApplyRootMotion so that
    // this frame's motion already uses the new frame.
    if (finished) {
        Reanchor(*row, bull);
    }
    if (previousActive) {
        FollowHeadingWhileFading(table, bull, *row, previous);
    }
    ApplyRootMotion(controller, table, bull, clip, previous, step, false, 0.0f);
    return finished;
}

bool GFSMBullActions::AdvanceRepeated(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull,
                                      int clip, int previous, float step, int& repetitions, float steering)
{
    GBullClipEntry* row = Row(table, clip);
    if (row == nullptr) {
        return true;
    }
    const bool previousActive = AdvancePrevious(controller, table, clip, previous, step, nullptr);
    // A looping clip with a count runs each play to its full length; a non-looping one, or a count
    // of 0, is measured against the row's endFraction.
    const float fraction = (repetitions != 0 && row->loop != 0) ? 1.0f : row->endFraction;
    const bool passed = controller.AdvanceClip(row->name.c_str(), step, fraction);
    bool done = false;
    if (passed) {
        // With 2 the first pass leaves 1 and re-anchors, and the second returns true and leaves 0.
        // A count that starts at 0 or below moves away from 1, so the clip goes on until the
        // caller switches it.
        done = repetitions == 1;
        --repetitions;
    }
    // Between plays the frame is renewed once; a followHeading clip renews it every frame until it
    // is done, which bends its forward motion into a curve.
    if ((passed && !done) || (!passed && row->followHeading != 0)) {
        Reanchor(*row, bull);
    }
    if (previousActive) {
        FollowHeadingWhileFading(table, bull, *row, previous);
    }
    ApplyRootMotion(controller, table, bull, clip, previous, step, false, steering);
    return done;
}

bool GFSMBullActions::AdvanceRepeatedAlongBoards(GJ4AnimController& controller, GBullClipTable& table,
                                                 j4Transform* bull, int clip, int previous, float step,
                                                 int& repetitions, float lastFraction, bool alongBoards)
{
    GBullClipEntry* row = Row(table, clip);
    if (row == nullptr) {
        return true;
    }
    float previousYaw = 0.0f;
    const bool previousActive = AdvancePrevious(controller, table, clip, previous, step, &previousYaw);
    if (previousActive && previousYaw != 0.0f) {
        alongBoards = false;
    }
    float fraction;
    // The two modes count differently. With lastFraction at 1 or more, a count of 2 means two full
    // plays, and a count of 0 ends at endFraction. Below 1, a count of 1 runs two full plays (1 to
    // 0, then 0 to -1), and a count already negative ends as soon as lastFraction is passed.
    if (lastFraction >= 1.0f) {
        fraction = repetitions != 0 ? 1.0f : row->endFraction;
    } else {
        fraction = repetitions < 0 ? lastFraction : 1.0f;
    }
    const bool passed = controller.AdvanceClip(row->name.c_str(), step, fraction);
    bool done = false;
    if (passed) {
        --repetitions;
        done = repetitions < 0 || (repetitions == 0 && lastFraction >= 1.0f);
    }
    if ((passed && !done) || (!passed && row->followHeading != 0)) {
        Reanchor(*row, bull);
    }
    if (previousActive) {
        FollowHeadingWhileFading(table, bull, *row, previous);
    }
    // The boards correction writes the yaw itself, so it is left to a straight clip playing alone;
    // a turning clip or a running fade would pull against it.
    const bool keep = alongBoards && row->motionRate.z == 0.0f && !previousActive;
    ApplyRootMotion(controller, table, bull, clip, previous, step, keep, 0.0f);
    return done;
}

void GFSMBullActions::ApplyRootMotion(GJ4AnimController& controller, GBullClipTable& table, j4Transform* bull,
                                      int clip, int previous, float step, bool alongBoards, float extraYaw)
{
    GBullClipEntry* row = Row(table, clip);
    j4AnimationManager* manager = controller.GetManager();
    if (row == nullptr || bull == nullptr || manager == nullptr) {
        return;
    }
    Vector3D displacement{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    // A clip the manager lacks moves nothing: it has no weight and no length
    // to share its motion by.
    const std::int32_t index = ClipIndex(controller, *row);
    const j4ClipBase* playing = index >= 0 ? manager->GetClip(index) : nullptr;
    if (playing != nullptr) {
        const float weight = manager->ClipWeightArray[index];
        // At full weight the row's rates apply unchanged and the previous clip adds nothing, even
        // if it is still active.
        if (weight == 1.0f) {
            AddMotion(*row, 1.0f, step, displacement, yaw);
        } else {
            const float length = playing->EndTime;
            // The share is the weight over half the clip's length; a clip with no length moves
            // nothing and does not divide by zero.
            float scale = length > 0.0f ? weight / (0.5f * length) : 0.0f;
            // While the new clip fades in, the old one adds its share.
            const GBullClipEntry* old = nullptr;
            float oldScale = 0.0f;
            // The same clip on both sides would be counted twice, so only a different, valid
            // previous row can add motion.
            if (previous != clip && previous >= 0 && previous < static_cast<int>(table.size())) {
                old = &table[static_cast<std::size_t>(previous)];
                const std::int32_t oldIndex = ClipIndex(controller, *old);
                const j4ClipBase* fading = oldIndex >= 0 ? manager->GetClip(oldIndex) : nullptr;
                if (fading != nullptr && manager->ClipWeightArray[oldIndex] != 0.0f && fading->EndTime > 0.0f) {
                    oldScale = manager->ClipWeightArray[oldIndex] / (0.5f * fading->EndTime);
                }
            }
            // Clips shorter than two seconds would have the two shares add up
            // to several times either clip's own pace (a gallop turn's to
            // nine): together they never move the bull faster than one clip
            // at full weight.
            const float total = scale + oldScale;
            // Two clips of length 0.5 with weights 0.6 and 0.4 give 2.4 and 1.6; divided by their
            // total of 4.0 they become 0.6 and 0.4. A total of 1 or less is left as it is.
            if (total > 1.0f) {
                scale /= total;
                oldScale /= total;
            }
            if (scale > 0.0f) {
                AddMotion(*row, scale, step, displacement, yaw);
            }
            if (oldScale > 0.0f) {
                // old is set here, since oldScale rises above 0 only after it has been assigned.
                AddMotion(*old, oldScale, step, displacement, yaw);
            }
        }
    }

    const Matrix4D& world = bull->WorldTransformMatrix;
    // The height is carried over unchanged, because root motion works on the ground plane only.
    bull->SetTranslate({world.m[12] + displacement.x, world.m[13], world.m[14] + displacement.z});
    // extraYaw is not multiplied by step, so the caller has to give this frame's angle. Any turn
    // from the clip or the steering ends the call here, before the boards correction.
    if (yaw + extraYaw != 0.0f) {
        Vector3D rotate = bull->Rotate;
        rotate.y += yaw + extraYaw;
        bull->SetRotate(rotate);
        return;
    }
    if (!alongBoards) {
        return;
    }
    // Running along the boards: turn so that the ring centre stays square to
    // the bull's side, at once when within 5 degrees of it, else by the step.
    const float a = SignedAngleToCentre(world);
    // Facing even partly towards the centre, the bull is already leading away from the boards and
    // is left alone. At the exact centre the angle is 0 and ends here too.
    if (std::fabs(a) < kHalfPi) {
        return;
    }
    // For a = 2.0 the correction is 2.0 - 1.571 = 0.429, beyond 5 degrees (0.087), so a step of
    // 0.02 turns by 0.0086. For a = 1.60 it is 0.029 and is applied whole.
    float c = a >= 0.0f ? a - kHalfPi : a + kHalfPi;
    if (std::fabs(std::fabs(a) - kHalfPi) >= kFiveDegrees) {
        c *= step;
    }
    Vector3D rotate = bull->Rotate;
    rotate.y += c;
    bull->SetRotate(rotate);
    // A straight clip does not follow the heading by itself; without this it would keep moving
    // along the old line while the body turns.
    Reanchor(*row, bull);
}

// Both arrays must hold four elements in the same hoof order. touchdown is the caller's memory of
// which hooves are down, so it has to last from frame to frame.
void GFSMBullActions::UpdateDust(GBullFootprint* footprints, std::uint8_t* touchdown, int clip)
{
    if (footprints == nullptr || touchdown == nullptr) {
        return;
    }
    // The factor is chosen by clip id and so depends on the row order of the clip table. Clips in
    // no group raise no new dust and forget all contacts.
    float factor = 0.0f;
    if (clip == 8 || (clip >= 21 && clip <= 26) || (clip >= 33 && clip <= 37) || (clip >= 47 && clip <= 50)) {
        factor = 1.0f;
    } else if (clip == 9 || clip == 10 || clip == 11 || clip == 41 || clip == 42 || clip == 45 || clip == 46 ||
               clip == 51) {
        factor = 2.0f;
    } else if ((clip >= 29 && clip <= 32) || clip == 38 || clip == 39 || clip == 54 || clip == 55) {
        factor = 0.75f;
    } else {
        std::fill(touchdown, touchdown + 4, std::uint8_t{0});
        return;
    }
    for (int k = 0; k < 4; ++k) {
        GBullFootprint& foot = footprints[k];
        j4Base* emitter = foot.emitter;
        if (emitter == nullptr || foot.footprint == nullptr || !emitter->IsA(j4TypeEmitter)) {
            continue;  // no smoke under this foot
        }
        const std::int32_t rate = emitter->FindAttribute("Rate");
        const std::int32_t speed = emitter->FindAttribute("Speed");
        // The emitter is useless here without a Rate attribute, while Speed is optional and
        // checked where it is written.
        if (rate < 0) {
            continue;
        }
        const float height = foot.footprint->WorldTransformMatrix.m[13];
        // Acts only on the frame a hoof lands, not while it stays down. The rate is worked out
        // from savedRate each time, so factors do not pile up, and a change of clip during a
        // contact shows at the next landing.
        if (touchdown[k] == 0 && height <= kGroundContact) {
            emitter->SetFloatAttribute(static_cast<std::uint32_t>(rate), factor * foot.savedRate);
            if (speed >= 0) {
                emitter->SetFloatAttribute(static_cast<std::uint32_t>(speed), foot.savedSpeed);
            }
            // Each puff settles within a second; the shapes' own span would
            // keep every puff of the corrida alive.
            j4Emitter* smoke = dynamic_cast<j4Emitter*>(emitter);
            if (j4ParticleShape* shape = smoke != nullptr ? smoke->GetParticleShape() : nullptr) {
                shape->BaseLifeSpan = 1.0f;
            }
            touchdown[k] = 1;
        } else if (touchdown[k] == 1 && height >= kGroundContact) {
            emitter->SetFloatAttribute(static_cast<std::uint32_t>(rate), 0.0f);
            touchdown[k] = 0;
        }
    }
}

// ------------------------------------------------------------------ geometry

float GFSMBullActions::GroundDistance(j4Transform* a, j4Transform* b)
{
    // A missing node reads the same as a distance of 0, so callers that care have to test for null
    // first.
    if (a == nullptr || b == nullptr) {
        return 0.0f;
    }
    return Vector3D::Length(Position(b->WorldTransformMatrix) - Position(a->WorldTransformMatrix));
}

float GFSMBullActions::SignedAngle(const Vector3D& u, const Vector3D& v)
{
    bool aligned = false;
    return SignedAngleClamped(u, v, &aligned);
}

float GFSMBullActions::SignedAngleToTarget(j4Transform* a, j4Transform* b)
{
    if (a == nullptr || b == nullptr) {
        return 0.0f;
    }
    const Matrix4D& m = a->WorldTransformMatrix;
    return SignedAngle(Heading(m), Position(b->WorldTransformMatrix) - Position(m));
}

float GFSMBullActions::SignedAngleToCentre(const Matrix4D& world)
{
    // The centre is the origin, so the vector towards it is the negated position.
    return SignedAngle(Heading(world), Vector3D::Negate(Position(world)));
}

bool GFSMBullActions::IsClockwise(const Vector3D& u, const Vector3D& v)
{
    return Vector3D::Cross(u, v).y < 0.0f;
}

int GFSMBullActions::TurnSide(j4Transform* a, j4Transform* b)
{
    if (a == nullptr || b == nullptr) {
        return 2;
    }
    const Matrix4D& m = a->WorldTransformMatrix;
    // Straight ahead, straight behind and missing nodes all count as 2; only a negative cross
    // product gives 1.
    return Vector3D::Cross(Heading(m), Position(b->WorldTransformMatrix) - Position(m)).y >= 0.0f ? 2 : 1;
}

bool GFSMBullActions::SideOfPath(j4Transform* a, j4Transform* b, j4Transform* c)
{
    if (a == nullptr || b == nullptr || c == nullptr) {
        return false;
    }
    const Matrix4D& ma = a->TransformMatrix;
    const Vector3D pa{ma.m[12], ma.m[13], ma.m[14]};
    const Vector3D pb{b->TransformMatrix.m[12], b->TransformMatrix.m[13], b->TransformMatrix.m[14]};
    const Vector3D pc{c->TransformMatrix.m[12], c->TransformMatrix.m[13], c->TransformMatrix.m[14]};
    // The path runs from a to c, but when the point tested is c itself that would compare the
    // vector with itself, so a's own Z axis serves as the path. All positions come from local
    // matrices and are comparable only within one parent space.
    const Vector3D v = b == c ? Vector3D{ma.m[8], ma.m[9], ma.m[10]} : pc - pa;
    return Vector3D::Cross(v, pb - pa).y < 0.0f;
}

bool GFSMBullActions::IsWithinAngle(const Vector3D& u, const Vector3D& v, float angle)
{
    const float lu = Vector3D::Length(u);
    const float lv = Vector3D::Length(v);
    // No direction means not within any angle, whereas SignedAngle answers 0 for the same input.
    if (lu == 0.0f || lv == 0.0f) {
        return false;
    }
    // Compares cosines, so the angle is the limit on either side: pi / 2 accepts everything not
    // behind. It should lie between 0 and pi, as the cosine rises again beyond that.
    return Vector3D::Dot(u, v) / (lu * lv) >= FastCos(angle);
}

bool GFSMBullActions::IsTargetWithinAngle(j4Transform* a, j4Transform* b, float angle)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const Matrix4D& m = a->WorldTransformMatrix;
    return IsWithinAngle(Heading(m), Position(b->WorldTransformMatrix) - Position(m), angle);
}

float GFSMBullActions::TurnStep(j4Transform* a, j4Transform* b, float minDistance, float offset)
{
    if (a == nullptr || b == nullptr) {
        return 0.0f;
    }
    // Close to the target a small sideways shift swings the angle widely, so no turn is given once
    // the distance less offset is down to minDistance.
    if (GroundDistance(a, b) - offset <= minDistance) {
        return 0.0f;
    }
    const Matrix4D& m = a->WorldTransformMatrix;
    bool aligned = false;
    const float angle = SignedAngleClamped(Heading(m), Position(b->WorldTransformMatrix) - Position(m), &aligned);
    // The clamped cosine never gives less than acos(0.9998), a hair above
    // the dead zone: an aligned bull would turn 0.02 one way and back the
    // next frame, so a clamped angle counts as inside.
    if (aligned || std::fabs(angle) < kDeadZone) {
        return 0.0f;
    }
    // The limit holds per call and is not scaled by the frame time: an angle of 0.5 gives 0.087,
    // one of 0.05 is returned whole.
    return std::clamp(angle, -kFiveDegrees, kFiveDegrees);
}

float GFSMBullActions::TurnFraction(j4Transform* a, j4Transform* b, float t)
{
    const float angle = SignedAngleToTarget(a, b);
    const j4Quaternion q1 = j4Quaternion::FromAxisAngle(0.0f, 1.0f, 0.0f, angle);
    const j4Quaternion q0 = j4Quaternion::FromAxisAngle(0.0f, 1.0f, 0.0f, 0.0f);
    j4Quaternion q;
    // q1 is the full turn and q0 no turn, hence 1 - t: t = 0 gives 0, t = 1 the whole angle, and t
    // = 0.25 of an angle of 1.2 gives 0.3.
    Slerp(q, q1, q0, 1.0f - t);
    return j4Quaternion::ToEulerYXZ(q).y;
}

void GFSMBullActions::Slerp(j4Quaternion& out, const j4Quaternion& q1, const j4Quaternion& q2, float t)
{
    float c = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    float sign = 1.0f;
    // q and -q are the same rotation. Negating one side when the dot product is negative makes the
    // blend take the shorter way round.
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float w1;
    float w2;
    // For nearly equal rotations sin(theta) goes to 0 and the division below would fail, so the
    // weights become linear. This also catches a dot product rounded slightly above 1, for which
    // acos has no value.
    if (1.0f - c < 1e-6f) {
        w1 = 1.0f - t;
        w2 = t;
    } else {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / s;
        w2 = std::sin(t * theta) / s;
    }
    w2 *= sign;
    out = {w1 * q1.x + w2 * q2.x, w1 * q1.y + w2 * q2.y, w1 * q1.z + w2 * q2.z, w1 * q1.w + w2 * q2.w};
}

namespace {

// The obstacle's segment test; the crossing in hit.
bool Crossing(j4HierarchyBase* obstacle, const Vector3D& from, const Vector3D& to, Vector3D* hit)
{
    j4HitRecord record{};
    // Both the return value and the record's hit field have to confirm the crossing; on a miss the
    // caller's hit is left untouched.
    if (!obstacle->IntersectSegment(from.x, from.y, from.z, to.x, to.y, to.z, &record) || record.hit == 0) {
        return false;
    }
    *hit = record.hitPoint;
    return true;
}

}  // namespace

float GFSMBullActions::DistanceToObstacleAhead(j4HierarchyBase* obstacle, const Matrix4D& world, bool reversed)
{
    if (obstacle == nullptr) {
        return 0.0f;
    }
    // The ray runs at a fixed height of 0.5, whatever the bull's own height, and reaches 40 times
    // the heading vector.
    const Vector3D p{world.m[12], 0.5f, world.m[14]};
    const Vector3D e = p + Heading(world) * 40.0f;
    Vector3D hit;
    // Reversed casts from the far end back to the bull, but the distance is still measured from
    // the bull. A result of 0 means that nothing was hit.
    if (!(reversed ? Crossing(obstacle, e, p, &hit) : Crossing(obstacle, p, e, &hit))) {
        return 0.0f;
    }
    return Vector3D::Length(hit - p);
}

bool GFSMBullActions::ObstacleBetween(j4HierarchyBase* obstacle, const Matrix4D& bull, const Matrix4D& target,
                                      float& distance)
{
    if (obstacle == nullptr) {
        return false;
    }
    const Vector3D p{bull.m[12], 0.5f, bull.m[14]};
    const Vector3D t{target.m[12], target.m[13], target.m[14]};
    const Vector3D toCentre = Vector3D::Negate(p);
    // Relies on the ring being centred on the origin. A bull exactly side-on to the centre gives 0
    // and goes on to the tests.
    if (Vector3D::Dot(Heading(bull), toCentre) > 0.0f) {
        return false;  // facing the centre: nothing of the ring between
    }
    Vector3D towards = t - p;
    towards.y = 0.0f;
    Vector3D hit;
    // The segment runs far past the target, so the crossing may lie behind it. What counts is how
    // near the crossing is to the target, and distance serves as both the limit and the result: a
    // closer hit lowers it for the next call.
    if (Crossing(obstacle, p, p + towards * 100.0f, &hit) && Vector3D::Length(hit - t) < distance) {
        distance = Vector3D::Length(hit - t);
        return true;
    }
    // A segment across the bull, from the centre's side outwards.
    const Vector3D side = Side(bull);
    const bool centreOnPlus = Vector3D::Dot(side, toCentre) >= 0.0f;
    const Vector3D q = centreOnPlus ? p + side * 5.0f : p - side * 5.0f;
    const Vector3D r = centreOnPlus ? p - side * 5.0f : p + side * 5.0f;
    // This test is stricter by 1 and does not write distance: with a limit of 4 the crossing must
    // be less than 3 from the target.
    return Crossing(obstacle, q, r, &hit) && Vector3D::Length(hit - t) < distance - 1.0f;
}

bool GFSMBullActions::SegmentHitsObstacles(j4Transform* a, j4Transform* b, const std::vector<j4Transform*>& obstacles)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const Matrix4D& ma = a->WorldTransformMatrix;
    const Matrix4D& mb = b->WorldTransformMatrix;
    // Heights are kept here, unlike in the ground tests, so the segment can pass over a low
    // obstacle.
    const Vector3D from{ma.m[12], ma.m[13], ma.m[14]};
    const Vector3D to{mb.m[12], mb.m[13], mb.m[14]};
    for (j4Transform* obstacle : obstacles) {
        j4HierarchyBase* child = obstacle != nullptr ? obstacle->GetChild(0) : nullptr;
        j4Mesh* mesh = nullptr;
        // Only the first child is tested. A deformed mesh is tested through the mesh
        // GetOriginalMesh returns; an obstacle that is null, has no child or has one of another
        // type blocks nothing.
        if (child != nullptr && child->IsA(j4TypeDeformedMesh)) {
            mesh = static_cast<j4DeformedMesh*>(child)->GetOriginalMesh();
        } else if (child != nullptr && child->IsA(j4TypeMesh)) {
            mesh = static_cast<j4Mesh*>(child);
        }
        // The first hit settles the answer, so the order of the obstacles affects only the cost.
        if (mesh != nullptr && SegmentHitsMesh(mesh, from, to)) {
            return true;
        }
    }
    return false;
}
