/*
 * Plays the bull's charges as short lists of clip rows, most of whose later entries are chosen
 * when they are reached, from where the bull then stands. Start sets the first row, the flags and
 * the collision switches. Update advances the clip or, during an approach, lets a distance or
 * angle test decide its end; then it either requests the next step through stepStart or writes the
 * follow-up code into the event and returns true. Between updates the base class's Run carries out
 * that request and may call OnHornHit, which in most strategies swaps the rest of the plan for a
 * turn or a brake. What happened on the way, such as hornsHit or bodyContact, is kept in flags
 * that decide the final code.
 */
#include "game/bull/GBullCharges.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/j4Transform.h"
#include "engine/render/j4DeformedMesh.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "framework/GSubject.h"
#include "game/bull/GBullContext.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullActions.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GBullPicadorEvent.h"

namespace {

constexpr float kSeventyDegrees = 1.2217305f;
constexpr float kSixtyDegrees = 1.0471976f;
constexpr float kFifteenDegrees = 0.2617994f;
// This value is pi / 8, which is 22.5 degrees.
constexpr float kHalfRightAngle = 0.39269909f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kPi = 3.14159265f;

// Clip rows the charges play.
enum : int {
    // The values are indices into the context's clip table, so they have to match the order in
    // which that table is built.
    kNeutro = 0,
    kTrote = 7,
    kFrenazoGalope = 11,
    kPatras = 12,
    kTroteGiroRight = 19,
    kTroteGiroLeft = 20,
    kGiroBruscoRight = 21,
    kGiroBruscoLeft = 22,
    kGalopeGiroRight = 23,
    kGalopeGiroLeft = 24,
    kSaltoIzquierda = 29,
    kSaltoDerecha = 30,
    kSaltoIzquierda2 = 31,
    kSaltoDerecha2 = 32,
    kFrenazoCapote = 33,
    kGalopeIzquierda = 36,
    kGalopeDerecha = 37,
    kRemateLeft = 38,
    kRemateRight = 39,
    kMuletaIni = 45,
    kMuletaCiclo = 46,
    // The muleta charge subtracts 1 from this row and from the 180-degree one when side is set, so
    // it also plays rows 47 and 49, which have no name here.
    kMuletaGiroLeft = 48,
    kMuletaGiro180Left = 50,
    kEstocada = 55,
    kNeutroEstocada = 60,
};

void SendFight(GBullEvent& event, std::uint32_t id, std::int32_t parameter = 0)
{
    if (event.fightEvent != nullptr) {
        event.fightEvent->SetId(id);
        // The event object is reused for successive messages, so the parameter is written each
        // time; otherwise a count from an earlier message would go out with this one.
        event.fightEvent->parameter = parameter;
        SendEvent(*event.fightEvent);
    }
}

float AngleToCentre(const GBullEvent& event)
{
    return event.bull != nullptr ? GFSMBullActions::SignedAngleToCentre(event.bull->WorldTransformMatrix) : 0.0f;
}

int Phase(const GBullEvent& event)
{
    return event.stats != nullptr ? event.stats->phase : 0;
}

bool Side(const GBullEvent& event)
{
    return GFSMBullActions::SideOfPath(event.bull, event.targetBody, event.toreroNode);
}

GBullClipEntry* RowOf(GBullEvent& event, int clip)
{
    if (event.context == nullptr || clip < 0 || static_cast<std::size_t>(clip) >= event.context->clipTable.size()) {
        return nullptr;
    }
    return &event.context->clipTable[static_cast<std::size_t>(clip)];
}

void SetFade(GBullEvent& event, int clip, float fade)
{
    if (GBullClipEntry* row = RowOf(event, clip)) {
        // The table belongs to the context, so the new fade outlasts the charge. Rows 29 and 30
        // are used by two strategies with different fades, 0 and 0.5, which is why each sets its
        // own just before playing them.
        row->fadeTime = fade;
    }
}

// The steering toward the lure by the clip's own forward rate.
float SteerToLure(GBullEvent& event, int clip)
{
    // The product is the distance the clip covers in this frame: a rate of 5 per second and a step
    // of 0.02 give 0.1.
    return GFSMBullActions::TurnFraction(event.bull, event.targetLure,
                                         event.timeStep * GBullChargeImp::ForwardRate(event, clip));
}

j4Mesh* MeshChild(j4HierarchyBase* node)
{
    j4HierarchyBase* child = node != nullptr ? node->GetChild(0) : nullptr;
    return child != nullptr && child->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(child) : nullptr;
}

j4HierarchyBase* FirstOfCategory(GBullEvent& event, std::uint32_t category)
{
    if (event.collisionRecords == nullptr) {
        return nullptr;
    }
    for (GBullCollisionRecord& record : *event.collisionRecords) {
        if (record.category == category && !record.objects.empty()) {
            // The enabled flag is ignored here. The death charge depends on that: it switches
            // category 70 off and still finds its sword through this function.
            return record.objects.front().node;
        }
    }
    return nullptr;
}

void SetCategories(GBullEvent& event, bool c10, bool c20, bool c40, bool c70, bool c80)
{
    EnableCollisionCategory(event, 10, c10);
    EnableCollisionCategory(event, 20, c20);
    EnableCollisionCategory(event, 40, c40);
    EnableCollisionCategory(event, 70, c70);
    EnableCollisionCategory(event, 80, c80);
}

}  // namespace

// ------------------------------------------------------------------ capote

void GBullChargeCapoteImp::Start(GBullEvent& event, GFSMBullActions&)
{
    // OnHornHit receives no event, so the pointer is kept for it and renewed in each Update.
    event_ = &event;
    // The two zeros are placeholders that Update fills when it gets there. Repetitions can stay 0
    // because the approach test, not the clip, ends this first step.
    steps.assign(3, 0);
    steps[0] = side != 0 ? kGalopeIzquierda : kGalopeDerecha;
    repetitions = 0;
    approach = 1;
    secondTurn = 0;
    repeat = 0;
    hornsHit = clothTouched = queuedCloth = queuedBody = 0;
    bodyCheck = 1;
    // Begin has already set the default of 3.0 when Start runs, so the longer look-ahead holds for
    // this whole charge.
    hornLookAhead = 4.5f;
    SetCategories(event, true, false, false, false, true);
}

