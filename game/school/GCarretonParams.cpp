/*
 * Senses, steers and reports for the training cart. The states call these methods once per frame
 * with frameTime already set: the tests compare node positions and meshes, the movers change
 * cartNode, and the reports go out as events to the observers of this subject. The flags
 * hitReported and muted, together with category and banner, decide what is tested and what is
 * sent. Missing nodes make the tests answer with zero or false instead of failing.
 */
#include "game/school/GCarretonParams.h"

#include <algorithm>
#include <cmath>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "game/corrida/GInterfaceTorero.h"
#include "game/school/GCarretonAI.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"

namespace {

constexpr float kHornedWait = 0.95f;

Vector3D Flat(const Vector3D& v)
{
    return Vector3D{v.x, 0.0f, v.z};
}

float Length(const Vector3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Null entries and objects without a node are skipped, so a partly filled list is allowed; the
// first contact ends the search.
bool TouchesAny(j4Mesh* mesh, const std::vector<GJ4ObjBase*>& objects)
{
    if (!mesh) {
        return false;
    }
    for (GJ4ObjBase* object : objects) {
        if (object && object->GetNode() && MeshesIntersect(mesh, object->GetNode(), false)) {
            return true;
        }
    }
    return false;
}

} // namespace

GCarretonParams::GCarretonParams()
{
    Reset();
}

GCarretonParams::~GCarretonParams() = default;

// Returns pointers, lists and settings to their defaults but leaves the three collision sets as
// they are. Category 5 lies outside chargeDistance, which has entries 0 to 4.
void GCarretonParams::Reset()
{
    controller = nullptr;
    root = nullptr;
    cartNode = targetNode = headNode = shouldersNode = validBack = killHelpNode = hornsNode = nullptr;
    backNode = nullptr;
    anim = nullptr;
    shadows = nullptr;
    sound = nullptr;
    torero = nullptr;
    toreroRoot = nullptr;
    killObjects.clear();
    toolObjects.clear();
    frameTime = 0.0f;
    category = 5;
    banner = 31;
    chargeDistance.fill(5.0f);
    angleLimit = 1.2217305f;
    closeDistance = 1.5f;
    hitReported = runOver = muted = spoiled = launched = false;
    turnRate = 0.5f;
    waitTime = 3.0f;
    dragProgress = 0.0f;
}

float GCarretonParams::DistanceToTarget() const
{
    if (!cartNode || !targetNode) {
        return 0.0f;
    }
    const Vector3D d = Flat(GetNodePosition(targetNode)) - Flat(GetNodePosition(cartNode));
    return Length(d);
}

float GCarretonParams::AngleToTarget() const
{
    if (!cartNode || !targetNode) {
        return 0.0f;
    }
    const Vector3D forward = Flat(GetNodeAxisZ(cartNode));
    const Vector3D toTarget = Flat(GetNodePosition(targetNode) - cartNode->Translate);
    const float lengths = Length(forward) * Length(toTarget);
    if (!(lengths > 1e-6f)) {
        return 0.0f;   // a target on the cart is straight ahead
    }
    const float cosine = (forward.x * toTarget.x + forward.z * toTarget.z) / lengths;
    // Rounding can push the cosine a hair past 1, and acos would give NaN.
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f));
    // acos gives no side, so the sign comes from the cross product. Facing (0, 0, 1), a target at
    // x = 1 gives crossY = 1 and about +1.57; at x = -1 it gives about -1.57.
    const float crossY = forward.z * toTarget.x - forward.x * toTarget.z;
    return crossY < 0.0f ? -angle : angle;
}

void GCarretonParams::TurnTowardsTarget(float rate, float fixedAngle, float* turned)
{
    if (turned) {
        *turned = 0.0f;
    }
    if (!cartNode || HornsHitTarget()) {
        return;
    }
    // A fixedAngle of 0 means "measure the target now". The step is limited to rate times
    // frameTime: 0.5 over 0.02 s allows 0.01 radians, so an angle of -0.6 turns the cart by -0.01
    // in this call.
    float angle = fixedAngle != 0.0f ? fixedAngle : AngleToTarget();
    const float limit = std::fabs(rate * frameTime);
    angle = std::clamp(angle, -limit, limit);
    // clamp lets a NaN through, because comparisons with NaN are false; written to Rotate it would
    // stay there for good.
    if (!std::isfinite(angle)) {
        return;
    }
    Vector3D rotate = cartNode->Rotate;
    rotate.y += angle;
    cartNode->SetRotate(rotate);
    if (turned) {
        *turned = angle;
    }
}

