/*
 * Moves and turns the torero, tests for shelter, judges where the bull stands and picks pase ids,
 * all on the DAvezodData block passed in. Results travel between operations through that block, so
 * order matters: FindBurladeroPath fills the mark path that UpdateShelterTest reads, and
 * GetMuletaPosition stores the class that CanCrossCite and MuletaPaseId later rely on. The walking
 * and turning speeds also persist there from frame to frame, as does the collision flag that keeps
 * undoing motion until it is cleared. ComputeKillApproach fills the flags without which
 * StepToKillPoint refuses to move.
 */
#include "game/torero/DAvezodActions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "framework/GInputLogic.h"
#include "game/corrida/GBurladero.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/GTrapo.h"

namespace {
constexpr float kQuarterPi = 0.78539816f;
constexpr float kThreeQuarterPi = 2.3561945f;
constexpr float kPi = 3.14159265f;
constexpr float kSideLimit = 1.9198618f;  // 110 degrees

// Dropping the height makes the shelter distances and angles purely horizontal, so a mark set
// higher or lower than the torero is judged the same.
Vector3D Flat(Vector3D v)
{
    v.y = 0.0f;
    return v;
}

// The angle from a to b about Y, negative when b lies on a's -Y turn.
float SignedAngle(const Vector3D& a, const Vector3D& b)
{
    // The angle carries no sign, so the Y part of the cross product supplies it. With a along +Z,
    // b along +X gives +pi/2 and b along -X gives -pi/2. Parallel or opposite vectors have a cross
    // of 0 and keep the positive value.
    const float angle = AngleBetweenVectors(a, b);
    return Vector3D::Cross(a, b).y < 0.0f ? -angle : angle;
}

void SetVisible(j4HierarchyBase* node, bool visible)
{
    if (node != nullptr) node->Visible = visible ? 1 : 0;
}

// A burladero end's marker: the mark's first child.
j4HierarchyBase* MarkerOf(j4Transform* mark)
{
    return mark != nullptr ? mark->GetChild(0) : nullptr;
}
}  // namespace

// --- movement ---------------------------------------------------------------

void DAvezodActions::WalkOrRun(DAvezodData& data, std::size_t direction, bool run)
{
    DAvezodRecords::Four* records = run ? data.runRecords : data.walkRecords;
    // The bound relies on kBackward being the highest of the four record indices; a direction
    // added after it would be dropped here.
    if (records == nullptr || data.root == nullptr || direction > DAvezodRecords::kBackward) return;
    const DAvezodClip& record = (*records)[direction];
    const bool along = direction == DAvezodRecords::kForward || direction == DAvezodRecords::kBackward;
    // Opposite directions share one accumulator and differ only in the increase flag, so a step
    // backward works against the speed left over from going forward. The two axes keep separate
    // speeds.
    float& speed = along ? data.forwardSpeed : data.lateralSpeed;
    const bool increase = direction == DAvezodRecords::kForward || direction == DAvezodRecords::kLeft;
    MoveNodeAlongAxisClamped(data.root, &data.collisionSet, speed, record.f1, record.f2, along ? 4 : 1, increase,
                             data.frameStep, &data.slideSet);
}

void DAvezodActions::WalkForward(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kForward, false); }
void DAvezodActions::WalkBackward(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kBackward, false); }
void DAvezodActions::WalkRight(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kRight, false); }
void DAvezodActions::WalkLeft(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kLeft, false); }
void DAvezodActions::RunForward(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kForward, true); }
void DAvezodActions::RunBackward(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kBackward, true); }
void DAvezodActions::RunRight(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kRight, true); }
void DAvezodActions::RunLeft(DAvezodData& data) { WalkOrRun(data, DAvezodRecords::kLeft, true); }