bool GBullChargeCapoteImp::Update(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    if (stepIndex >= steps.size()) {
        return true;
    }
    const float steering = stepIndex == 0 && hornHitHandled == 0 ? SteerToLure(event, steps[0]) : 0.0f;
    bool ended = AdvanceStep(event, steering);
    if (approach != 0) {
        // During the approach this replaces the answer of AdvanceStep. The step ends when the
        // head, not the bull's origin, is close to the lure, or when the lure is 70 degrees or
        // more off the heading, as when the bull has run past it. With a distance of 2.0 and a
        // head offset of 1.5, it is 0.5 that is compared with approachDistance.
        ended = GFSMBullActions::GroundDistance(event.bull, event.targetLure) - event.headOffset < approachDistance ||
                std::fabs(GFSMBullActions::SignedAngleToTarget(event.bull, event.targetLure)) >= kSeventyDegrees;
        if (ended) {
            approach = 0;
        }
    }
    // The cloth is tested until its first touch and not after a body contact, so a charge reports
    // the cloth at most once.
    if (bodyContact == 0 && clothTouched == 0) {
        if (j4HierarchyBase* cloth = FirstOfCategory(event, 80)) {
            j4HierarchyBase* child = cloth->GetChild(0);
            j4DeformedMesh* deformed =
                child != nullptr && child->IsA(j4TypeDeformedMesh) ? static_cast<j4DeformedMesh*>(child) : nullptr;
            if (deformed != nullptr) {
                // A deformed mesh is brought into its current shape before the test and its output
                // arrays are reset afterwards. The loop leaves by break, not by return, so that
                // the reset also happens after a hit.
                deformed->Deform();
            }
            for (std::size_t i = 0; i < event.secondChanceBoxes.size() && i < 4; ++i) {
                j4Mesh* box = MeshChild(event.secondChanceBoxes[i]);
                if (box != nullptr && MeshesIntersect(box, cloth, false)) {
                    clothTouched = 1;
                    queuedCloth = 1;
                    break;
                }
            }
            if (deformed != nullptr) {
                deformed->ResetOutputArrays();
            }
        }
    }
    bool over = false;
    if (ended) {
        hornHitHandled = 0;
        ++stepIndex;
        if (stepIndex < steps.size()) {
            if (stepIndex == 1) {
                // The side is worked out afresh because the bull has moved since Begin; the jump
                // has to suit the path as it is now.
                side = Side(event) ? 1 : 0;
                steps[1] = side != 0 ? kSaltoIzquierda2 : kSaltoDerecha2;
            } else {
                steps[stepIndex] = kTrote;
            }
            repetitions = 1;
            approach = 0;
            stepStart = 1;
        } else {
            if (secondTurn == 0) {
                // The roll is made once, when the basic plan runs out. If it succeeds and no
                // obstacle was hit, a sharp turn toward the ring centre is added as a fourth step;
                // when that ends, secondTurn prevents another roll and the kept result leads to
                // BULL_ATTACK.
                repeat = RepeatRoll(event) ? 1 : 0;
            }
            if (secondTurn == 0 && repeat != 0 && hornsHit == 0) {
                const float a = AngleToCentre(event);
                side = a > 0.0f ? 1 : 0;
                steps.push_back(a > 0.0f ? kGiroBruscoLeft : kGiroBruscoRight);
                stepIndex = steps.size() - 1;
                repetitions = 1;
                stepStart = 1;
                secondTurn = 1;
            } else {
                over = true;
                // After a brake at an obstacle, the target counts as hit without the meshes
                // meeting, provided the way to it is free and it lies within 22.5 degrees of the
                // heading. A bodyCheck still set means that no contact was reported earlier. This
                // must precede the choice of the code below, which reads bodyContact.
                if (currentClip == kFrenazoGalope && hornsHit != 0 && bodyCheck != 0 &&
                    !GFSMBullActions::SegmentHitsObstacles(event.bull, event.targetBody, event.obstacles) &&
                    GFSMBullActions::IsTargetWithinAngle(event.bull, event.targetBody, kHalfRightAngle)) {
                    queuedBody = 1;
                    bodyContact = 1;
                }
                if (bodyContact != 0) {
                    event.SetCode(BULL_FIXED_MOVE);
                } else if (Phase(event) == 0 && hornsHit == 0) {
                    event.SetCode(repeat != 0 ? BULL_ATTACK : BULL_MOVE);
                } else {
                    event.SetCode(BULL_STAND);
                }
            }
        }
    }
    // One message at most leaves per frame, and the cloth takes precedence over the body.
    if (queuedCloth != 0) {
        SendFight(event, BULL_FIGHT_CLOTH_CONTACT);
    } else if (queuedBody != 0) {
        SendFight(event, BULL_FIGHT_CONTACT);
    }
    queuedCloth = queuedBody = 0;
    return over;
}

bool GBullChargeCapoteImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    // A sharp turn is already a way out, so it is allowed to finish.
    if (currentClip == kGiroBruscoRight || currentClip == kGiroBruscoLeft || event_ == nullptr) {
        return true;
    }
    const float a = AngleToCentre(*event_);
    int clip;
    if (currentClip == kSaltoIzquierda2 || currentClip == kSaltoDerecha2 || currentClip == kGalopeIzquierda ||
        currentClip == kGalopeDerecha) {
        clip = kFrenazoGalope;
    } else {
        clip = a >= 0.0f ? kTroteGiroLeft : kTroteGiroRight;
    }
    // The gallop and the jumps are braked, while a trot turns toward the ring centre. The
    // replacement is the last step, so the charge ends after it, and hornsHit then rules out the
    // second turn.
    ReplacePlan(clip, TurnRepetitions(*event_, clip));
    hornsHit = 1;
    // With approach still set, the distance test would go on deciding when the step ends and could
    // cut the replacement clip short.
    approach = 0;
    return true;
}

// ---------------------------------------------------------- braking capote

void GBullChargeCapoteStrongImp::Start(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    steps.assign(3, 0);
    steps[0] = kFrenazoCapote;
    // There is no approach test in this strategy: the braking clip plays once and its own end
    // leads on to the jump.
    repetitions = 1;
    secondTurn = 0;
    repeat = 0;
    hornsHit = 0;
    bodyCheck = 1;
    hornLookAhead = 4.0f;
    SetCategories(event, true, false, false, false, false);
}

