/*
 * Does the picador's work on the shared GPicadorData block: it measures where the bull and the
 * barrier stand, moves and turns him within his obstacle set, plays horse and rider clips, reacts
 * to the bull's codes, reports the pica's result and places shadows, camera and lance target. The
 * functions keep nothing of their own; what one call finds, such as bullAngle, is left in the
 * block for a later one. Some come in pairs that undo each other: saving and restoring aim
 * rotations, widening and narrowing the camera, adding and removing shadows.
 */
#include "game/torero/GPicadorActions.h"

#include <cmath>
#include <utility>
#include <vector>

#include "framework/GSoundManager.h"
#include "framework/GSubject.h"
#include "platform/rand15.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "engine/core/Intersect.h"
#include "engine/core/j4Transform.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4HierarchyBase.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/shell/GJ4ShadowSceneGraph.h"
#include "engine/core/j4Camera.h"
#include "game/torero/GPicadorAI.h"
#include "game/torero/GPicadorData.h"

namespace {
constexpr float kFrontZone = 1.1780972f;   // 3π/8
constexpr float kMediumZone = 1.9634955f;  // 5π/8

// Z axis and the flat vector to the bull; false without both nodes.
bool BullDirection(GPicadorData& data, Vector3D& z, Vector3D& d) {
    if (data.mainNode == nullptr || data.bullNode == nullptr) return false;
    z = GetNodeAxisZ(data.mainNode);
    const Vector3D me = GetNodePosition(data.mainNode);
    const Vector3D bull = GetNodePosition(data.bullNode);
    d = Vector3D{bull.x - me.x, 0.0f, bull.z - me.z};
    z.y = 0.0f;
    return true;
}
}  // namespace

bool GPicadorActions::DoAction(GPicadorData& data) {
    // The allowed angles run from the front cite's a to the side cite's b, taken without sign and
    // put in order. A lower limit over π, say 4, could not be met, so the whole half turn from 0
    // to π is allowed instead.
    float lo = std::fabs(data.cites[GPicadorData::kCiteFront].a);
    float hi = std::fabs(data.cites[GPicadorData::kCiteSide].b);
    if (lo > hi) std::swap(lo, hi);
    if (lo > 3.14159265f) {
        lo = 0.0f;
        hi = 3.14159265f;
    }
    Vector3D z, d;
    if (!BullDirection(data, z, d)) return false;
    bool side = false;
    // (Z x D).y < 0: the bull stands on the picador's negative-X side.
    const float crossY = z.z * d.x - z.x * d.z;
    // With him facing (0,0,1) and the bull at (-3,0,0) from him, crossY is -3 and the angle is
    // measured. On the other side bullAngle keeps its earlier value, which IsBullInFrontCite then
    // still reads.
    if (crossY < 0.0f) {
        data.bullAngle = std::fabs(AngleBetweenVectors(d, z));
        side = lo <= data.bullAngle && data.bullAngle <= hi;
    }
    const float distance = std::sqrt(d.x * d.x + d.z * d.z);
    const float barrier = DistanceToBarrier(data);
    // Being under 2 from the barrier or under 9 from the bull allows the action whatever the
    // angle. An unknown barrier distance is 0 and so counts as near here.
    if (barrier < 2.0f || distance < 9.0f) {
        data.bullClose = 1;
        return true;
    }
    data.bullClose = 0;
    return side;
}

// Shoots a segment 40 long from the origin, taken as the ring's centre, through his position and
// measures from him to where it meets the barrier. Zero means no node or no crossing, and also a
// measured length below 1, since the result is cut to whole units.
float GPicadorActions::DistanceToBarrier(GPicadorData& data) {
    if (data.mainNode == nullptr || data.barrierNode == nullptr) return 0.0f;
    Vector3D p = GetNodePosition(data.mainNode);
    p.y = 0.0f;
    const float length = std::sqrt(p.x * p.x + p.z * p.z);
    // At the ring's centre any direction will do.
    const float dx = length > 1e-6f ? p.x / length : 0.0f;
    const float dz = length > 1e-6f ? p.z / length : 1.0f;
    j4HitRecord hit{};
    if (!data.barrierNode->IntersectSegment(0.0f, 0.5f, 0.0f, dx * 40.0f, 0.5f, dz * 40.0f, &hit)) return 0.0f;
    // The crossing, not the record's first point: a mesh leaves the
    // segment's end there, which would put every barrier 40 from the centre.
    const float hx = hit.hitPoint.x - p.x, hz = hit.hitPoint.z - p.z, hy = hit.hitPoint.y;
    const float distance = std::trunc(std::sqrt(hx * hx + hy * hy + hz * hz));
    return distance > 0.0f ? distance : 0.0f;
}