namespace {
// The accumulator keeps the turn scaled by the frame step; a frame longer
// than 1/25 s scales it up, and a turn against it would then feed on it
// frame after frame without end. It never carries more than the top in.
void TurnRoot(DAvezodData& data, float step, float top, bool right)
{
    // A negative top would put the lower clamp bound above the upper one, which std::clamp does
    // not allow, hence the absolute value.
    const float limit = std::fabs(top);
    data.turnSpeed = std::clamp(data.turnSpeed, -limit, limit);
    RotateNodeDamped(data.root, data.turnSpeed, step, top, 2, !right, data.frameStep);
}
}  // namespace

void DAvezodActions::TurnRight(DAvezodData& data)
{
    if (data.turnRecords == nullptr || data.root == nullptr) return;
    // Record 0 holds the right turn and record 1 the left, so the order of turnRecords matters.
    const DAvezodClip& record = (*data.turnRecords)[0];
    TurnRoot(data, record.f1, record.f2, true);
}

void DAvezodActions::TurnLeft(DAvezodData& data)
{
    if (data.turnRecords == nullptr || data.root == nullptr) return;
    const DAvezodClip& record = (*data.turnRecords)[1];
    TurnRoot(data, record.f1, record.f2, false);
}

void DAvezodActions::TurnBy(DAvezodData& data, float amount, bool right)
{
    // The amount serves as step, top and clamp limit at once, so a cursor term that is infinite or
    // not a number has to be stopped before it reaches the stored speed or the root's rotation.
    if (data.root == nullptr || !std::isfinite(amount)) return;
    TurnRoot(data, amount, amount, right);
}

// --- neck -------------------------------------------------------------------

void DAvezodActions::ResetNeck(DAvezodData& data)
{
    data.neckPitch = data.neckYaw = data.neckRoll = 0.0f;
    data.cameraNeck[0] = data.cameraNeck[1] = data.cameraNeck[2] = 0.0f;
    data.neckReturning = 0;
}

void DAvezodActions::StartNeckReturn(DAvezodData& data)
{
    data.neckReturning = 1;
    if (data.clock != nullptr) data.clock->GetElapsed();
}

// Computes the wanted angles first and stores each one only if it stays in range, so yaw can be
// refused while pitch is accepted. A refused angle keeps its old value rather than moving to the
// limit: from yaw 0.49 a step of 0.02 would give 0.51, so yaw stays 0.49.
void DAvezodActions::MoveNeck(DAvezodData& data, const GEvent* event, const std::string& direction, bool moving)
{
    float dx = 0.0f, dy = 0.0f;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(event);
    const GInputCursor* cursor = nullptr;
    // Only the first cursor of the event counts. When there is one, the direction action is
    // ignored, even if the cursor has not moved.
    if (input != nullptr && !input->GetData().Cursors().empty()) cursor = input->GetData().Cursors().begin()->second;
    if (cursor != nullptr) {
        // A scale of 0 is taken as 1 to avoid dividing by zero.
        const float scale = cursor->scale == 0.0f ? 1.0f : cursor->scale;
        dx = cursor->x / scale;
        // Cursor y is negated, so a positive cursor y lowers the pitch value while walking forward
        // raises it.
        dy = -(cursor->y / scale);
    } else if (direction == "T_WALK_FORWARD") {
        dy = kNeckStep;
    } else if (direction == "T_WALK_BACKWARD") {
        dy = -kNeckStep;
    } else if (direction == "T_ROTATE_RIGHT") {
        dx = kNeckStep;
    } else if (direction == "T_ROTATE_LEFT") {
        dx = -kNeckStep;
    }
    bool stored = false;
    const float yaw = data.neckYaw + dx, pitch = data.neckPitch + dy;
    // A cursor term that is not finite fails both comparisons and is refused.
    if (dx != 0.0f && yaw > -kNeckYawLimit && yaw < kNeckYawLimit) {
        data.neckYaw = yaw;
        stored = true;
    }
    if (dy != 0.0f && pitch > kNeckPitchLow && pitch < kNeckPitchHigh) {
        data.neckPitch = pitch;
        stored = true;
    }
    // The node is turned only while moving and only when an angle was accepted; the stored angles
    // may change without it.
    if (moving) {
        if (stored && data.neckObject != nullptr && data.neckObject->GetNode() != nullptr) {
            data.neckObject->GetNode()->SetRotate(Vector3D{data.neckPitch, data.neckYaw, data.neckRoll});
        }
    } else if (!data.neckReturning) {
        StartNeckReturn(data);
    }
    if (data.follower != nullptr) {
        data.cameraNeck[0] = data.neckPitch;
        data.cameraNeck[1] = data.neckYaw;
        data.cameraNeck[2] = data.neckRoll;
        // The follower gets exaggerated angles and no roll, while cameraNeck keeps the plain ones:
        // a yaw of 0.4 sends 1.2 to the follower.
        data.follower->SetDirection(Vector3D{2.0f * data.neckPitch, 3.0f * data.neckYaw, 0.0f});
    }
}