bool GBullChargeCapoteStrongImp::Update(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    if (stepIndex >= steps.size()) {
        return true;
    }
    const float steering = stepIndex == 0 && hornHitHandled == 0 ? SteerToLure(event, steps[0]) : 0.0f;
    if (!AdvanceStep(event, steering)) {
        return false;
    }
    hornHitHandled = 0;
    ++stepIndex;
    if (stepIndex < steps.size()) {
        if (stepIndex == 1) {
            side = Side(event) ? 1 : 0;
            steps[1] = side != 0 ? kSaltoIzquierda : kSaltoDerecha;
            // The fade has to be set before stepStart lets Run switch to this row in the next
            // frame.
            SetFade(event, steps[1], 0.0f);
        } else {
            steps[stepIndex] = kTrote;
        }
        repetitions = 1;
        stepStart = 1;
        return false;
    }
    // As in the other capote charge, the roll is made once and the added turn runs before the code
    // is chosen. When the turn ends, secondTurn is set and control falls through to the codes
    // below with repeat still 1.
    if (secondTurn == 0) {
        repeat = RepeatRoll(event) ? 1 : 0;
        if (repeat != 0 && hornsHit == 0) {
            const float a = AngleToCentre(event);
            side = a > 0.0f ? 1 : 0;
            steps.push_back(a > 0.0f ? kGiroBruscoLeft : kGiroBruscoRight);
            stepIndex = steps.size() - 1;
            repetitions = 1;
            stepStart = 1;
            secondTurn = 1;
            return false;
        }
    }
    // A contact outweighs everything else. Without one, BULL_ATTACK or BULL_MOVE follows only in
    // phase 0 and with no obstacle hit; otherwise the bull stands.
    if (bodyContact != 0) {
        event.SetCode(BULL_FIXED_MOVE);
    } else if (Phase(event) == 0 && hornsHit == 0) {
        event.SetCode(repeat != 0 ? BULL_ATTACK : BULL_MOVE);
    } else {
        event.SetCode(BULL_STAND);
    }
    return true;
}

bool GBullChargeCapoteStrongImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    if (currentClip == kGiroBruscoRight || currentClip == kGiroBruscoLeft || event_ == nullptr) {
        return true;
    }
    const float a = AngleToCentre(*event_);
    // An obstacle met during the opening brake calls for a sharp turn toward the centre; one met
    // in the later clips calls for a brake.
    const int clip = currentClip == kFrenazoCapote ? (a >= 0.0f ? kGiroBruscoLeft : kGiroBruscoRight) : kFrenazoGalope;
    ReplacePlan(clip, TurnRepetitions(*event_, clip));
    hornsHit = 1;
    return true;
}

// ------------------------------------------------------------------ boards

void GBullChargeBoardsImp::Start(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    gallopAway = event.brake;
    // The side found by Begin concerns the torero's path and is replaced here by the side on which
    // the ring centre lies.
    side = AngleToCentre(event) > 0.0f ? 1 : 0;
    // With brake set the plan is a gallop turn played twice and then a trot. Otherwise it is a
    // single clip of row 38 or 39, a trot turn played twice and then a trot.
    if (gallopAway != 0) {
        steps.assign(2, 0);
        steps[0] = side != 0 ? kGalopeGiroLeft : kGalopeGiroRight;
        repetitions = 2;
    } else {
        steps.assign(3, 0);
        steps[0] = side != 0 ? kRemateLeft : kRemateRight;
        repetitions = 1;
    }
    bodyCheck = 0;
    // Neither the body check nor any of these categories is active during this charge, so no
    // contact is reported. Category 10 is switched on again when the plan ends.
    SetCategories(event, false, false, false, false, false);
}

bool GBullChargeBoardsImp::Update(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    if (stepIndex >= steps.size() || !AdvanceStep(event, 0.0f)) {
        // AdvanceStep is skipped for a used-up plan, which gives true here; a step still running
        // gives false.
        return stepIndex >= steps.size();
    }
    ++stepIndex;
    if (stepIndex >= steps.size()) {
        event.SetCode(Phase(event) != 0 ? BULL_STAND : BULL_MOVE);
        EnableCollisionCategory(event, 10, true);
        return true;
    }
    if (stepIndex == 1) {
        side = Side(event) ? 1 : 0;
        if (gallopAway != 0) {
            steps[1] = kTrote;
            repetitions = 1;
        } else {
            steps[1] = side != 0 ? kTroteGiroLeft : kTroteGiroRight;
            repetitions = 2;
        }
    } else {
        steps[stepIndex] = kTrote;
        repetitions = 1;
    }
    stepStart = 1;
    return false;
}

bool GBullChargeBoardsImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    // Only the trot gives way to an obstacle; the other clips of this plan play to their end.
    if (currentClip != kTrote || event_ == nullptr) {
        return true;
    }
    const int clip = AngleToCentre(*event_) >= 0.0f ? kTroteGiroLeft : kTroteGiroRight;
    ReplacePlan(clip, TurnRepetitions(*event_, clip));
    return true;
}

// ------------------------------------------------------------------ muleta

void GBullChargeMuletaImp::Start(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    // currentClip still holds the clip from before this charge, as Begin does not clear it. From
    // rest the plan is row 45, row 46, a turn and a 180-degree turn; from motion row 45 is left
    // out and the other three move down by one.
    fromRest = currentClip == kNeutro ? 1 : 0;
    steps.assign(fromRest != 0 ? 4 : 3, 0);
    steps[0] = fromRest != 0 ? kMuletaIni : kMuletaCiclo;
    hornsHit = 0;
    if (fromRest != 0) {
        repetitions = 1;
        approach = 0;
        // This is the index of the row 46 step in the chosen plan. Steering stops after it, so the
        // turns follow their own motion.
        lastSteeringStep = 1;
    } else {
        repetitions = 0;
        approach = 1;
        lastSteeringStep = 0;
    }
    // Row 46 follows directly on its opening clip without a fade, but is blended in when the
    // charge begins from another movement. The fade is set in both cases because the table keeps
    // the value of the previous charge.
    SetFade(event, kMuletaCiclo, fromRest != 0 ? 0.0f : 0.5f);
    bodyCheck = 1;
    // This overrides the default of Begin: in this charge only the horns can make a contact, not
    // the additional boxes.
    secondChance = 0;
    SetCategories(event, true, false, false, false, false);
}

