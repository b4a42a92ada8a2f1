#include "game/torero/DAvezodActions.h"

#include <cmath>
#include <limits>

#include "engine/core/j4Transform.h"
#include "framework/GBaseTime.h"
#include "framework/GInputLogic.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodData.h"

namespace DAvezodNeck {

void Reset(DAvezodData& data)
{
    data.neckPitch = data.neckYaw = data.neckRoll = 0.0f;
    data.cameraNeck[0] = data.cameraNeck[1] = data.cameraNeck[2] = 0.0f;
    data.neckReturning = 0;
}

void StartReturn(DAvezodData& data)
{
    data.neckReturning = 1;
    if (data.clock != nullptr) data.clock->GetElapsed();
}

void Move(DAvezodData& data, const GEvent* event, const std::string& direction, bool moving)
{
    float dx = 0.0f, dy = 0.0f;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(event);
    const GInputCursor* cursor = nullptr;
    if (input != nullptr && !input->GetData().Cursors().empty()) cursor = input->GetData().Cursors().begin()->second;
    if (cursor != nullptr) {
        const float scale = cursor->scale == 0.0f ? 1.0f : cursor->scale;
        dx = cursor->x / scale;
        dy = -(cursor->y / scale);
    } else if (direction == "T_WALK_FORWARD") {
        dy = kStep;
    } else if (direction == "T_WALK_BACKWARD") {
        dy = -kStep;
    } else if (direction == "T_ROTATE_RIGHT") {
        dx = kStep;
    } else if (direction == "T_ROTATE_LEFT") {
        dx = -kStep;
    }
    bool stored = false;
    const float yaw = data.neckYaw + dx, pitch = data.neckPitch + dy;
    if (dx != 0.0f && yaw > -kYawLimit && yaw < kYawLimit) {
        data.neckYaw = yaw;
        stored = true;
    }
    if (dy != 0.0f && pitch > kPitchLow && pitch < kPitchHigh) {
        data.neckPitch = pitch;
        stored = true;
    }
    if (moving) {
        if (stored && data.neckObject != nullptr && data.neckObject->GetNode() != nullptr) {
            data.neckObject->GetNode()->SetRotate(Vector3D{data.neckPitch, data.neckYaw, data.neckRoll});
        }
    } else if (!data.neckReturning) {
        StartReturn(data);
    }
    if (data.follower != nullptr) {
        data.cameraNeck[0] = data.neckPitch;
        data.cameraNeck[1] = data.neckYaw;
        data.cameraNeck[2] = data.neckRoll;
        data.follower->SetDirection(Vector3D{2.0f * data.neckPitch, 3.0f * data.neckYaw, 0.0f});
    }
}

}  // namespace DAvezodNeck

namespace DAvezodPositions {
namespace {
constexpr float kQuarterPi = 0.78539816f;
constexpr float kSideLimit = 1.9198618f;  // 110 degrees
}  // namespace

std::int32_t MuletaClassForAngle(float a, bool leftHand)
{
    if (a >= -kQuarterPi && a < kQuarterPi) return kFront;
    if (!leftHand && a >= kQuarterPi && a < kSideLimit) return kSide;
    if (leftHand && a >= -kSideLimit && a < -kQuarterPi) return kSide;
    return kBack;
}

std::int32_t GetMuletaPosition(DAvezodData& data, bool leftHand)
{
    if (data.root == nullptr || data.bullNode == nullptr) return data.muletaClass;
    const Vector3D forward = GetNodeAxisZ(data.root);
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    float a = AngleBetweenVectors(forward, toBull);
    if (Vector3D::Cross(forward, toBull).y < 0.0f) a = -a;
    data.muletaClass = MuletaClassForAngle(a, leftHand);
    return data.muletaClass;
}

bool IsBullInKillZone(const DAvezodData& data)
{
    if (data.root == nullptr || data.bullNode == nullptr) return false;
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    return std::fabs(AngleBetweenVectors(GetNodeAxisX(data.root), toBull)) < kQuarterPi;
}
}  // namespace DAvezodPositions

namespace DAvezodMove {
void Step(DAvezodData& data, std::size_t direction, bool run)
{
    DAvezodRecords::Four* records = run ? data.runRecords : data.walkRecords;
    if (records == nullptr || data.root == nullptr || direction > DAvezodRecords::kBackward) return;
    const DAvezodClip& record = (*records)[direction];
    const bool along = direction == DAvezodRecords::kForward || direction == DAvezodRecords::kBackward;
    float& speed = along ? data.forwardSpeed : data.lateralSpeed;
    const bool increase = direction == DAvezodRecords::kForward || direction == DAvezodRecords::kLeft;
    MoveNodeAlongAxisClamped(data.root, &data.collisionSet, speed, record.f1, record.f2, along ? 4 : 1, increase,
                             data.frameStep, &data.slideSet);
}

void Turn(DAvezodData& data, bool right)
{
    if (data.turnRecords == nullptr || data.root == nullptr) return;
    const DAvezodClip& record = (*data.turnRecords)[right ? 0 : 1];
    RotateNodeDamped(data.root, data.turnSpeed, record.f1, record.f2, 2, !right, data.frameStep);
}

void TurnBy(DAvezodData& data, float amount, bool right)
{
    if (data.root == nullptr) return;
    RotateNodeDamped(data.root, data.turnSpeed, amount, amount, 2, !right, data.frameStep);
}
}  // namespace DAvezodMove

namespace DAvezodRing {
float BarreraDistanceAhead(const DAvezodData& data)
{
    constexpr float kProbe = 40.0f;
    if (data.ringObstacle == nullptr || data.root == nullptr) return std::numeric_limits<float>::infinity();
    const Vector3D from = GetNodePosition(data.root);
    const Vector3D forward = GetNodeAxisZ(data.root);
    const Vector3D to{from.x + forward.x * kProbe, from.y + forward.y * kProbe, from.z + forward.z * kProbe};
    GHitInfo hit;
    if (!data.ringObstacle->IntersectSegment(from, to, hit) || !hit.Valid) {
        return std::numeric_limits<float>::infinity();
    }
    return std::sqrt(Vector3D::LengthSquared(hit.HitPoint - from));
}

void RetargetBull(DAvezodData& data, int kind)
{
    if (data.bull == nullptr) return;
    if (data.ringObstacle != nullptr && BarreraDistanceAhead(data) < 1.0f) return;
    data.bull->SelectTarget(kind);
}

void RestorePositionOnCollision(DAvezodData& data, const Vector3D& saved)
{
    if (data.root == nullptr) return;
    GJ4HitList hits;
    if (!data.colliding && !data.collisionSet.TestOwner(hits)) return;
    data.colliding = 1;
    data.root->SetTranslate(Vector3D{saved.x, data.root->Translate.y, saved.z});
}
}  // namespace DAvezodRing

namespace DAvezodPositions {
bool CanCrossCite(const DAvezodData& data)
{
    if (data.muletaClass != kFront || data.root == nullptr || data.bullNode == nullptr) return false;
    const Vector3D toBull = GetNodePosition(data.bullNode) - GetNodePosition(data.root);
    if (Vector3D::LengthSquared(toBull) >= 9.0f) return false;
    const float a = AngleBetweenVectors(GetNodeAxisZ(data.bullNode), GetNodeAxisZ(data.root));
    return std::fabs(a - 3.14159265f) <= 0.78539816f;
}
}  // namespace DAvezodPositions