// --- collision --------------------------------------------------------------

void DAvezodActions::RestorePositionOnCollision(DAvezodData& data, const Vector3D& saved)
{
    if (data.root == nullptr) return;
    GJ4HitList hits;
    if (!data.colliding && !data.collisionSet.TestOwner(hits)) return;
    data.colliding = 1;
    data.root->SetTranslate(Vector3D{saved.x, data.root->Translate.y, saved.z});
}

// --- shelter ----------------------------------------------------------------

std::int32_t DAvezodActions::FindBurladeroPath(DAvezodData& data)
{
    data.markPath.clear();
    if (data.root == nullptr || data.burladeros == nullptr) return 0;
    const Vector3D p = Flat(data.root->Translate);
    data.currentBurladero = data.burladeros->FindNearest(p);
    GBurladero* burladero = data.currentBurladero;
    if (burladero == nullptr || burladero->IsFull()) return 0;
    j4Transform* nearest = burladero->NearestMark(p);
    if (nearest == nullptr) return 0;
    const Vector3D toMark = Flat(GetNodePosition(nearest)) - p;
    if (Vector3D::Length(toMark) >= data.burladeroMinDist) return 0;
    if (std::fabs(AngleBetweenVectors(Flat(GetNodeAxisZ(data.root)), toMark)) >= data.burladeroAngle) return 0;

    // The half of the marks that holds the nearer end, walking from it to
    // the middle.
    std::vector<std::int32_t> indices(burladero->marks.size()), half;
    std::int32_t nearestIndex = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<std::int32_t>(i);
        if (burladero->marks[i] == nearest) nearestIndex = indices[i];
    }
    // PickHalfOfList works on indices, so the nearest mark is first turned into its position in
    // the list and the chosen half is mapped back to marks afterward.
    const bool firstHalf = PickHalfOfList(nearestIndex, indices, half);
    for (const std::int32_t i : half) data.markPath.push_back(burladero->marks[static_cast<std::size_t>(i)]);
    return firstHalf ? 0 : 1;
}

// Only the first obstacle hit decides: if its angle is too wide the answer is false, even when a
// later one would face the torero.
bool DAvezodActions::IsFacingBarrera(DAvezodData& data)
{
    if (data.root == nullptr) return false;
    const Vector3D p = data.root->Translate;
    const Vector3D forward = GetNodeAxisZ(data.root);
    const Vector3D to = p + forward * data.barreraMinDist;
    // The first obstacle hit, in the set's order (as its hit list would
    // give it first), without building the list every frame.
    GHitInfo hit;
    for (GJ4ObjBase* obstacle : data.collisionSet.GetObstacles()) {
        if (obstacle != nullptr && obstacle->IntersectSegment(p, to, hit)) {
            // The hit normal points back toward the torero, so it is reversed before being
            // compared with his forward axis; walking straight at the wall gives an angle near 0.
            return AngleBetweenVectors(hit.Normal * -1.0f, forward) < data.barreraAngle;
        }
    }
    return false;
}