bool GBullChargeMuletaImp::PassTest(GBullEvent& event)
{
    approachDistance = 0.1f;
    const float d = GFSMBullActions::GroundDistance(event.bull, event.targetLure);
    const GBullClipEntry* turn = RowOf(event, kMuletaGiroLeft);
    // The pass cannot end before the lure is nearer than the forward travel of one turn. If that
    // travel is 3.0, a distance of 4.0 fails here whatever the angle. Written as a negation, the
    // test also refuses a distance that is not a number.
    if (turn == nullptr || !(d < turn->cycleMotion.y)) {
        return false;
    }
    if (d - event.headOffset < approachDistance) {
        return true;
    }
    if (event.back == nullptr || event.targetLure == nullptr) {
        return false;
    }
    const Matrix4D& m = event.back->WorldTransformMatrix;
    const Matrix4D& lure = event.targetLure->WorldTransformMatrix;
    // The heading comes from the back node's Z axis, not from the bull node, and both vectors are
    // flattened so that height does not affect the angle.
    const Vector3D heading{m.m[8], 0.0f, m.m[10]};
    const Vector3D toLure{lure.m[12] - m.m[12], 0.0f, lure.m[14] - m.m[14]};
    // A lure this far to the side counts as passed. The limit is 70 degrees if the approach is the
    // first step and 60 if the opening clip came before it.
    const float limit = stepIndex == 0 ? kSeventyDegrees : kSixtyDegrees;
    return std::fabs(GFSMBullActions::SignedAngle(heading, toLure)) >= limit;
}

bool GBullChargeMuletaImp::Update(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    if (stepIndex >= steps.size()) {
        return true;
    }
    const bool steer = hornHitHandled == 0 && stepIndex <= lastSteeringStep;
    bool ended = AdvanceStep(event, steer ? SteerToLure(event, steps[stepIndex]) : 0.0f);
    if (approach != 0) {
        ended = PassTest(event);
        if (ended) {
            approach = 0;
        }
    }
    if (!ended) {
        return false;
    }
    hornHitHandled = 0;
    ++stepIndex;
    if (stepIndex >= steps.size()) {
        event.SetCode(bodyContact != 0 ? BULL_FIXED_MOVE : BULL_STAND);
        return true;
    }
    // The side is measured against the lure here, where the other charges use the torero's node.
    side = GFSMBullActions::SideOfPath(event.bull, event.targetBody, event.targetLure) ? 1 : 0;
    const int s = side != 0 ? 1 : 0;
    if (stepIndex == 1) {
        if (fromRest != 0) {
            steps[1] = kMuletaCiclo;
            repetitions = 0;
            approach = 1;
        } else {
            // A set side selects row 47, a clear one row 48.
            steps[1] = kMuletaGiroLeft - s;
            repetitions = 1;
        }
    } else if (stepIndex == 2) {
        steps[2] = fromRest != 0 ? kMuletaGiroLeft - s : kMuletaGiro180Left - s;
        repetitions = 1;
    } else {
        steps[stepIndex] = kMuletaGiro180Left - s;
        repetitions = 1;
    }
    stepStart = 1;
    return false;
}

bool GBullChargeMuletaImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    if (currentClip == kGiroBruscoRight || currentClip == kGiroBruscoLeft || event_ == nullptr) {
        return true;
    }
    const float a = AngleToCentre(*event_);
    // The bull brakes if the centre lies more than 135 degrees off its heading and otherwise turns
    // sharply toward it. An angle of 2.0 leaves 1.14, above 0.785, and gives the turn; 2.8 leaves
    // 0.34 and gives the brake.
    const int clip =
        kPi - std::fabs(a) >= kQuarterPi ? (a >= 0.0f ? kGiroBruscoLeft : kGiroBruscoRight) : kFrenazoGalope;
    ReplacePlan(clip, 1);
    hornsHit = 1;
    approach = 0;
    return true;
}

// ------------------------------------------------------------------- death

void GBullChargeDeathImp::Start(GBullEvent& event, GFSMBullActions&)
{
    SetCategories(event, true, false, false, false, false);
    // The plan holds just the waiting clip; the thrust is appended once the torero's lure is close
    // enough.
    steps.assign(1, kNeutroEstocada);
    repetitions = 0;
    waitTimer = 0.0f;
    redo = swordNear = swordIn = 0;
    pendingCode = 0;
    bodyCheck = 1;
    alignmentCheck = 1;
    // The request is used up here, so the next muleta charge is an ordinary one unless the request
    // is raised again.
    event.killRequest = 0;
}

void GBullChargeDeathImp::SwordTest(GBullEvent& event)
{
    j4HierarchyBase* swordNode = FirstOfCategory(event, 70);
    if (swordNode == nullptr || swordNode->Visible != 1 || !swordNode->IsA(j4TypeTransform)) {
        return;
    }
    j4Mesh* target = MeshChild(event.banderillasTargetShape);
    if (target == nullptr) {
        return;
    }
    const Matrix4D& m = static_cast<j4Transform*>(swordNode)->WorldTransformMatrix;
    const Vector3D position{m.m[12], m.m[13], m.m[14]};
    const Vector3D forward{m.m[8], m.m[9], m.m[10]};
    // The sword is tested in two stages with different parts of its Z axis: first the stretch from
    // 0.75 to 0.9, then the one from 0 to 0.25. The second has to reach the target shape as well
    // before the sword counts as in, and it is tried in the next call at the earliest, because the
    // first stage returns.
    const float from = swordNear != 0 ? 0.0f : 0.75f;
    const float to = swordNear != 0 ? 0.25f : 0.9f;
    const Vector3D start{position.x + forward.x * from, position.y + forward.y * from, position.z + forward.z * from};
    const Vector3D end{position.x + forward.x * to, position.y + forward.y * to, position.z + forward.z * to};
    if (!SegmentHitsMesh(target, start, end, nullptr, 0.0f)) {
        return;
    }
    if (swordNear == 0) {
        swordNear = 1;
        return;
    }
    swordIn = 1;
    if (event.sword != nullptr) {
        // The sword stays in the bull: its "Espada" node takes the sword's pose in its parent's frame.
        event.sword->Visible = 1;
        // The inverse of the parent's matrix turns the world pose into a local one, so that parent
        // times local gives back the pose of the sword at the moment of the hit. From then on it
        // moves with the bull.
        const Matrix4D local = Matrix4D::Multiply(Matrix4D::Inverse(event.sword->GetParentWorldMatrix()), m);
        event.sword->SetTranslate(Vector3D{local.m[12], local.m[13], local.m[14]});
        event.sword->SetQuaternion(j4Quaternion::FromMatrix4D(local));
    }
    pendingCode = BULL_FIGHT_SWORD_IN;
}

