/*
 * Runs a charge as a plan of clip rows, with stepIndex marking the row being played. Begin sets
 * defaults, lets the strategy's Start fill the plan and starts the first clip. Run then looks for
 * obstacles at the horns, switches clips if stepStart asks for it, tests for body contact and ends
 * with the strategy's Update. A strategy moves on by changing stepIndex and setting stepStart, so
 * a step chosen in Update begins in the next frame's Run. The remaining functions choose the kind
 * of charge and supply the strategies' shared arithmetic.
 */
#include "game/bull/GBullChargeImp.h"

#include <cmath>

#include "engine/core/j4Transform.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "framework/GSubject.h"
#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullActions.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GInterfaceTorero.h"
#include "platform/debug.h"

namespace {

j4Mesh* MeshOf(j4HierarchyBase* node)
{
    j4HierarchyBase* child = node != nullptr ? node->GetChild(0) : nullptr;
    if (child != nullptr && child->IsA(j4TypeMesh)) {
        return static_cast<j4Mesh*>(child);
    }
    return nullptr;
}

}  // namespace

GBullChargeFactory& GBullChargeFactory::Instance()
{
    static GBullChargeFactory factory;
    return factory;
}

void GBullChargeFactory::Register(const std::string& name, Creator creator)
{
    creators_[name] = std::move(creator);
}

std::unique_ptr<GBullChargeImp> GBullChargeFactory::Create(const std::string& name) const
{
    const auto it = creators_.find(name);
    // An empty creator counts as unknown, because calling an empty std::function would throw.
    if (it == creators_.end() || !it->second) {
        return nullptr;
    }
    return it->second();
}

int SelectChargeKind(GBullEvent& event)
{
    // The obstacle case comes first and overrides the target's kind, but not before the bull has
    // made a pass. For target kind 1 the phase decides: phase 2 gives 5 with a kill request and 4
    // without, phase 1 gives 3, and otherwise brake selects 1 over 0.
    if (event.stats != nullptr && event.stats->totalPasses > 0 &&
        GFSMBullActions::SegmentHitsObstacles(event.bull, event.targetBody, event.obstacles)) {
        return 6;
    }
    if (event.targetKind == 2) {
        return 2;
    }
    if (event.targetKind != 1) {
        return 0;
    }
    const int phase = event.stats != nullptr ? event.stats->phase : 0;
    if (phase == 2) {
        if (event.torero != nullptr) {
            event.torero->SetBullAttacking(true);
        }
        return event.killRequest != 0 ? 5 : 4;
    }
    if (phase == 1) {
        return 3;
    }
    return event.brake != 0 ? 1 : 0;
}

void EnableCollisionCategory(GBullEvent& event, std::uint32_t category, bool enabled)
{
    if (event.collisionRecords == nullptr) {
        return;
    }
    for (GBullCollisionRecord& record : *event.collisionRecords) {
        if (record.category != category) {
            continue;
        }
        // Only the first object of a matching record is switched; further objects keep their flag.
        if (!record.objects.empty()) {
            record.objects.front().enabled = enabled ? 1 : 0;
        }
    }
}

void GBullChargeImp::Begin(GBullEvent& event, GFSMBullActions& actions)
{
    // The side and the defaults must be set before Start, which reads side for its first clip and
    // may override secondChance or hornLookAhead. currentClip is left as it was, since a strategy
    // may start differently depending on the clip already playing.
    side = GFSMBullActions::SideOfPath(event.bull, event.targetBody, event.toreroNode) ? 1 : 0;
    stepIndex = 0;
    bodyContact = 0;
    secondChance = 1;
    hornLookAhead = 3.0f;
    Start(event, actions);
    PlayStep(event, actions);
}

void GBullChargeImp::PlayStep(GBullEvent& event, GFSMBullActions&)
{
    if (stepIndex >= steps.size() || event.context == nullptr || event.animController == nullptr) {
        return;
    }
    GBullClipTable& table = event.context->clipTable;
    const int clip = steps[stepIndex];
    const bool switched = clip != currentClip;
    if (switched) {
        GFSMBullActions::SwitchClip(*event.animController, table, event.bull, clip, currentClip);
        previousClip = currentClip;
    } else {
        clipAtEntry = previousClip;
    }
    currentClip = clip;
    GFSMBullActions::AdvanceOnce(*event.animController, table, event.bull, clip, switched ? clip : clipAtEntry,
                                 event.timeStep, 1.0f);
    if (event.stats != nullptr) {
        event.stats->CountPass(event.timeStep);
    }
    stepStart = 0;
    hornHitHandled = 0;
}

bool GBullChargeImp::Run(GBullEvent& event, GFSMBullActions& actions)
{
    // hornHitHandled limits this to one OnHornHit until a strategy clears it at the end of a step.
    // Without the latch, an obstacle that stays in range would replace the plan again in each
    // frame.
    if (event.stats != nullptr && event.stats->out != 0 && hornHitHandled == 0 && event.bull != nullptr &&
        event.shoulders != nullptr) {
        j4HierarchyBase* frame = event.bull->GetChild(0);
        const Matrix4D& bullFrame = frame != nullptr ? frame->WorldTransformMatrix : event.bull->WorldTransformMatrix;
        for (j4Transform* obstacle : event.obstacles) {
            float distance = hornLookAhead;
            if (GFSMBullActions::ObstacleBetween(obstacle, bullFrame, event.shoulders->WorldTransformMatrix,
                                                 distance)) {
                OnHornHit(actions, event.bull);
                hornHitHandled = 1;
                break;
            }
        }
    }
    // This follows the horn test so that a clip put in by OnHornHit starts in the same frame.
    // ReplacePlan keeps the interrupted step, so steps[stepIndex - 1] is still the clip to switch
    // from.
    if (stepStart != 0 && stepIndex < steps.size() && event.context != nullptr && event.animController != nullptr) {
        const int clip = steps[stepIndex];
        if (clip != currentClip) {
            const int before = stepIndex == 0 ? previousClip : steps[stepIndex - 1];
            GFSMBullActions::SwitchClip(*event.animController, event.context->clipTable, event.bull, clip, before);
            previousClip = currentClip;
        }
        currentClip = clip;
        stepStart = 0;
    }
    if (bodyCheck != 0 && !GFSMBullActions::SegmentHitsObstacles(event.bull, event.targetBody, event.obstacles)) {
        CheckBodyContact(event);
    }
    return Update(event, actions);
}