void GPicadorActions::CheckNearBarrier(GPicadorData& data) {
    const float distance = DistanceToBarrier(data);
    // Zero is left out because it can mean that no barrier was found. As the distance is already
    // cut to whole units, a measured 6.9 arrives as 6 and still counts as near.
    data.nearBarrier = distance > 0.0f && distance <= 6.0f ? 1 : 0;
}

void GPicadorActions::WalkForward(GPicadorData& data) {
    if (data.mainNode == nullptr) return;
    const auto& r = data.walks[GPicadorData::kWalkForward];
    MoveNodeAlongAxisClamped(data.mainNode, &data.movementSet, data.forwardSpeed, r.a, r.b, 4, true, data.frameStep,
                             nullptr);
}

void GPicadorActions::WalkBackward(GPicadorData& data) {
    if (data.mainNode == nullptr) return;
    const auto& r = data.walks[GPicadorData::kWalkBackward];
    MoveNodeAlongAxisClamped(data.mainNode, &data.movementSet, data.forwardSpeed, r.a, r.b, 4, false, data.frameStep,
                             nullptr);
}

namespace {
void Turn(GPicadorData& data, const GPicadorClipRecord& r) {
    if (data.mainNode == nullptr) return;
    const float s = data.frameStep * 0.04f;
    // rate, forward and sideways start afresh from the record on each call, so no speed carries
    // over between frames. Right and left turns pass the same flags, so the direction has to come
    // from the record's numbers.
    float rate = r.a;
    RotateNodeDamped(data.mainNode, rate, 0.0f, r.a, 2, true, s);
    float forward = r.c;
    MoveNodeAlongAxisClamped(data.mainNode, &data.movementSet, forward, 0.0f, r.c, 4, true, s, nullptr);
    float sideways = r.d;
    MoveNodeAlongAxisClamped(data.mainNode, &data.movementSet, sideways, 0.0f, r.d, 1, true, s, nullptr);
}
}  // namespace

void GPicadorActions::TurnRight(GPicadorData& data) { Turn(data, data.turns[GPicadorData::kTurnRight]); }
void GPicadorActions::TurnLeft(GPicadorData& data) { Turn(data, data.turns[GPicadorData::kTurnLeft]); }

bool GPicadorActions::IsBullInFrontCite(const GPicadorData& data) {
    const auto& r = data.cites[GPicadorData::kCiteFront];
    return data.bullAngle >= r.a && data.bullAngle <= r.b;
}

// Only returns the zone; storing it in bullZone is up to the caller. Without both nodes the last
// stored zone comes back. The angle has no sign, so left and right are alike: 1.2 lies between the
// two limits and gives 1.
int GPicadorActions::GetBullZone(GPicadorData& data) {
    Vector3D z, d;
    if (!BullDirection(data, z, d)) return data.bullZone;
    const float angle = std::fabs(AngleBetweenVectors(z, d));
    if (angle < kFrontZone) return 0;
    if (angle < kMediumZone) return 1;
    return 2;
}

const char* GPicadorActions::LevantadaClip(int zone) {
    switch (zone) {
    case 0: return "Levantada_Front";
    case 2: return "Levantada_Back";
    default: return "Levantada_Medium";
    }
}

const char* GPicadorActions::EmbestidaClip(int zone) {
    switch (zone) {
    case 0: return "Embestida_Front";
    case 2: return "Embestida_Back";
    default: return "Embestida_Medium";
    }
}

void GPicadorActions::PlayPicadorClip(GPicadorData& data, const std::string& name, bool loop, bool fadeOthers) {
    data.horseClip = name;
    if (data.horseClips == nullptr || data.riderClips == nullptr) return;
    data.horseClips->PlayClip(name.c_str(), nullptr, loop, fadeOthers);
    data.riderClips->PlayClip(MakeRiderClipName(name).c_str(), nullptr, loop, fadeOthers);
}

