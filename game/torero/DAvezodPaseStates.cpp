// The capote, muleta and banderillas pases: each plays its clip, keeps the
// cloth in step, moves the torero by the clip and reports the pase.
#include <algorithm>
#include <cmath>

#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

namespace {
constexpr float kTwoPi = 6.2831855f;

// Gives null when the tool in hand is not a cloth, so each caller tests the result before using
// it.
GTrapo* Cloth(const DAvezodData& data)
{
    return dynamic_cast<GTrapo*>(data.tool);
}

DAvezod* Torero(const DAvezodData& data)
{
    return dynamic_cast<DAvezod*>(data.source);
}
}  // namespace

// --- capote ---------------------------------------------------------------

bool DAvezodStatePaseCapote::Setup(const DAvezodData& data, std::uint32_t side, std::uint32_t index)
{
    // Both arguments are unsigned, so upper bounds are enough. The test comes before any member is
    // written: a refused pair leaves the previous clip and fractions in place.
    if (side > 1 || index >= DAvezodRecords::kPases) return false;
    const DAvezodClip& record = data.records.capotePase[side][index];
    clip_ = record.name;
    // The record's f2 is where Update ends the pase; its f1 is the point after which OnPaseEnd can
    // no longer cut it short.
    completion_ = record.f2;
    commit_ = record.f1;
    side_ = side;
    index_ = index;
    return true;
}

bool DAvezodStatePaseCapote::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    PlayOnBoth(data, clip_, false);
    if (data.follower != nullptr) data.follower->SetHold(true);
    data.paseInProgress = 1;
    ClearSpeeds(data);
    if (GTrapo* cloth = Cloth(data)) cloth->SetHandOffset(side_ == 0 ? 1.0f : -1.0f);
    // Copied at entry because Update and OnPaseEnd judge the pase later, when the live flag may
    // have changed.
    bullWasAttacking_ = data.bullAttacking;
    data.pasePlaying = 1;
    return true;
}

bool DAvezodStatePaseCapote::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (Passes(data, clip_, completion_)) {
        const float distance = BullDistance(data);
        const std::int32_t id = CapotePaseId(static_cast<std::int32_t>(index_));
        // With the bull attacking at entry, a distance of 4.9 scores and exactly 5.0 does not.
        // Only the scored report carries the distance.
        if (!bullWasAttacking_ || distance >= kScoreDistance) {
            Send(data, TORERO_PASE_UNSCORED, id);
        } else {
            Send(data, TORERO_PASE_SCORED, id, distance);
        }
        ResetRootMotion(data, clip_);
        ToIdle(record);
        // Leaves before the two per-frame calls below, which would otherwise move cloth and torero
        // by a clip that is already over.
        return true;
    }
    ToolFollows(data, clip_);
    RootMotion(data, clip_);
    return true;
}

void DAvezodStatePaseCapote::OnPaseEnd(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    if (Passes(data, clip_, commit_)) return;  // committed: it plays out
    // An early release is reported from here only if the bull was not attacking at entry;
    // otherwise the state goes to idle without a message of its own.
    if (!bullWasAttacking_) Send(data, TORERO_PASE_UNSCORED, CapotePaseId(static_cast<std::int32_t>(index_)));
    ToIdle(record);
}

void DAvezodStatePaseCapote::OnBullContact(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    // Slot 13 of the same side as the running pase, so the disarm matches the side chosen in
    // Setup. BuildDefaults fills it from table rows 135 and 136.
    const DAvezodClip& desarme = data.records.capotePase[side_][kDesarme];
    PlayOnBoth(data, desarme.name, false);
    // The follow-up state must have its clip, and the idle state it is handed, before ChangeTo
    // switches to it.
    data.states->execClip.Setup(desarme.name, 0.9f, data.states->currentIdle, false);
    ChangeTo(record, &data.states->execClip);
}

bool DAvezodStatePaseCapote::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // Undoes what OnEnter set up. Without this the follower would stay held and both pase flags
    // would stay raised after the pase.
    ResetRootMotion(data, clip_);
    data.colliding = 0;
    data.paseInProgress = 0;
    data.pasePlaying = 0;
    if (data.follower != nullptr) data.follower->SetHold(false);
    return true;
}

// --- muleta ---------------------------------------------------------------

