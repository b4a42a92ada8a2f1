// The bull's idle: it breathes, watches its target, turns to face it, paws
// the ground, steps off the boards, and after its idle time wanders again.
#include <algorithm>
#include <cmath>

#include "engine/core/j4AnimationManager.h"
#include "engine/core/j4ClipBase.h"
#include "engine/core/j4Transform.h"
#include "engine/motion/j4Emitter.h"
#include "engine/render/j4BlendMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "framework/GSubject.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GInterfaceTorero.h"
#include "game/shell/GJ4AnimController.h"

namespace {

constexpr float kTwoDegrees = 0.034906586f;
constexpr float kFiveDegrees = 0.08726647f;

j4Mesh* FirstMesh(j4HierarchyBase* node)
{
    j4HierarchyBase* child = node != nullptr ? node->GetChild(0) : nullptr;
    return child != nullptr && child->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(child) : nullptr;
}

j4ClipBase* ClipNamed(GJ4AnimController* controller, const std::string& name)
{
    j4AnimationManager* manager = controller != nullptr ? controller->GetManager() : nullptr;
    if (manager == nullptr) {
        return nullptr;
    }
    const std::int32_t index = manager->FindClip(name.c_str());
    return index >= 0 ? manager->GetClip(index) : nullptr;
}

bool ClipActive(GJ4AnimController* controller, const std::string& name)
{
    j4AnimationManager* manager = controller != nullptr ? controller->GetManager() : nullptr;
    if (manager == nullptr) {
        return false;
    }
    const std::int32_t index = manager->FindClip(name.c_str());
    return index >= 0 && manager->ActiveArray[index];
}

// The horn contact of an idle bull against every enabled collision object.
void HornContact(GBullEvent& event)
{
    j4Mesh* horn = event.hornMesh != nullptr && event.hornMesh->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(event.hornMesh)
                                                                                : nullptr;
    if (horn == nullptr || event.collisionRecords == nullptr) {
        return;
    }
    if (event.horns != nullptr) {
        // The contact mesh is brought to where the horns are now; without this the test would use
        // its old place.
        horn->WorldTransformMatrix = event.horns->WorldTransformMatrix;
    }
    for (GBullCollisionRecord& record : *event.collisionRecords) {
        for (GBullCollisionRecord::Object& object : record.objects) {
            if (object.enabled != 0 && object.node != nullptr && MeshesIntersect(horn, object.node, false)) {
                if (event.fightEvent != nullptr) {
                    event.fightEvent->SetId(BULL_FIGHT_CONTACT);
                    SendEvent(*event.fightEvent);
                }
                // The first hit ends both loops, so one call sends at most one contact.
                return;
            }
        }
    }
}

float NeckYaw(GBullEvent& event)
{
    return event.neck != nullptr ? event.neck->Rotate.y : 0.0f;
}

void SetNeckYaw(GBullEvent& event, float yaw)
{
    if (event.neck != nullptr) {
        Vector3D r = event.neck->Rotate;
        r.y = yaw;
        event.neck->SetRotate(r);
    }
}

}  // namespace

// In phase 2 the bull watches the lure, otherwise the body. The result can be null, which callers
// treat as nothing to watch.
j4Transform* GFSMBullStanding::Watched(GBullEvent& event) const
{
    const bool muleta = event.stats != nullptr && event.stats->phase == 2;
    return muleta ? event.targetLure : event.targetBody;
}

bool GFSMBullStanding::OnEnter(GJ4AnimController*, GEvent* e)
{
    idleTimer_ = idleTimeout_ = 0.0f;
    chosen_ = 0;
    pending_ = false;
    repetitions_ = 0;
    turning_ = stepping_ = pawing_ = smoke_ = finished_ = false;
    footprint_ = 2;
    neckYawAtTurn_ = turnTime_ = 0.0f;
    breath_ = 0.0f;
    breathDown_ = false;
    cameFrom_ = context_.currentClip;
    // viewCone_ is a cosine, so a larger value means a narrower cone: the draw gives 0.866 to
    // about 0.939, half-angles of 30 down to about 20 degrees.
    viewCone_ = 0.866f + static_cast<float>(context_.Rand()) * 2.2278512e-6f;
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return true;
    }
    const GBullStats* s = event->stats;
    const float level = s != nullptr ? static_cast<float>(s->level) : 1.0f;
    const float total = s != nullptr ? s->totalTime : 0.0f;
    // At level 1 and total time 0 the wait is 20 + 10 + 1 = 31; at level 2 and 120 it is 0 + 10 +
    // 2.7. The exponential makes it grow fast late in a long fight.
    idleTimeout_ = (2.0f - level) * 20.0f + 10.0f + std::exp(total / 120.0f);
    ChooseIdle(*event, false);
    const float fatigue = s != nullptr ? std::clamp(s->fatigue, 0.0f, 1.0f) : 0.0f;
    // A fresh bull gets span 1 and depth 0.5, a fully tired one span 0.4 and depth 2. The clamp on
    // fatigue keeps the span above zero, which matters because Breathe divides by it.
    breathSpan_ = 0.6f * (1.0f - fatigue) + 0.4f;
    breathDepth_ = 1.5f * fatigue + 0.5f;
    return true;
}