void GPicadorActions::PrepareResult(GPicadorData& data) {
    data.pendingResult = std::make_unique<GPicadorBullFightEvent>(data.events, PICADOR_PICA_MISSED);
}

void GPicadorActions::SetResultTime(GPicadorData& data, float seconds) {
    if (!data.pendingResult) return;
    const double ms = static_cast<double>(seconds) * 1000.0;
    // Converting a double outside the int32 range is undefined, so a value that is not finite or
    // reaches 2.0e9 in size is stored as 0; 1.5 seconds becomes 1500.
    data.pendingResult->value = std::isfinite(ms) && std::fabs(ms) < 2.0e9 ? static_cast<std::int32_t>(ms) : 0;
}

void GPicadorActions::SetResultNearBarrier(GPicadorData& data, std::uint8_t flag) {
    if (data.pendingResult) data.pendingResult->nearBarrier = flag;
}

void GPicadorActions::SendResult(GPicadorData& data, bool made) {
    // Taken out first: whatever the receivers do, it is sent once and freed.
    std::unique_ptr<GPicadorBullFightEvent> result = std::move(data.pendingResult);
    if (!result) return;
    GPicadorBullFightEvent sent(result->GetSource(), made ? PICADOR_PICA_DONE : PICADOR_PICA_MISSED);
    sent.value = result->value;
    sent.nearBarrier = result->nearBarrier;
    sent.picaProgress = result->picaProgress;
    if (data.events != nullptr) ::SendEvent(sent);
}

void GPicadorActions::SaveAimRotations(GPicadorData& data) {
    j4Transform* nodes[3] = {data.aimPitchNode, data.aimYawNode, data.lanceNode};
    for (int i = 0; i < 3; ++i)
        if (nodes[i] != nullptr) data.savedAimRotations[i] = nodes[i]->Rotate;
}

void GPicadorActions::RestoreAimRotations(GPicadorData& data) {
    j4Transform* nodes[3] = {data.aimPitchNode, data.aimYawNode, data.lanceNode};
    for (int i = 0; i < 3; ++i)
        if (nodes[i] != nullptr) nodes[i]->SetRotate(data.savedAimRotations[i]);
}

void GPicadorActions::ChangeState(GPicadorData& data, GPicadorState* state) {
    if (data.controller != nullptr) data.controller->ChangeState(state);
}

void GPicadorActions::Push(GPicadorData& data, float x, float, float z) {
    j4Transform* node = data.mainNode;
    if (node == nullptr || !std::isfinite(x) || !std::isfinite(z)) return;
    Vector3D t = node->Translate;
    Vector3D r = node->Rotate;
    // Each whole unit of x turns him 20 degrees: x = -2.5 gives 2 units, about 0.698 radians, and
    // 0.8 gives none. The sign is dropped because the zone decides which way he turns; zone 1 only
    // shifts him.
    const float turn = std::fabs(std::trunc(x)) * 0.34906587f;
    switch (data.bullZone) {
    case 0: r.y += turn; t.x += x; t.z += z; break;
    case 1: t.x += x; break;
    case 2: r.y -= turn; t.x += x; t.z += z; break;
    default: return;
    }
    node->SetTranslate(t);
    node->SetRotate(r);
}