bool DAvezodActions::IsObstacleAhead(DAvezodData& data)
{
    if (data.ringObstacle == nullptr || data.root == nullptr) return false;
    Vector3D from = data.root->Translate;
    Vector3D to = from + GetNodeAxisZ(data.root) * data.barreraMinDist;
    // Both ends get the same height, which keeps the probe level whatever the height of the root.
    from.y = to.y = 0.5f;
    GHitInfo hit;
    return data.ringObstacle->IntersectSegment(from, to, hit);
}

// The path must be laid out first, since the marker, the offer and the final branch all depend on
// it. A burladero takes precedence: while a path exists the barrera is not tested, even if the
// torero faces the wrong way for the burladero to be offered.
void DAvezodActions::UpdateShelterTest(DAvezodData& data)
{
    data.shelterResult = kNoShelter;
    data.approachSide = FindBurladeroPath(data);
    j4HierarchyBase* marker = data.markPath.empty() ? nullptr : MarkerOf(data.markPath.front());
    // A positive dot product means the first mark's forward axis and the torero's lie less than 90
    // degrees apart.
    const bool offered = !data.markPath.empty() && data.root != nullptr &&
                         Vector3D::Dot(GetNodeAxisZ(data.markPath.front()), GetNodeAxisZ(data.root)) > 0.0f;
    // Only the offered end blinks: another marker that was blinking goes
    // dark, as it does when nothing is offered.
    if (data.blinkMarker != nullptr && (!offered || marker != data.blinkMarker)) {
        SetVisible(data.blinkMarker, false);
        data.blinkMarker = nullptr;
        data.blinkTimer = 0.0f;
    }
    if (!data.markPath.empty()) {
        if (!offered) return;
        data.shelterResult = kShelterBurladero;
        if (marker == nullptr) return;
        data.blinkMarker = marker;
        // The marker shows for half a second and hides for a quarter. With a frame step of 0.125
        // it goes dark on the fourth frame and lights again two frames later; the timer restarts
        // at each switch.
        data.blinkTimer += data.frameStep;
        if (marker->Visible != 0 && data.blinkTimer >= 0.5f) {
            marker->Visible = 0;
            data.blinkTimer = 0.0f;
        } else if (marker->Visible == 0 && data.blinkTimer >= 0.25f) {
            marker->Visible = 1;
            data.blinkTimer = 0.0f;
        }
        if (marker->Visible != 0 && data.currentBurladero != nullptr && !data.currentBurladero->marks.empty()) {
            const std::vector<j4Transform*>& marks = data.currentBurladero->marks;
            j4Transform* otherEnd = marks.front() == data.markPath.front() ? marks.back() : marks.front();
            // Keeps the far end dark while the near one is lit, so a single end is shown. A
            // burladero with one mark has the same mark at both ends and must not hide the marker
            // just lit.
            if (otherEnd != data.markPath.front()) SetVisible(MarkerOf(otherEnd), false);
        }
        return;
    }
    if (data.barreraTest && IsObstacleAhead(data) && IsFacingBarrera(data)) data.shelterResult = kShelterBarrera;
}

float DAvezodActions::BarreraDistanceAhead(const DAvezodData& data)
{
    // Open sand ahead (the probe meets no barrera) is as far as it gets: were
    // it 0, neither a cite nor a pase could call the bull anywhere in the
    // open ring, and the later tercios would have no charge at all.
    constexpr float kProbe = 40.0f;
    if (data.ringObstacle == nullptr || data.root == nullptr) return 0.0f;
    const Vector3D from = GetNodePosition(data.root);
    const Vector3D to = from + GetNodeAxisZ(data.root) * kProbe;
    GHitInfo hit;
    if (!data.ringObstacle->IntersectSegment(from, to, hit) || !hit.Valid) {
        return std::numeric_limits<float>::infinity();
    }
    return Vector3D::Length(hit.HitPoint - from);
}