bool GBullChargeDeathImp::Update(GBullEvent& event, GFSMBullActions&)
{
    const float speed = event.stats != nullptr ? event.stats->speedFactor : 0.0f;
    // The wait is scaled by the bull's speed. At a factor of 0.5 the timer runs twice as fast and
    // passes 3.0 after 1.5 units of step time. A factor of 0 or less uses the plain step, which
    // avoids the division.
    const float t = speed > 0.0f ? event.timeStep / speed : event.timeStep;
    bool over = false;
    // This is settled once, at the start: bull and target must face each other along the line
    // between them, each within 15 degrees. If either is 20 degrees off, the charge ends at once
    // with BULL_ATTACK and the body as the new lure.
    if (alignmentCheck != 0 && event.bull != nullptr && event.targetBody != nullptr) {
        const Matrix4D& b = event.bull->WorldTransformMatrix;
        const Matrix4D& tg = event.targetBody->WorldTransformMatrix;
        const Vector3D v{b.m[12] - tg.m[12], 0.0f, b.m[14] - tg.m[14]};
        const Vector3D minusV{-v.x, 0.0f, -v.z};
        const float a1 = GFSMBullActions::SignedAngle(v, Vector3D{tg.m[8], 0.0f, tg.m[10]});
        const float a2 = GFSMBullActions::SignedAngle(minusV, Vector3D{b.m[8], 0.0f, b.m[10]});
        if (std::fabs(a1) > kFifteenDegrees || std::fabs(a2) > kFifteenDegrees) {
            redo = 1;
            event.targetLure = event.targetBody;
            event.SetCode(BULL_ATTACK);
            return true;
        }
        alignmentCheck = 0;
    }
    bool ended = false;
    // The waiting step ends by distance or time, not by its clip. If the head comes within 0.5 of
    // the lure the thrust follows; once the timer exceeds 3.0, redo is set and the bull attacks
    // again.
    if (stepIndex == 0) {
        waitTimer += t;
        if (waitTimer <= 3.0f) {
            ended = GFSMBullActions::GroundDistance(event.bull, event.targetLure) - event.headOffset < 0.5f;
        } else {
            ended = true;
            redo = 1;
        }
    } else {
        ended = AdvanceStep(event, 0.0f);
    }
    // The test comes before the end of the step is handled, so a sword that goes in during the
    // last frame still leads to BULL_DYING rather than a miss.
    if (swordIn == 0) {
        SwordTest(event);
    }
    if (ended) {
        hornHitHandled = 0;
        if (redo != 0) {
            event.SetCode(BULL_ATTACK);
            event.targetLure = event.targetBody;
            over = true;
        } else if (stepIndex >= 1) {
            if (swordIn == 0) {
                pendingCode = BULL_FIGHT_SWORD_MISSED;
            }
            event.SetCode(swordIn != 0 ? BULL_DYING : BULL_STAND);
            over = true;
        } else {
            stepIndex = 1;
            steps.push_back(kEstocada);
            repetitions = 1;
            stepStart = 1;
        }
    }
    if (pendingCode != 0) {
        SendFight(event, pendingCode);
        pendingCode = 0;
    }
    return over;
}

bool GBullChargeDeathImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    // Obstacles do not change the plan of this charge.
    return true;
}

// ------------------------------------------------------------- banderillas

void GBullChargeBanderillasImp::Start(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    steps.assign(3, 0);
    steps[0] = side != 0 ? kGalopeIzquierda : kGalopeDerecha;
    repetitions = 0;
    bodyCheck = 1;
    approach = 1;
    placementCheck = 1;
    forceEnd = hornsHit = 0;
    placed = 0;
    pendingCode = 0;
    // Nodes and easing flags of an earlier charge must go, or Update would keep turning sticks
    // that are already in place.
    for (Stick& stick : sticks) {
        stick = Stick{};
    }
    hornLookAhead = 4.0f;
    SetCategories(event, true, false, false, false, false);
}

namespace {

// The stick's 0.4-unit segment along its Y axis.
void StickSegment(const j4Transform* stick, Vector3D& start, Vector3D& end)
{
    const Matrix4D& m = stick->WorldTransformMatrix;
    start = {m.m[12], m.m[13], m.m[14]};
    end = {m.m[12] + 0.4f * m.m[4], m.m[13] + 0.4f * m.m[5], m.m[14] + 0.4f * m.m[6]};
}

bool StickHits(j4Mesh* mesh, const j4Transform* stick, float margin, Vector3D* hit)
{
    Vector3D start, end;
    StickSegment(stick, start, end);
    return mesh != nullptr && SegmentHitsMesh(mesh, start, end, hit, margin);
}

}  // namespace