void GPicadorActions::ReactToBull(GPicadorData& data, const Vector3D& push, std::string& clip, bool firstContact) {
    const std::uint32_t code = data.lastBullCode;
    if (code < 0x800000 || code > 0x800004) return;
    auto playHorse = [&](const std::string& name) {
        // clip is the caller's memory of what plays. The same name only advances the clip and
        // starts it again when AdvanceClip returns true; a new name starts at once. The rider is
        // left out of this.
        if (clip == name) {
            if (data.horseClips != nullptr && data.horseClips->AdvanceClip(name.c_str(), data.frameStep, 1.0f))
                data.horseClips->PlayClip(name.c_str(), nullptr, false, true);
        } else {
            clip = name;
            data.horseClip = name;
            if (data.horseClips != nullptr) data.horseClips->PlayClip(name.c_str(), nullptr, false, true);
        }
    };
    switch (code) {
    case 0x800000:
        playHorse(EmbestidaClip(data.bullZone));
        Push(data, push.x, push.y, push.z);
        // The bull repeats its contact code until it pushes: the crash and the
        // snort belong to the first one only.
        if (firstContact && data.sounds != nullptr) {
            plat::Rand15Generator& random = data.random != nullptr ? *data.random : plat::ProgramRand15();
            // With Next() in 0 to 32767, 16383 gives 32766 / 32768 = 0 and 16384 gives 1, so each
            // crash sound gets half of the range.
            const int crash = random.Next() * 2 / 32768;  // 0 or 1
            data.sounds->PlayOneShot(0x200000 + crash, 1, 0);
            data.sounds->PlayOneShot(0x200002, 1, 0);
        }
        break;
    case 0x800001:
        playHorse(data.walks[GPicadorData::kWalkLeft].name);
        Push(data, push.x, push.y, push.z);
        break;
    case 0x800002: playHorse(data.walks[GPicadorData::kWalkLeft].name); break;
    case 0x800003:
        clip = LevantadaClip(data.bullZone);
        PlayPicadorClip(data, clip, false, true);
        break;
    default: break;
    }
    data.reactionTimeoutActive = 1;
    data.reactionTimeout = 5.0f;
    // The change of state comes last because it runs OnExit and OnEnter inside this call; the
    // timeout fields set above would otherwise overwrite what those two leave in the block.
    if (code == 0x800004 && data.controller != nullptr) data.controller->ChangeState(&data.controller->noMove);
}

void GPicadorActions::FreezeGraph(GPicadorData& data, bool frozen) {
    if (data.rootNode != nullptr && data.rootNode->IsA(j4TypeGraph))
        static_cast<j4Graph*>(data.rootNode)->Frozen = frozen;
}

void GPicadorActions::SetPartsVisible(GPicadorData& data, bool visible) {
    for (GJ4ObjBase* object :
         {data.riderSurface, data.horseSurface, data.lanceTip, data.hat, data.leftStirrup, data.rightStirrup}) {
        if (object != nullptr && object->GetNode() != nullptr) object->GetNode()->Visible = visible ? 1 : 0;
    }
    for (j4HierarchyBase* mesh : {data.horseMesh, data.riderMesh})
        if (mesh != nullptr) mesh->Visible = visible ? 1 : 0;
}

void GPicadorActions::ReturnHome(GPicadorData& data) {
    j4Transform* main = data.mainNode;
    if (main == nullptr) return;
    j4HierarchyBase* home = data.homeNode;
    // Without a home node the place is the first child of the exit node's first child; if that
    // chain breaks he stays where he is.
    if (home == nullptr && data.exitNode != nullptr) {
        j4HierarchyBase* way = data.exitNode->GetChild(0);
        home = way != nullptr ? way->GetChild(0) : nullptr;
    }
    if (home == nullptr || !home->IsA(j4TypeTransform)) return;
    auto* homeNode = static_cast<j4Transform*>(home);
    const Vector3D ph = GetNodePosition(homeNode);
    Vector3D zh = GetNodeAxisZ(homeNode);
    Vector3D zp = GetNodeAxisZ(main);
    zh.y = zp.y = 0.0f;
    float angle = AngleBetweenVectors(zp, zh);
    if (!std::isfinite(angle)) angle = 0.0f;
    // The cross product supplies the turn's sign: with him facing (0,0,1) and home facing (1,0,0),
    // crossY is 1 and he turns by +π/2. His height is kept; only x and z come from home.
    const float crossY = zp.z * zh.x - zp.x * zh.z;
    if (crossY < 0.0f) angle = -angle;
    Vector3D r = main->Rotate;
    r.y += angle;
    main->SetRotate(r);
    main->SetTranslate(Vector3D{ph.x, main->Translate.y, ph.z});
}

void GPicadorActions::WidenCamera(GPicadorData& data) {
    if (data.cameraWidened != 0 || data.cameraNode == nullptr) return;
    // The factors 1.5 here and 0.6666667 in NarrowCamera cancel, 0.8 to 1.2 and back to 0.8, and
    // cameraWidened keeps either from being applied twice in a row.
    data.cameraNode->SetHorizontalFOV(data.cameraNode->HorizontalFOV * 1.5f);
    data.cameraWidened = 1;
}