bool DAvezodStatePaseMuleta::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // The index comes with the record and not through a Setup call, so its range is checked
    // further down, against the class.
    index_ = record.pase;
    hasClip_ = false;
    counted_ = halfway_ = 0;
    // Abandon reads index_ and counted_, which is why both are set before this early way out.
    if (!data.paseInProgress) {
        Abandon(record);
        return true;
    }
    // Records per hand: Vuelta .. Tiron (front), Pedresina, Doblon (side),
    // Doblon de pecho .. Kikiriki (back).
    static constexpr std::uint32_t kFirst[3] = {0, 6, 8};
    // Slot is first plus index: side class 1 with index 1 gives 6 + 1 = 7, and back class 2 with
    // index 5 gives 8 + 5 = 13, the last slot.
    static constexpr std::uint32_t kCount[3] = {6, 2, 6};
    const std::int32_t cls = data.muletaClass;
    const std::uint32_t hand = IsClothChanged(data) ? 1 : 0;
    // The class is tested before it subscripts kCount. A class or index out of range leaves
    // hasClip_ false, and the next Update then abandons the pase.
    if (cls >= 0 && cls <= 2 && index_ < kCount[cls]) {
        clip_ = data.records.muletaPase[hand][kFirst[cls] + index_];
        hasClip_ = true;
    }
    // Kept because data.muletaClass can change while the clip plays; Update puts it back before it
    // works out the pase id.
    savedClass_ = cls;
    GTrapo* cloth = Cloth(data);
    // Only the first side pase moves the cloth to the opposite offset. OnExit returns it to plus
    // trapoDist whichever pase was played.
    if (cls == kSide && index_ == 0 && cloth != nullptr) cloth->SetHandOffset(-data.trapoDist);
    if (hasClip_) PlayOnBoth(data, clip_.name, true);
    data.pasePlaying = 1;
    if (data.follower != nullptr) data.follower->SetHold(true);
    return true;
}

void DAvezodStatePaseMuleta::Abandon(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    // Only an uncounted pase is reported here and loses the adorno credit. A counted one goes to
    // idle with the credit untouched.
    if (!counted_) {
        Send(data, TORERO_PASE_UNSCORED, MuletaPaseId(data, static_cast<std::int32_t>(index_)));
        data.adornoCredit = 0;
    }
    ToIdle(record);
}

bool DAvezodStatePaseMuleta::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (!hasClip_) {
        Abandon(record);
        return true;
    }
    const std::string& clip = clip_.name;
    if (Passes(data, clip, clip_.f2)) {
        data.muletaClass = savedClass_;
        const std::int32_t id = MuletaPaseId(data, static_cast<std::int32_t>(index_));
        const float distance = BullDistance(data);
        // The credit left by the previous pase is used first, then rewritten for the next one: a
        // counted ordinary pase leaves 1, a counted adorno leaves 0.
        if (counted_) {
            if (TakeAdornoCredit(data, id)) Send(data, TORERO_PASE_SCORED, id, distance);
            data.adornoCredit = IsAdornoPase(id) ? 0 : 1;
        } else {
            // Without a counted attack an adorno can still score, but only on credit from an
            // earlier pase, and that credit is then spent.
            if (IsAdornoPase(id) && data.adornoCredit) {
                Send(data, TORERO_PASE_SCORED, id, distance);
            } else {
                Send(data, TORERO_PASE_UNSCORED, id);
            }
            data.adornoCredit = 0;
        }
        ResetRootMotion(data, clip);
        if (!counted_) {
            // The closing report: the school ends an adorno attempt on it.
            Send(data, TORERO_PASE_UNSCORED, id);
            data.adornoCredit = 0;
        }
        ToIdle(record);
        return true;
    }
    // halfway_ steps 0, 1, 2 so that each of the two actions happens once per pase. Here the bull
    // is retargeted at the clip's f1.
    if (!halfway_ && IsPast(data, clip, clip_.f1)) {
        halfway_ = 1;
        RetargetBull(data, 1);
    }
    // With f1 0.5 and f2 0.8, as in Tiron_Left, the bull is retargeted past 0.5, its attack is
    // sampled past 0.6 and the pase ends at 0.8. Until the sample, counted_ stays 0.
    if (halfway_ == 1 && IsPast(data, clip, clip_.f1 + 0.1f)) {
        halfway_ = 2;  // the bull's attack is sampled once
        counted_ = data.bullAttacking;
    }
    ToolFollows(data, clip);
    RootMotion(data, clip);
    return true;
}