void GBullChargeImp::CheckBodyContact(GBullEvent& event)
{
    j4Mesh* horn = event.hornMesh != nullptr && event.hornMesh->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(event.hornMesh)
                                                                                : nullptr;
    if (horn == nullptr || event.collisionRecords == nullptr) {
        return;
    }
    // The horn mesh takes over the pose of the horns node before it is tested; otherwise the test
    // would use whatever pose the mesh held before.
    if (event.horns != nullptr) {
        horn->WorldTransformMatrix = event.horns->WorldTransformMatrix;
    }
    for (GBullCollisionRecord& record : *event.collisionRecords) {
        for (GBullCollisionRecord::Object& object : record.objects) {
            if (object.enabled == 0 || object.node == nullptr) {
                continue;
            }
            bool hit = MeshesIntersect(horn, object.node, false);
            if (!hit && secondChance != 0) {
                for (j4Transform* box : event.secondChanceBoxes) {
                    j4Mesh* mesh = MeshOf(box);
                    if (mesh != nullptr && MeshesIntersect(mesh, object.node, false)) {
                        hit = true;
                        break;
                    }
                }
            }
            if (hit) {
                if (event.fightEvent != nullptr) {
                    event.fightEvent->SetId(BULL_FIGHT_CONTACT);
                    SendEvent(*event.fightEvent);
                }
                // Clearing bodyCheck stops Run from testing again, so one contact is reported
                // once. It also makes RepeatRoll answer false from here on.
                bodyCheck = 0;
                bodyContact = 1;
                return;
            }
        }
    }
}

bool GBullChargeImp::AdvanceStep(GBullEvent& event, float steering)
{
    if (stepIndex >= steps.size() || event.context == nullptr || event.animController == nullptr) {
        // Nothing can be advanced, so the step counts as ended and the strategy does not wait on
        // it forever.
        return true;
    }
    const int previous = stepIndex == 0 ? clipAtEntry : steps[stepIndex - 1];
    return GFSMBullActions::AdvanceRepeated(*event.animController, event.context->clipTable, event.bull,
                                            steps[stepIndex], previous, event.timeStep, repetitions, steering);
}

int GBullChargeImp::TurnRepetitions(GBullEvent& event, int clip)
{
    if (event.context == nullptr || clip < 0 || static_cast<std::size_t>(clip) >= event.context->clipTable.size()) {
        return 1;
    }
    const GBullClipEntry& row = event.context->clipTable[static_cast<std::size_t>(clip)];
    if (row.loop == 0) {
        return 1;
    }
    const float a = event.bull != nullptr ? GFSMBullActions::SignedAngleToCentre(event.bull->WorldTransformMatrix)
                                          : 0.0f;
    const float limit = a < 0.0f ? -3.14159265f : 3.14159265f;
    const float r = event.context->Unit();
    const float c = row.cycleMotion.z;
    if (!(c != 0.0f) || !std::isfinite(c)) {
        return 2;
    }
    // The turn aims at an angle between a and half a circle on the same side, and c is the turn of
    // one cycle. With a = 0.5, r = 0.5 and c = 0.3 this is (0.5 * 2.64 + 0.5) / 0.3, about 6.07,
    // so 6 repetitions.
    const float n = (r * (limit - a) + a) / c;
    // A count that does not fit an int (or is negative) takes the least, 2.
    if (!(n >= 3.0f) || n > 1000.0f) {
        return 2;
    }
    return static_cast<int>(n);
}

void GBullChargeImp::ReplacePlan(int clip, int repetitionCount)
{
    // The new clip becomes the last step, so its end also ends the plan. A plan {36, 0, 0} at
    // index 0 given clip 11 becomes {36, 11} at index 1.
    if (stepIndex + 1 < steps.size()) {
        steps.resize(stepIndex + 1);
    }
    steps.push_back(clip);
    stepIndex = steps.size() - 1;
    repetitions = repetitionCount;
    stepStart = 1;
}

bool GBullChargeImp::RepeatRoll(GBullEvent& event)
{
    if (bodyCheck == 0 || event.context == nullptr || event.stats == nullptr) {
        return false;
    }
    // Both numbers are drawn before either is compared, so the generator moves on by two whatever
    // the outcome. With aggression 0.25 and quality 0.5, r1 must exceed 75 and r2 must exceed 50.
    const int r1 = event.context->Rand() * 100 / 32767;
    const int r2 = event.context->Rand() * 100 / 32767;
    return r1 > 100 - static_cast<int>(event.stats->aggression * 100.0f) &&
           r2 > 100 - static_cast<int>(event.stats->quality * 100.0f);
}

float GBullChargeImp::ForwardRate(GBullEvent& event, int clip)
{
    if (event.context == nullptr || clip < 0 || static_cast<std::size_t>(clip) >= event.context->clipTable.size()) {
        return 0.0f;
    }
    return event.context->clipTable[static_cast<std::size_t>(clip)].motionRate.y;
}