// Picks the next act from the angle to the target: inside the cone the bull paws or idles, outside
// it turns, or steps away if contact has stopped a turn. Only fields are set here; pending_ tells
// OnStand to make the clip switch on its next call.
void GFSMBullStanding::ChooseIdle(GBullEvent& event, bool contact)
{
    j4Transform* watched = Watched(event);
    // A target record made empty by a look-up leaves nothing to watch: the
    // bull idles where it stands.
    const float a = watched != nullptr ? SignedAngleToTarget(event.bull, watched) : 0.0f;
    const bool inCone = watched == nullptr || std::cos(a) >= viewCone_;
    neckYawAtTurn_ = 0.0f;
    turning_ = stepping_ = pawing_ = false;
    finished_ = false;
    if (inCone) {
        const int roll = context_.Choice(100);
        const float quality = event.stats != nullptr ? event.stats->quality : 0.0f;
        // With quality 0.5 the limit is 15, so rolls 0 to 15 paw. At quality 1 the limit is 0, and
        // a roll of 0 still paws.
        if (roll <= static_cast<int>((1.0f - quality) * 30.0f)) {
            const bool first = context_.Choice(2) == 0;
            chosen_ = first ? 3 : 4;
            // Each pawing clip has its own foot record, whose emitter Behaviour drives.
            footprint_ = first ? 2 : 3;
            repetitions_ = 1;
            pawing_ = true;
        } else {
            chosen_ = context_.Choice(2) == 0 ? 1 : 2;
            repetitions_ = context_.Choice(3) + 1;
        }
    } else if (!contact) {
        chosen_ = a >= 0.0f ? 18 : 17;
        // A count of -1 is not counted down, so the turn clip repeats until Behaviour ends it by
        // angle or contact.
        repetitions_ = -1;
        turning_ = true;
        neckYawAtTurn_ = NeckYaw(event);
    } else {
        const Vector3D p{event.bull->WorldTransformMatrix.m[12], 0.0f, event.bull->WorldTransformMatrix.m[14]};
        const Vector3D h{event.bull->WorldTransformMatrix.m[8], 0.0f, event.bull->WorldTransformMatrix.m[10]};
        // The origin is taken as the centre, so the negated position points to it. A bull at z =
        // 20 heading along +z gives -20 and gets clip 12; heading back along -z it gets clip 6.
        chosen_ = Vector3D::Dot(h, Vector3D::Negate(p)) > 0.0f ? 6 : 12;
        repetitions_ = 2;
        stepping_ = true;
    }
    pending_ = true;
}

// breath_ runs up to the span and back, and the weight is a triangle over it: zero at both ends
// and half of breathDepth_ in the middle. With span 1 and depth 0.5, breath_ = 0.5 gives 0.25.
// Each sweep, up or down, is thus one full breath.
void GFSMBullStanding::Breathe(GBullEvent& event)
{
    const float step = event.timeStep;
    breath_ += breathDown_ ? -step : step;
    if (breath_ >= breathSpan_) {
        breath_ = breathSpan_;
        breathDown_ = true;
    } else if (breath_ <= 0.0f) {
        breath_ = 0.0f;
        breathDown_ = false;
    }
    const float weight = breathDepth_ * std::min(breath_, breathSpan_ - breath_) / breathSpan_;
    for (j4Base* node : event.complexion) {
        if (node != nullptr && node->IsA(j4TypeBlendMesh)) {
            j4BlendMesh* mesh = static_cast<j4BlendMesh*>(node);
            for (std::int32_t i = 0; i < mesh->WeightCount(); ++i) {
                mesh->WeightArray[i] = weight;
            }
        }
    }
}