void GPicadorActions::NarrowCamera(GPicadorData& data) {
    if (data.cameraWidened == 0 || data.cameraNode == nullptr) return;
    data.cameraNode->SetHorizontalFOV(data.cameraNode->HorizontalFOV * 0.6666667f);
    data.cameraWidened = 0;
}

namespace {
// Adding and removing both build their pairs here, so removal finds what was added only while the
// block's pointers are unchanged; Release therefore calls RemoveShadows before it resets the
// block.
std::vector<std::pair<j4HierarchyBase*, j4HierarchyBase*>> ShadowPairs(GPicadorData& data) {
    std::vector<std::pair<j4HierarchyBase*, j4HierarchyBase*>> pairs;
    for (j4HierarchyBase* mesh : {data.horseMesh, data.riderMesh})
        if (mesh != nullptr) pairs.emplace_back(mesh, mesh);
    for (GJ4ObjBase* object : {data.hat, data.lanceTip})
        if (object != nullptr && object->GetNode() != nullptr) pairs.emplace_back(object->GetNode(), object->GetNode());
    return pairs;
}
}  // namespace

void GPicadorActions::AddShadows(GPicadorData& data) {
    if (data.shadowGraph == nullptr) return;
    for (const auto& [caster, anchor] : ShadowPairs(data)) {
        data.shadowGraph->casters.push_back(caster);
        data.shadowGraph->anchors.push_back(anchor);
    }
}

void GPicadorActions::RemoveShadows(GPicadorData& data) {
    if (data.shadowGraph == nullptr) return;
    for (const auto& [caster, anchor] : ShadowPairs(data)) data.shadowGraph->RemoveShadow(caster, anchor);
}

void GPicadorActions::PlaceLanceTarget(GPicadorData& data) {
    if (data.lanceNode == nullptr || data.lanceTargetNode == nullptr) return;
    // One world matrix gives both the lance's position and its axis.
    Matrix4D world = Matrix4D::Identity;
    data.lanceNode->ComputeWorldMatrixAt(&world, 0.0f, true);
    const Vector3D p{world.m[12], world.m[13], world.m[14]};
    const Vector3D z{world.m[8], world.m[9], world.m[10]};
    const Vector3D e{p.x + z.x * data.lanceReach, p.y + z.y * data.lanceReach, p.z + z.z * data.lanceReach};
    GJ4HitList& hits = data.lanceHits;
    // Defaults for a miss: the target sits at the end of the lance's reach and faces back along
    // it. A hit replaces both, with the point lifted 0.001 off the surface along its normal.
    Vector3D n{-z.x, -z.y, -z.z};
    Vector3D q = e;
    if (data.lanceSet.IntersectSegment(p, e, hits) && !hits.Empty()) {
        n = hits[0].Normal;
        q = Vector3D{hits[0].HitPoint.x + n.x * 0.001f, hits[0].HitPoint.y + n.y * 0.001f,
                     hits[0].HitPoint.z + n.z * 0.001f};
    }
    data.lanceTargetNode->SetTranslate(q);
    const Vector3D facing{q.x + 2.0f * n.x, q.y + 2.0f * n.y, q.z + 2.0f * n.z};
    data.lanceTargetNode->SetRotate(GetAnglesToPoint(data.lanceTargetNode, facing));
}

void GPicadorActions::SetLanceTipMode(GPicadorData& data, int mode) {
    if (mode == data.lanceTipMode) return;
    data.lanceTipMode = mode;
    j4Transform* tip = data.lanceTip != nullptr ? data.lanceTip->GetNode() : nullptr;
    if (tip == nullptr) return;
    // The graph works the local matrix out only when it evaluates a changed
    // node: a tip never evaluated, or changed since, would push the point
    // along a stale axis.
    tip->UpdateLocalMatrix();
    const float* m = tip->TransformMatrix.m;
    // m[4] to m[6] hold the local Y axis, so mode 0 sets the tip 0.75 along it from its parent's
    // origin, mode 1 puts it at that origin, and other modes take the matrix's own translation,
    // which leaves it where it is.
    if (mode == 0) tip->SetTranslate(Vector3D{m[4] * 0.75f, m[5] * 0.75f, m[6] * 0.75f});
    else if (mode == 1) tip->SetTranslate(Vector3D{0.0f, 0.0f, 0.0f});
    else tip->SetTranslate(Vector3D{m[12], m[13], m[14]});
}