void DAvezodActions::RetargetBull(DAvezodData& data, int kind)
{
    if (data.bull == nullptr) return;
    // The ring obstacle is checked here because BarreraDistanceAhead returns 0 without one, which
    // would read as a wall right ahead and keep the bull from being called. Infinity from open
    // sand passes the test.
    if (data.ringObstacle != nullptr && BarreraDistanceAhead(data) < 1.0f) return;
    data.bull->SelectTarget(kind);
}

// --- positions --------------------------------------------------------------

std::int32_t DAvezodActions::MuletaClassForAngle(float a, bool leftHand)
{
    if (a >= -kQuarterPi && a < kQuarterPi) return kFront;
    if (!leftHand && a >= kQuarterPi && a < kSideLimit) return kSide;
    if (leftHand && a >= -kSideLimit && a < -kQuarterPi) return kSide;
    return kBack;
}

std::int32_t DAvezodActions::GetMuletaPosition(DAvezodData& data, bool leftHand)
{
    // Without both nodes no bearing exists, so the class from the last successful call stands.
    if (data.root == nullptr || data.bullNode == nullptr) return data.muletaClass;
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    data.muletaClass = MuletaClassForAngle(SignedAngle(GetNodeAxisZ(data.root), toBull), leftHand);
    return data.muletaClass;
}

std::int32_t DAvezodActions::GetCogidaSide(const DAvezodData& data, const Vector3D& direction)
{
    if (data.root == nullptr) return 2;
    const Vector3D forward = GetNodeAxisZ(data.root);
    const float a = AngleBetweenVectors(forward, direction);
    // The direction is the bull's heading, not its bearing: heading the same way as the torero
    // means it came from behind, hence 3 for a small angle and 2 for a large one.
    if (a < kQuarterPi) return 3;
    if (a >= kThreeQuarterPi) return 2;
    return Vector3D::Cross(forward, direction).y < 0.0f ? 1 : 0;
}

bool DAvezodActions::IsBullInKillZone(const DAvezodData& data)
{
    if (data.root == nullptr || data.bullNode == nullptr) return false;
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    // Only the positive X side qualifies; a bull on the opposite side gives an angle near pi and
    // fails.
    return std::fabs(AngleBetweenVectors(GetNodeAxisX(data.root), toBull)) < kQuarterPi;
}

bool DAvezodActions::CanCrossCite(const DAvezodData& data)
{
    // Uses the stored muleta class, so GetMuletaPosition has to have run for the current bearing.
    if (data.muletaClass != kFront || data.root == nullptr || data.bullNode == nullptr) return false;
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    // Compares squared lengths, 9.0 being 3.0 squared, which spares a square root.
    if (Vector3D::LengthSquared(toBull) >= 9.0f) return false;
    const float a = AngleBetweenVectors(GetNodeAxisZ(data.bullNode), GetNodeAxisZ(data.root));
    // Facing each other means forward axes nearly opposite, an angle near pi. An angle of 2.5 is
    // 0.64 short of pi and passes; 2.3 is 0.84 short and fails.
    return std::fabs(a - kPi) <= kQuarterPi;
}

void DAvezodActions::ComputeKillApproach(const DAvezodData& data, DAvezodKillApproach& approach)
{
    // The flags are cleared before the node check, so a reused approach cannot keep a start
    // permission from an earlier frame; its point and rotation are left as they were.
    approach.inRadius = approach.inAngle = 0;
    if (data.root == nullptr || data.bullNode == nullptr) return;
    constexpr float kTurn = -0.122f, kReach = 4.33f;
    const Vector3D bullForward = GetNodeAxisZ(data.bullNode);
    const float c = std::cos(kTurn), s = std::sin(kTurn);
    // Rotates the bull's forward axis about Y. For a forward of (0, 0, 1) this gives about
    // (-0.122, 0, 0.993), which puts the kill point about (-0.53, 0, 4.30) from the bull.
    const Vector3D d{bullForward.x * c + bullForward.z * s, bullForward.y, bullForward.z * c - bullForward.x * s};
    const Vector3D bull = GetNodePosition(data.bullNode);
    const Vector3D here = data.root->Translate;
    approach.targetPoint = bull + d * kReach;
    // Taking the torero's height makes the radius test horizontal and keeps the later steps from
    // lifting or sinking him.
    approach.targetPoint.y = here.y;
    approach.inRadius = Vector3D::Length(approach.targetPoint - here) < data.muerteRadius ? 1 : 0;

    const float bearing = SignedAngle(GetNodeAxisZ(data.root), bull - GetNodePosition(data.root));
    approach.targetRotation = data.root->Rotate;
    // The signed bearing is added to the current yaw, so turning to the target rotation faces the
    // bull itself, not the kill point.
    approach.targetRotation.y += bearing;
    approach.inAngle = bearing > -data.muerteAngle && bearing < data.muerteAngle ? 1 : 0;
}