// Runs one time step of the chosen act. Clip progress comes first because it may set finished_,
// which the watching part then answers with the next ChooseIdle.
void GFSMBullStanding::Behaviour(GBullEvent& event)
{
    GJ4AnimController* controller = event.animController;
    const GBullClipEntry& row = Row(chosen_);
    // 1. Clip progress.
    if (controller != nullptr) {
        // The clip the bull came from is advanced too while the manager still has it active, so
        // that it does not stand still during the change.
        if (cameFrom_ != chosen_ && ClipActive(controller, Row(cameFrom_).name)) {
            controller->AdvanceClip(Row(cameFrom_).name.c_str(), event.timeStep, 1.0f);
        }
        // A looping clip stops at the row's endFraction only on its last repetition; earlier ones,
        // and a turn without a count, run the full clip.
        const float end = (repetitions_ != 1 && row.loop != 0) ? 1.0f : row.endFraction;
        if (controller->AdvanceClip(row.name.c_str(), event.timeStep, end)) {
            if (repetitions_ > 0) {
                --repetitions_;
            }
            Reanchor(context_.clipTable[static_cast<std::size_t>(chosen_)], event.bull);
            if (repetitions_ == 0) {
                stepping_ = false;
                finished_ = true;
            }
        }
        if (stepping_) {
            RootMotion(event, chosen_, chosen_);
        }
    }
    // 2. Breathing.
    Breathe(event);
    j4Transform* watched = Watched(event);
    // 3. Watching and turning.
    if (!pawing_) {
        const float a = watched != nullptr ? SignedAngleToTarget(event.bull, watched) : 0.0f;
        if (stepping_) {
            return;
        }
        if (std::fabs(a) <= kTwoDegrees || watched == nullptr) {
            if (turning_) {
                turning_ = false;
                turnTime_ = 0.0f;
                ChooseIdle(event, false);
            } else if (finished_) {
                ChooseIdle(event, false);
            }
            return;
        }
        if (!turning_) {
            if (std::cos(a) >= viewCone_) {
                // Inside the cone only the neck follows, by a third of the angle: 0.3 radians
                // gives a yaw of 0.1. Outside it, ChooseIdle starts a turn of the whole body.
                SetNeckYaw(event, a / 3.0f);
                if (finished_) {
                    ChooseIdle(event, false);
                }
            } else {
                ChooseIdle(event, false);
            }
            return;
        }
        bool contact = false;
        j4Transform* ring = event.obstacles.empty() ? nullptr : event.obstacles.front();
        if (ring != nullptr && event.bull != nullptr &&
            DistanceToObstacleAhead(ring, event.bull->WorldTransformMatrix, false) < 5.0f) {
            j4Mesh* box = FirstMesh(event.collisionBox);
            contact = box != nullptr && MeshesIntersect(box, ring, false);
        }
        // On contact the turn's root motion is held back, so the bull is not driven further into
        // the boards.
        if (!contact) {
            RootMotion(event, chosen_, chosen_);
            turnTime_ += event.timeStep;
            // During the first second the neck goes from its yaw at the start of the turn back to
            // straight, while x and z are kept. turnTime_ serves as the blend factor, hence the
            // limit of 1.
            if (turnTime_ < 1.0f) {
                j4Quaternion from = j4Quaternion::FromAxisAngle(0.0f, 1.0f, 0.0f, neckYawAtTurn_);
                j4Quaternion to = j4Quaternion::Identity;
                j4Quaternion q;
                Slerp(q, from, to, turnTime_);
                if (event.neck != nullptr) {
                    const Vector3D r = event.neck->Rotate;
                    const Vector3D euler = j4Quaternion::ToEulerYXZ(q);
                    event.neck->SetRotate({r.x, euler.y, r.z});
                }
            }
        }
        // Contact is passed on so that ChooseIdle steps the bull away, rather than starting the
        // same turn again, if the target is still outside the cone.
        if (std::fabs(a) < kFiveDegrees || contact) {
            turning_ = false;
            turnTime_ = 0.0f;
            ChooseIdle(event, contact);
        }
        return;
    }
    // 4. Pawing and its dust.
    if (controller == nullptr) {
        return;
    }
    j4ClipBase* clip = ClipNamed(controller, row.name);
    const float scale = clip != nullptr ? clip->Scale : 1.0f;
    const float time = controller->GetClipTime(row.name.c_str());
    const float length = controller->GetClipLength(row.name.c_str());
    GBullFootprint* foot = event.footprints != nullptr ? &event.footprints[footprint_] : nullptr;
    j4Emitter* emitter = foot != nullptr && foot->emitter != nullptr && foot->emitter->IsA(j4TypeEmitter)
                             ? static_cast<j4Emitter*>(foot->emitter)
                             : nullptr;
    // A higher scale brings both marks forward: a clip of length 3 at scale 2 raises dust after
    // 0.83 and ends the pawing at 1.25. smoke_ limits the restoring of rate and speed to once per
    // pawing.
    if (!smoke_ && time > length / (1.8f * scale) && event.footprints != nullptr &&
        event.footprints[0].sceneShadowFlag != 0) {
        if (emitter != nullptr) {
            emitter->Rate = foot->savedRate;
            emitter->Speed = foot->savedSpeed;
        }
        smoke_ = true;
    }
    if (time >= length / (1.2f * scale)) {
        if (emitter != nullptr) {
            emitter->Rate = 0.0f;
        }
        pawing_ = false;
        // ChooseIdle does not clear smoke_; left set, it would keep dust from the next pawing.
        smoke_ = false;
        finished_ = true;
        ChooseIdle(event, false);
    }
}