void DAvezodStatePaseMuleta::OnPaseEnd(DAvezodStateRecord& record)
{
    if (record.data == nullptr || !hasClip_) return;
    // A release before f1 comes ahead of the attack sample, so Abandon finds the pase uncounted
    // and reports it unscored. After f1 the clip plays out.
    if (!Passes(*record.data, clip_.name, clip_.f1)) Abandon(record);
}

bool DAvezodStatePaseMuleta::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (hasClip_) ResetRootMotion(data, clip_.name);
    if (GTrapo* cloth = Cloth(data)) cloth->SetHandOffset(data.trapoDist);
    // Cleared so that the attack sampled for this pase cannot count again for the next one unless
    // it is raised anew.
    data.bullAttacking = 0;
    data.colliding = 0;
    data.paseInProgress = 0;
    data.pasePlaying = 0;
    if (data.follower != nullptr) data.follower->SetHold(false);
    return true;
}

// --- banderillas ----------------------------------------------------------

std::int32_t DAvezodStatePaseBanderillas::HeightClass(std::int32_t hold, std::int32_t gauge)
{
    const std::int32_t h = std::min(hold, gauge);
    // Integer division: a gauge of 100 gives 33, so holds up to 33 are class 0, 34 to 66 class 1,
    // and 67 upward class 2. A hold beyond the gauge is capped first, and a gauge of 0 always
    // gives class 0.
    const std::int32_t third = gauge / 3;
    if (h <= third) return 0;
    return h <= 2 * third ? 1 : 2;
}

void DAvezodStatePaseBanderillas::Setup(DAvezodData& data, DAvezodGenericState* from, std::int32_t hold)
{
    from_ = from;
    // Must be set before the record lookup below, which uses it; Update reads it again for the
    // pase id.
    data.banderillasHeight = HeightClass(hold, data.runGaugeLength);
    // Records 0 to 2 are for a bull in front, 3 to 5 for the other case. Height 1 with the bull
    // not in front picks 3 + 1 = 4.
    const DAvezodClip& place =
        data.records.banderillasPlace[(data.bullInFront ? 0 : 3) + static_cast<std::size_t>(data.banderillasHeight)];
    clip_ = place.name;
    placeFraction_ = place.f1;
}

bool DAvezodStatePaseBanderillas::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    ClearMask();
    sweep_ = 0;
    PlayOnTorero(data, clip_, false);
    bullWasAttacking_ = data.bullAttacking;
    // Without an attack there is no slow motion and no message. OnExit tests the same flag, so
    // each start message sent below gets its matching end message.
    if (!bullWasAttacking_) return true;
    if (!data.useAltBody) {
        data.timeScale = kSlowMotion;
        if (data.bull != nullptr) data.bull->SetTimeScale(kSlowMotion);
    }
    data.pasePlaying = 1;
    Send(data, TORERO_BANDERILLAS_RUN, 0, 0.0f, 1);
    Send(data, TORERO_BANDERILLAS_RESULT, 0, 0.0f, 1);
    return true;
}

void DAvezodStatePaseBanderillas::KeepRunning(DAvezodData& data)
{
    if (data.root == nullptr || data.runRecords == nullptr) return;
    const DAvezodRecords::Four& run = *data.runRecords;
    // The sign of each speed picks the record whose f2 limits it: negative forward speed uses the
    // backward record, negative lateral speed the right one. Zero falls to forward and left.
    const float forwardTop = run[data.forwardSpeed < 0.0f ? DAvezodRecords::kBackward : DAvezodRecords::kForward].f2;
    const float sideTop = run[data.lateralSpeed < 0.0f ? DAvezodRecords::kRight : DAvezodRecords::kLeft].f2;
    MoveNodeAlongAxisClamped(data.root, &data.collisionSet, data.forwardSpeed, 0.0f, forwardTop, 4, true,
                             data.frameStep, &data.slideSet);
    MoveNodeAlongAxisClamped(data.root, &data.collisionSet, data.lateralSpeed, 0.0f, sideTop, 1, true,
                             data.frameStep, &data.slideSet);
}