void GCarretonParams::MoveForward(float speed)
{
    if (!cartNode) {
        return;
    }
    float accumulator = speed;
    MoveNodeAlongAxisClamped(cartNode, &obstacles, accumulator, 0.0f, speed, 4, true, frameTime * 0.04f, nullptr);
}

bool GCarretonParams::HitsObstacle()
{
    if (!obstacles.GetOwner()) {
        return false;
    }
    GJ4HitList hits;
    return obstacles.TestOwner(hits);
}

bool GCarretonParams::HornsHitTarget()
{
    if (!hornsNode || hornsNode->GetChildCount() < 1) {
        return false;
    }
    // A copy, so a hit object removed while we test does not disturb us.
    const std::vector<GJ4ObjBase*> targets = (category == 4 ? picadorHits : toreroHits).GetObstacles();
    return TouchesAny(dynamic_cast<j4Mesh*>(hornsNode->GetChild(0)), targets);
}

bool GCarretonParams::CheckPlacedHit() const
{
    // One attempt scores once: ReportHit sets the flag and NoMove's Enter clears it. A muted
    // report leaves it unset.
    if (hitReported) {
        return false;
    }
    return TouchesAny(dynamic_cast<j4Mesh*>(backNode), category == 0 ? toolObjects : killObjects);
}

void GCarretonParams::Send(std::uint32_t id, std::int32_t value)
{
    GCarretonEvent event(this, id, value);
    SendEvent(event);
}

void GCarretonParams::ReportHit()
{
    if (muted) {
        return;
    }
    Send(kEventCartScore, kCartHitScore);
    hitReported = true;
}

void GCarretonParams::ReportEnd()
{
    if (!muted) {
        Send(kEventCartScore, 0);
    }
}

// Sent even when muted, unlike the two score reports, so a muted attempt still announces its end.
void GCarretonParams::ReportAttemptOver()
{
    Send(kEventCartAttemptOver, 0);
}

void GCarretonParams::OnHorned()
{
    if (category != 4 && torero) {
        torero->TakeHit();
    }
    // Must come before ChangeState, because Wait's Enter reads waitTime to set its timer.
    waitTime = kHornedWait;
    if (controller) {
        controller->ChangeState(&controller->wait);
    }
}

void GCarretonParams::ResetDrag()
{
    if (banner == 5 || banner == 11) {
        dragProgress = 0.0f;
    }
}

void GCarretonParams::DragTarget()
{
    // Progress grows by 1.0 per second whatever the banner; only banners 5 and 11 go on to move
    // the target.
    if (dragProgress < 1.0f) {
        dragProgress = std::min(1.0f, dragProgress + frameTime);
    }
    if ((banner != 5 && banner != 11) || muted || !targetNode || !toreroRoot) {
        return;
    }
    const Vector3D from = Flat(GetNodePosition(toreroRoot));
    const Vector3D d = Flat(GetNodePosition(targetNode)) - from;
    const float length = Length(d);
    if (!(length > 1e-6f)) {
        return;   // no direction to slide along
    }
    // Dividing by the length makes dragProgress a distance from the torero. With him at x = 2, the
    // target at x = 6 and progress 0.5, along is 0.125 and the target is placed at x = 2.5. Its
    // height is kept.
    const float along = dragProgress / length;
    Vector3D placed = targetNode->Translate;
    placed.x = from.x + d.x * along;
    placed.z = from.z + d.z * along;
    targetNode->SetTranslate(placed);
}

void GCarretonParams::PlayClip(const char* name)
{
    if (anim) {
        anim->PlayClip(name, nullptr, true, true);
    }
}

void GCarretonParams::StartClip(const char* name)
{
    if (anim) {
        anim->StartClip(name, true);
    }
}

bool GCarretonParams::AdvanceClip(const char* name)
{
    // Without a controller a clip counts as finished, so a state waiting for its end cannot hang.
    return anim ? anim->AdvanceClip(name, frameTime, 1.0f) : true;
}