void GFSMBullStanding::OnStand(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr || event->bull == nullptr) {
        return;
    }
    // 1. Pending switch.
    if (pending_) {
        // If the chosen clip is the one already playing, no switch is made and it simply runs on
        // under the new repetition count.
        if (chosen_ != context_.currentClip && event->animController != nullptr) {
            if (chosen_ == 3 || chosen_ == 4) {
                if (j4ClipBase* clip = ClipNamed(event->animController, Row(chosen_).name)) {
                    clip->Scale = 2.0f + static_cast<float>(context_.Rand()) * 3.0f / 32767.0f;
                }
            }
            Switch(*event, chosen_, context_.currentClip);
            if (turning_ || stepping_) {
                Reanchor(context_.clipTable[static_cast<std::size_t>(chosen_)], event->bull);
            }
            context_.previousClip = context_.currentClip;
            cameFrom_ = context_.currentClip;
            context_.currentClip = chosen_;
        }
        pending_ = false;
    }
    // 2. Behaviour.
    Behaviour(*event);
    // 3. Fixed-move request before anything else.
    if (TakeFixedMoveRequest(*event)) {
        OnFixedMove(e);
        return;
    }
    // 4. Idle timeout.
    idleTimer_ += event->timeStep;
    // The timer also runs while mayMove is 0, so a bull whose wait is over leaves as soon as it
    // may.
    if (event->stats != nullptr && event->stats->mayMove != 0 && idleTimer_ > idleTimeout_) {
        event->SetCode(BULL_MOVE);
        OnMove(e);
        return;
    }
    // 5. Horn contact unless something stands between bull and target.
    if (!SegmentHitsObstacles(event->bull, event->targetBody, event->obstacles)) {
        HornContact(*event);
    }
}

void GFSMBullStanding::OnExit()
{
    // SwitchTo stores its event in the context before the state change, so the dust is stopped
    // through that event.
    if (context_.event != nullptr) {
        StopDust(*context_.event);
    }
    pawing_ = false;
    smoke_ = false;
}

void GFSMBullStanding::OnMove(const GEvent& e)
{
    SwitchTo(e, context_.moving.get());
}

void GFSMBullStanding::OnFixedMove(const GEvent& e)
{
    SwitchTo(e, context_.fixedMove.get());
}

void GFSMBullStanding::OnThreaten(const GEvent& e)
{
    SwitchTo(e, context_.threating.get());
}

void GFSMBullStanding::OnAttack(const GEvent& e)
{
    SwitchTo(e, context_.attack.get());
}

void GFSMBullStanding::OnCharge(const GEvent& e)
{
    SwitchTo(e, context_.charge.get());
}

void GFSMBullStanding::OnDie(const GEvent& e)
{
    ChargeToKill(e);
}