bool DAvezodActions::StepToKillPoint(DAvezodData& data, const DAvezodKillApproach& approach)
{
    if (data.root == nullptr || !approach.inRadius || !approach.inAngle) return false;
    const Vector3D position = StepTowardPoint(data.root->Translate, approach.targetPoint, 1.2f, data.frameStep);
    const Vector3D rotation = StepTowardPoint(data.root->Rotate, approach.targetRotation, 0.8f, data.frameStep);
    data.root->SetTranslate(position);
    data.root->SetRotate(rotation);
    // Exact comparison is intended: position and rotation may finish in different frames, and the
    // result stays false until both equal their targets.
    const auto same = [](const Vector3D& a, const Vector3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    return same(position, approach.targetPoint) && same(rotation, approach.targetRotation);
}

// --- pase ids ---------------------------------------------------------------

bool DAvezodActions::IsClothChanged(const DAvezodData& data)
{
    // The cast gives null for no tool as well as for a tool that is not a GTrapo, and both count
    // as unchanged.
    const auto* cloth = dynamic_cast<const GTrapo*>(data.tool);
    return cloth != nullptr && cloth->IsChanged();
}

std::int32_t DAvezodActions::CapotePaseId(std::int32_t index)
{
    // The highest accepted index, 12, gives 47.
    return index >= 0 && index <= 12 ? 35 + index : 35;
}

std::int32_t DAvezodActions::BanderillasPaseId(std::int32_t heightClass)
{
    return heightClass >= 0 && heightClass <= 2 ? 52 + heightClass : heightClass;
}

std::int32_t DAvezodActions::MuletaPaseId(const DAvezodData& data, std::int32_t index)
{
    static constexpr std::int32_t kFrontIds[] = {55, 56, 57, 59, 60, 69};
    static constexpr std::int32_t kSideIds[] = {61, 62};
    static constexpr std::int32_t kBackIds[] = {63, 64, 65, 66, 67, 68};
    // Negative values return before the cast, which would otherwise turn them into huge unsigned
    // indices.
    if (index < 0) return index;
    const auto i = static_cast<std::size_t>(index);
    switch (data.muletaClass) {
    case kFront:
        // Only the front class looks at the hand: index 2 gives 58 with the cloth changed and 57
        // otherwise. For the side class index 1 gives 62, while index 2 lies past its table and
        // comes back as 2.
        if (i == 2 && IsClothChanged(data)) return 58;  // the natural, in the left hand
        return i < std::size(kFrontIds) ? kFrontIds[i] : index;
    case kSide: return i < std::size(kSideIds) ? kSideIds[i] : index;
    case kBack: return i < std::size(kBackIds) ? kBackIds[i] : index;
    default: return index;
    }
}

bool DAvezodActions::IsAdornoPase(std::int32_t id)
{
    return id == 55 || id == 56 || id == 59 || id == 64;
}

bool DAvezodActions::TakeAdornoCredit(DAvezodData& data, std::int32_t id)
{
    if (!IsAdornoPase(id)) return true;
    // The credit is read before it is cleared, so the first adorno gets true and the next false
    // until the credit is set again. Other pases return earlier and leave it untouched.
    const bool credit = data.adornoCredit != 0;
    data.adornoCredit = 0;
    return credit;
}