void GBullChargeBanderillasImp::PlacementTest(GBullEvent& event)
{
    // Both sticks are needed: with fewer nothing is placed or reported.
    if (event.banderillasTargets.size() < 2 || event.banderillasTargets[0] == nullptr ||
        event.banderillasTargets[1] == nullptr) {
        return;
    }
    j4Transform* a = event.banderillasTargets[0];
    j4Transform* b = event.banderillasTargets[1];
    j4Mesh* shape = MeshChild(event.banderillasTargetShape);
    Vector3D hitA{0.0f, 0.0f, 0.0f}, hitB{0.0f, 0.0f, 0.0f};
    bool inA = false, inB = false;
    placed = 0;
    // One stick has to hit the shape exactly; the other then passes with a margin of 0.1. Each of
    // the two gets its chance to be the exact one.
    if (StickHits(shape, a, 0.0f, &hitA)) {
        inA = true;
        placed = 1;
        if (StickHits(shape, b, 0.1f, &hitB)) {
            inB = true;
            placed = 2;
        }
    } else if (StickHits(shape, b, 0.0f, &hitB)) {
        inB = true;
        placed = 1;
        if (StickHits(shape, a, 0.1f, &hitA)) {
            inA = true;
            placed = 2;
        }
    } else {
        // With no hit on the proper shape, a stick within 0.05 of an invalid shape ends the
        // attempt. placed is still 0, and that is the count the failure message carries.
        for (j4Transform* stick : {b, a}) {
            for (j4Transform* invalid : event.invalidCollisionShapes) {
                if (StickHits(MeshChild(invalid), stick, 0.05f, nullptr)) {
                    placementCheck = 0;
                    pendingCode = BULL_FIGHT_BANDERILLAS_FAILED;
                    return;
                }
            }
        }
        return;  // nothing near yet: again next frame
    }
    pendingCode = BULL_FIGHT_BANDERILLAS_PLACED;
    const bool in[2] = {inA, inB};
    const Vector3D hits[2] = {hitA, hitB};
    j4Transform* nodes[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        sticks[i] = Stick{};
        if (in[i]) {
            sticks[i].hit = hits[i];
            sticks[i].rotation = j4Quaternion::FromMatrix4D(nodes[i]->WorldTransformMatrix);
            sticks[i].easing = 1;
        }
    }
    // The bull carries five at most through this path. Three already placed and two new ones make
    // 5 and are attached; four and two make 6, so no node is shown and the count and fatigue stay
    // as they are.
    if (event.stats != nullptr && placed + event.stats->banderillasCount < 6) {
        if (inB) {
            Attach(event, sticks[1]);
        }
        if (inA) {
            Attach(event, sticks[0]);
        }
        GBullStats& stats = *event.stats;
        stats.banderillasCount = std::min(placed + stats.banderillasCount, 5);
        // Fatigue is recomputed from both counts instead of being added to, and the picador charge
        // uses the same formula, so the two must be changed together. Two picas and four
        // banderillas give 0.1 + 0.3 + 0.48 = 0.88.
        stats.baseFatigue = 0.1f + 0.15f * static_cast<float>(stats.picaCount) +
                            0.12f * static_cast<float>(stats.banderillasCount);
    }
    placementCheck = 0;
    // Update looks at this flag before it calls this method, so the step is ended in the following
    // frame.
    forceEnd = 1;
}

void GBullChargeBanderillasImp::Attach(GBullEvent& event, Stick& stick)
{
    j4Transform* nearest = nullptr;
    float best = 100.0f;
    for (j4Transform* node : event.banderillas) {
        // A visible node already holds a stick. Since the chosen node is made visible below, the
        // second stick of a pair takes a different one.
        if (node == nullptr || node->Visible != 0) {
            continue;
        }
        const Matrix4D& m = node->WorldTransformMatrix;
        const float dx = m.m[12] - stick.hit.x, dy = m.m[13] - stick.hit.y, dz = m.m[14] - stick.hit.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            nearest = node;
        }
    }
    if (nearest == nullptr) {
        return;
    }
    nearest->Visible = 1;
    const Matrix4D parent = nearest->GetParentWorldMatrix();
    const Matrix4D inverse = Matrix4D::Inverse(parent);
    const Matrix4D hitWorld = j4Quaternion::ToTransformMatrix(stick.rotation, stick.hit, Vector3D{1.0f, 1.0f, 1.0f});
    const Matrix4D local = Matrix4D::Multiply(inverse, hitWorld);
    // The stored Euler rotation is the pose it eases toward; read it before
    // the quaternion takes over.
    stick.target = j4Quaternion::FromEulerAngles(nearest->Rotate, RotateXYZ);
    nearest->SetTranslate(Vector3D{local.m[12], local.m[13], local.m[14]});
    nearest->SetQuaternion(j4Quaternion::FromMatrix4D(local));
    // The node is set only for a stick that was really attached; Update eases no others.
    stick.node = nearest;
}

bool GBullChargeBanderillasImp::Update(GBullEvent& event, GFSMBullActions&)
{
    event_ = &event;
    if (stepIndex >= steps.size()) {
        return true;
    }
    const float steering =
        stepIndex == 0 ? GFSMBullActions::TurnStep(event.bull, event.targetBody, 1.0f, event.headOffset) : 0.0f;
    bool ended = AdvanceStep(event, steering);
    if (forceEnd != 0) {
        ended = true;
        // Ending the approach here keeps the angle test below from overwriting the forced end with
        // its own answer.
        approach = 0;
        forceEnd = 0;
    }
    // After a body contact bodyCheck is 0, and the torero can no longer place anything in this
    // charge.
    if (placementCheck != 0 && bodyCheck != 0) {
        PlacementTest(event);
    }
    if (approach != 0) {
        ended = !GFSMBullActions::IsTargetWithinAngle(event.bull, event.targetBody, kSeventyDegrees);
        if (ended) {
            approach = 0;
        }
    }
    // Each frame covers a fraction of the turn that is left, since it starts from the node's
    // present rotation. A step of 0.02 gives a fraction of 0.04, so the motion slows as it nears
    // the target.
    if (stepIndex > 0 && placed > 0) {
        for (Stick& stick : sticks) {
            if (stick.easing != 0 && stick.node != nullptr) {
                j4Quaternion q;
                GFSMBullActions::Slerp(q, stick.node->GetQuaternion(), stick.target, 2.0f * event.timeStep);
                stick.node->SetQuaternion(q);
            }
        }
    }
    bool over = false;
    if (ended) {
        hornHitHandled = 0;
        ++stepIndex;
        if (stepIndex < steps.size()) {
            if (stepIndex == 1) {
                side = Side(event) ? 1 : 0;
                if (placed > 0) {
                    steps[1] = side != 0 ? kSaltoIzquierda : kSaltoDerecha;
                    SetFade(event, steps[1], 0.5f);
                } else {
                    steps[1] = side != 0 ? kSaltoIzquierda2 : kSaltoDerecha2;
                }
            }
            const float a = AngleToCentre(event);
            side = a > 0.0f ? 1 : 0;
            // The index is valid although ReplacePlan can shorten the plan: its clip is then the
            // last step, so this branch is not reached afterwards. The row is chosen at both
            // transitions, and the later choice, made as the turn begins, is the one played.
            steps[2] = a > 0.0f ? kGiroBruscoLeft : kGiroBruscoRight;
            repetitions = 1;
            approach = 0;
            stepStart = 1;
        } else {
            over = true;
            if (bodyContact != 0) {
                event.SetCode(BULL_FIXED_MOVE);
            } else if (hornsHit == 0) {
                // The roll has to come before bodyCheck is cleared below, because RepeatRoll
                // answers false without it.
                event.SetCode(RepeatRoll(event) ? BULL_ATTACK : BULL_STAND);
            } else {
                event.SetCode(BULL_STAND);
            }
            bodyCheck = 0;
        }
    }
    if (pendingCode != 0) {
        SendFight(event, pendingCode, placed);
        pendingCode = 0;
    }
    return over;
}