void DAvezodStatePaseBanderillas::TurnTowardBull(DAvezodData& data)
{
    // Aims at the shoulders when that node exists and falls back to the bull's own node.
    j4Transform* target = data.bullShoulders != nullptr ? data.bullShoulders : data.bullNode;
    if (data.root == nullptr || target == nullptr) return;
    const Vector3D forward = GetNodeAxisZ(data.root);
    const Vector3D toBull = GetNodePosition(target) - GetNodePosition(data.root);
    float angle = AngleBetweenVectors(forward, toBull);
    // The vertical part of the cross product tells on which side the bull lies, and so gives the
    // angle its sign.
    if (Vector3D::Cross(forward, toBull).y < 0.0f) angle = -angle;
    Vector3D goal = data.root->Rotate;
    goal.y += angle;
    data.root->SetRotate(StepTowardPoint(data.root->Rotate, goal, kTurnSpeed, data.frameStep));
}

void DAvezodStatePaseBanderillas::EndSweep(DAvezodData& data)
{
    // OnExit calls this unconditionally. Outside a sweep it must do nothing, or it would write an
    // old saved direction into the follower.
    if (!sweep_) return;
    sweep_ = 0;
    if (data.follower != nullptr) {
        data.follower->SetAlongLine(savedAlongLine_ != 0);
        data.follower->SetDirection(savedDirection_);
    }
    if (DAvezod* torero = Torero(data)) torero->Unfreeze();
    if (data.bull != nullptr) data.bull->Unfreeze();
}

bool DAvezodStatePaseBanderillas::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // While sweeping, the frame ends inside this block, so the torero neither runs on nor reaches
    // the placing test.
    if (sweep_) {
        if (DAvezod* torero = Torero(data)) torero->Freeze();
        if (data.bull != nullptr) data.bull->Freeze();
        if (data.follower != nullptr) {
            Vector3D direction = data.follower->GetDirection();
            direction.y += kSweepStep;
            data.follower->SetDirection(direction);
            // One full turn past the saved direction. At 0.1 a frame that takes 63 frames, since
            // 6.2 falls short of it and 6.3 passes. EndSweep then restores the saved direction
            // exactly.
            if (direction.y > savedDirection_.y + kTwoPi) EndSweep(data);
        } else {
            // With no follower there is no camera to turn, so the freeze is lifted in the same
            // frame.
            EndSweep(data);
        }
        return true;
    }
    if (Passes(data, clip_, placeFraction_)) {
        if (!data.banderillasPlaced) Send(data, TORERO_PASE_UNSCORED, BanderillasPaseId(data.banderillasHeight));
        KeepRunning(data);
        // The speeds are carried across the state change by hand, so he keeps running whatever
        // leaving and entering do to them.
        const float lateral = data.lateralSpeed, forward = data.forwardSpeed, turn = data.turnSpeed;
        ChangeTo(record, from_ != nullptr ? from_ : data.states->currentIdle);
        data.lateralSpeed = lateral;
        data.forwardSpeed = forward;
        data.turnSpeed = turn;
        return true;
    }
    KeepRunning(data);
    TurnTowardBull(data);
    return true;
}

void DAvezodStatePaseBanderillas::OnBullEvent(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    sweep_ = 1;
    if (data.follower != nullptr) {
        // The old setting is read before it is switched off; EndSweep needs it to put the follower
        // back.
        savedAlongLine_ = data.follower->IsAlongLine() ? 1 : 0;
        data.follower->SetAlongLine(false);
        savedDirection_ = data.follower->GetDirection();
    }
}

void DAvezodStatePaseBanderillas::OnMove(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    if (record.action != "T_ROTATE_RIGHT" && record.action != "T_ROTATE_LEFT") return;
    DAvezodData& data = *record.data;
    // Turning is zeroed before the base class handles the action, so the new turn does not build
    // on the old one.
    data.turnSpeed = 0.0f;
    data.turnValues[0] = data.turnValues[1] = data.turnValues[2] = 0.0f;
    DAvezodStateMove::OnMove(record);
    ClearMask();
}

bool DAvezodStatePaseBanderillas::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // Left mid-sweep (a catch): nothing stays frozen.
    EndSweep(data);
    // Reset even if this state never slowed the scene, so no exit leaves torero or bull on the
    // slow scale.
    data.timeScale = 1.0f;
    if (data.bull != nullptr) data.bull->SetTimeScale(1.0f);
    if (bullWasAttacking_) {
        data.pasePlaying = 0;
        Send(data, TORERO_BANDERILLAS_RUN, 0, 0.0f, 0);
        Send(data, TORERO_BANDERILLAS_RESULT, 0, 0.0f, 0);
    }
    bullWasAttacking_ = 0;
    return true;
}