bool GBullChargeBanderillasImp::OnHornHit(GFSMBullActions&, j4Transform*)
{
    if (currentClip == kGiroBruscoRight || currentClip == kGiroBruscoLeft || event_ == nullptr) {
        return true;
    }
    ReplacePlan(kFrenazoGalope, TurnRepetitions(*event_, kFrenazoGalope));
    hornsHit = 1;
    approach = 0;
    return true;
}

// ----------------------------------------------------------------- picador

namespace {

Vector3D PositionOf(const j4Transform* node)
{
    // A missing node gives the origin, so callers need no check of their own.
    if (node == nullptr) {
        return {0.0f, 0.0f, 0.0f};
    }
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], m.m[13], m.m[14]};
}

// The first enabled object of the category.
j4HierarchyBase* FirstEnabled(GBullEvent& event, std::uint32_t category)
{
    if (event.collisionRecords == nullptr) {
        return nullptr;
    }
    for (GBullCollisionRecord& record : *event.collisionRecords) {
        if (record.category != category) {
            continue;
        }
        for (GBullCollisionRecord::Object& object : record.objects) {
            if (object.enabled != 0 && object.node != nullptr) {
                return object.node;
            }
        }
    }
    return nullptr;
}

Vector3D Transformed(const Matrix4D& m, const Vector3D& p)
{
    // The matrix holds its axes in elements 0-2, 4-6 and 8-10 and the translation in 12-14.
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

}  // namespace

void GBullChargePicadorImp::Start(GBullEvent& event, GFSMBullActions&)
{
    SetCategories(event, false, true, true, false, false);
    steps.assign(1, 51);
    repetitions = 1;
    contactMade = touching = lanceTouched = pushing = picaOver = liftStarted = timeOver = 0;
    pendingExtra = picadorCode = 0;
    contactTimer = pushTimer = 0.0f;
    picaProgress = 0;
    // This keeps the base class from testing for contact; Update calls CheckBodyContact itself, in
    // every frame and also after the first touch.
    bodyCheck = 0;
    if (event.picadorEvent != nullptr) {
        event.picadorEvent->SetPicaStrength(0.0f);
    }
    // Starting from the present position keeps the first movement from being measured from the
    // origin.
    previousHead = PositionOf(event.head);
    picaPoint = {0.0f, 0.0f, 0.0f};
}

void GBullChargePicadorImp::CheckBodyContact(GBullEvent& event)
{
    j4Mesh* horn = event.hornMesh != nullptr && event.hornMesh->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(event.hornMesh)
                                                                                : nullptr;
    touching = 0;
    if (horn == nullptr) {
        return;
    }
    if (event.horns != nullptr) {
        horn->WorldTransformMatrix = event.horns->WorldTransformMatrix;
    }
    j4HierarchyBase* horse = FirstEnabled(event, 20);
    if (horse != nullptr && MeshesIntersect(horn, horse, false)) {
        // touching describes this frame only, while contactMade stays set and starts the contact
        // timer.
        touching = 1;
        contactMade = 1;
        if (stepIndex == 0) {
            picadorCode = BULL_PICADOR_CONTACT;
        }
    }
}

void GBullChargePicadorImp::LanceTest(GBullEvent& event)
{
    pushing = 0;
    j4HierarchyBase* lance = FirstEnabled(event, 40);
    j4Mesh* shape = MeshChild(event.banderillasTargetShape);
    if (lance != nullptr && shape != nullptr && MeshesIntersect(shape, lance, false)) {
        pushing = 1;
    }
    // Only the first touch is measured and counted as a pica; later frames just keep pushing up to
    // date.
    if (pushing != 0 && lanceTouched == 0) {
        const Matrix4D& l = lance->WorldTransformMatrix;
        const Vector3D start{l.m[12], l.m[13], l.m[14]};
        const Vector3D end{l.m[12] + 10.0f * l.m[4], l.m[13] + 10.0f * l.m[5], l.m[14] + 10.0f * l.m[6]};
        Vector3D hit{0.0f, 0.0f, 0.0f};
        // A touch whose tip segment misses the shape keeps the point at the
        // shape's origin and the progress at 0.
        if (SegmentHitsMesh(shape, start, end, &hit, 0.0f)) {
            const Vector3D origin = PositionOf(event.banderillasTargetShape);
            const float dx = hit.x - origin.x, dy = hit.y - origin.y, dz = hit.z - origin.z;
            const float depth = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The progress falls with the distance between the hit and the shape's origin: 0 gives
            // 100, 0.1 gives 66, and 0.3 or more gives 0 after the clamp.
            const int progress = static_cast<int>((0.3f - depth) * (100.0f / 0.3f));
            picaProgress = std::clamp(progress, 0, 100);
            // The point is kept in the shape's own space, so that Send can find its place in the
            // world after the bull has moved.
            picaPoint = Transformed(Matrix4D::Inverse(event.banderillasTargetShape->WorldTransformMatrix), hit);
        }
        pendingExtra = BULL_PICADOR_PICA;
        if (event.stats != nullptr) {
            GBullStats& stats = *event.stats;
            ++stats.picaCount;
            stats.baseFatigue = 0.1f + 0.15f * static_cast<float>(stats.picaCount) +
                                0.12f * static_cast<float>(stats.banderillasCount);
        }
        lanceTouched = 1;
    }
    // A lance that leaves after touching ends the pica for good, as Update stops calling this
    // test. One repetition lets the current clip run out instead of breaking it off.
    if (pushing == 0 && lanceTouched != 0) {
        picaOver = 1;
        if (stepIndex != 0) {
            repetitions = 1;
        }
    }
}

void GBullChargePicadorImp::Send(GBullEvent& event, std::uint32_t code, const Vector3D& movement)
{
    GBullPicadorEvent* picador = event.picadorEvent;
    if (picador == nullptr) {
        return;
    }
    Vector3D push = movement;
    // After the first contact, head movement pushes only while the horns really touch.
    if (touching == 0 && contactMade != 0) {
        push.x = 0.0f;
        push.z = 0.0f;
    }
    picador->SetId(code);
    picador->push = push;
    picador->contactPoint = event.banderillasTargetShape != nullptr
                                ? Transformed(event.banderillasTargetShape->WorldTransformMatrix, picaPoint)
                                : Vector3D{0.0f, 0.0f, 0.0f};
    picador->pushTime = pushTimer;
    picador->picaProgress = picaProgress;
    SendEvent(*picador);
}

bool GBullChargePicadorImp::Update(GBullEvent& event, GFSMBullActions&)
{
    if (stepIndex >= steps.size()) {
        return true;
    }
    const Vector3D head = PositionOf(event.head);
    // This is how far the head has moved over the ground since the previous Update, and it is what
    // the picador receives as the push.
    const Vector3D d{head.x - previousHead.x, 0.0f, head.z - previousHead.z};
    previousHead = head;
    const float steering =
        stepIndex == 0 ? GFSMBullActions::TurnStep(event.bull, event.targetLure, 1.0f, event.headOffset) : 0.0f;
    const bool ended = AdvanceStep(event, steering);
    CheckBodyContact(event);
    if (picaOver == 0) {
        LanceTest(event);
    }
    // Strengths from about 0.2 to 0.6 select row 52, higher ones row 53 and lower ones row 54.
    // Thus 0.5 pushes, 0.7 holds and 0.1 lifts. Start sets the strength to 0, so without any input
    // the lift is chosen.
    const float v = event.picadorEvent != nullptr ? event.picadorEvent->GetPicaStrength() : 0.0f;
    // NaN (no push the picador could mean) lifts.
    const int pushClip = std::fabs(0.4f - v) <= 0.2f ? 52 : (v >= 0.4f ? 53 : 54);
    // A changed strength does not switch clips directly; it limits the current one to a single
    // repetition, and its end then brings in the new row.
    if (!ended && liftStarted == 0 && stepIndex != 0 && currentClip != pushClip) {
        repetitions = 1;
    }
    if (timeOver == 0) {
        // The contact time runs on after the first touch even if the horns come free, whereas the
        // push time counts only frames in which the lance touches. At 4.0 the encounter is over.
        if (contactMade != 0) {
            contactTimer += event.timeStep;
        }
        if (pushing != 0) {
            pushTimer += event.timeStep;
        }
        if (contactTimer >= 4.0f) {
            timeOver = 1;
            repetitions = 1;
        }
    }
    bool over = false;
    if (ended) {
        hornHitHandled = 0;
        ++stepIndex;
        contactTimer += event.timeStep;
        int appended = -1;
        // The way out has up to three stages. If the opening step has just ended, the lift is
        // played first; next comes the backward clip of row 12, and when that ends STEP_BACK is
        // already set, so the charge finishes. From a push or hold the lift is skipped.
        if (timeOver != 0 || picaOver != 0 || liftStarted != 0) {
            if (stepIndex == 1) {
                appended = 54;
            } else if (picadorCode == BULL_PICADOR_STEP_BACK) {
                event.SetCode(BULL_FIXED_MOVE);
                EnableCollisionCategory(event, 20, false);
                EnableCollisionCategory(event, 40, false);
                EnableCollisionCategory(event, 10, true);
                EnableCollisionCategory(event, 80, true);
                over = true;
            } else {
                steps.push_back(kPatras);
                stepIndex = steps.size() - 1;
                repetitions = 1;
                stepStart = 1;
                picadorCode = BULL_PICADOR_STEP_BACK;
            }
        } else {
            appended = pushClip;
        }
        if (appended >= 0) {
            steps.resize(stepIndex);
            steps.push_back(appended);
            // The pushing clips get no count here, because the strength, the lance or the timer
            // ends them by setting repetitions to 1.
            repetitions = 0;
            stepStart = 1;
            picadorCode = appended == 52 ? BULL_PICADOR_PUSH : appended == 53 ? BULL_PICADOR_HOLD : BULL_PICADOR_LIFT;
            if (appended == 54) {
                repetitions = 1;
                liftStarted = 1;
                picaOver = 1;
                // The lance test no longer runs after picaOver, so pushing would otherwise stay
                // set and the push time would keep growing.
                pushing = 0;
            }
        }
    }
    // The pica message goes out once, without movement and ahead of the running code. picadorCode
    // is not cleared, so its message is repeated in each frame until another code replaces it.
    if (pendingExtra != 0) {
        Send(event, pendingExtra, Vector3D{0.0f, 0.0f, 0.0f});
        pendingExtra = 0;
    }
    if (picadorCode != 0) {
        Send(event, picadorCode, d);
    }
    return over;
}

// ---------------------------------------------------------------- registry

void RegisterBullCharges()
{
    // The names must equal the entries of kBullChargeClassNames, since Create returns null for one
    // it does not know. Calling this again merely replaces the creators.
    GBullChargeFactory& factory = GBullChargeFactory::Instance();
    factory.Register("GBullChargePicadorImp", [] { return std::make_unique<GBullChargePicadorImp>(); });
    factory.Register("GBullChargeBanderillasImp", [] { return std::make_unique<GBullChargeBanderillasImp>(); });
    factory.Register("GBullChargeBoardsImp", [] { return std::make_unique<GBullChargeBoardsImp>(); });
    factory.Register("GBullChargeCapoteImp", [] { return std::make_unique<GBullChargeCapoteImp>(); });
    factory.Register("GBullChargeCapoteStrongImp", [] { return std::make_unique<GBullChargeCapoteStrongImp>(); });
    factory.Register("GBullChargeMuletaImp", [] { return std::make_unique<GBullChargeMuletaImp>(); });
    factory.Register("GBullChargeDeathImp", [] { return std::make_unique<GBullChargeDeathImp>(); });
}
