// The estocada: squaring up, aiming, the approach and the sword.
#include <cmath>

#include "framework/GInputLogic.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

namespace {
const std::string kPosicionarse = "Matar_Posicionarse";
const std::string kPosicionarseNeutro = "Matar_Posicionarse_Neutro";
const std::string kPrincipio = "Matar_Principio";
const std::string kPrincipioNeutro = "Matar_Principio_Neutro";
const std::string kMatar = "Matar_Matar";
constexpr float kSideways = 1.5707964f;

// Does nothing when the tool in hand is not a muleta.
void SetKillPlacement(DAvezodData& data, bool on)
{
    if (auto* muleta = dynamic_cast<GMuleta*>(data.tool)) muleta->SetKillPlacement(on);
}

// Slow motion for torero and bull (1.0 back to normal).
void SetTimeScales(DAvezodData& data, float scale)
{
    data.timeScale = scale;
    if (data.bull != nullptr) data.bull->SetTimeScale(scale);
}
}  // namespace

// Starts a sequence that runs kSquaring, kSquared, kStarting, kReady, kKilling. Update moves on
// from the phases that play a clip, while kSquared and kReady wait for OnPase. The state object is
// reused, so the phase, timer and offsets are set afresh at each entry.
bool DAvezodStateMuerte::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    phase_ = kSquaring;
    timer_ = 0.0f;
    reached_ = 0;
    PlayOnBoth(data, kPosicionarse, true);
    aimOffset_ = 0.0f;
    // Has to be read before Update gives the follower the squared offset, since OnExit restores
    // this value.
    if (data.follower != nullptr) savedOffset_ = data.follower->GetOffset();
    Send(data, TORERO_KILL_RESULT, 0, 0.0f, 1);
    return true;
}

bool DAvezodStateMuerte::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    switch (phase_) {
    case kSquaring:
        // Until 0.9 of the clip has played, it carries the tool and moves the torero. The frame
        // that passes the mark applies no more motion and switches to the neutral clip.
        if (!Passes(data, kPosicionarse, 0.9f)) {
            ToolFollows(data, kPosicionarse);
            RootMotion(data, kPosicionarse);
            break;
        }
        ResetRootMotion(data, kPosicionarse);
        PlayOnBoth(data, kPosicionarseNeutro, true);
        timer_ = 0.0f;
        phase_ = kSquared;
        if (data.follower != nullptr) {
            data.follower->SetOffset(Vector3D{0.0f, 1.5f, -3.0f});
            if (data.swordAim != nullptr) data.follower->Aim = data.swordAim;
        }
        break;
    case kSquared:
        ToolFollows(data, kPosicionarseNeutro);
        timer_ += data.frameStep;
        // The timer sums seconds from the moment he is squared. Without a pase before kGiveUp he
        // drops the attempt and goes idle.
        if (timer_ >= kGiveUp) ToIdle(record);
        break;
    case kStarting:
        if (!Passes(data, kPrincipio, 0.7f)) {
            ToolFollows(data, kPrincipio);
            RootMotion(data, kPrincipio);
            break;
        }
        ResetRootMotion(data, kPrincipio);
        PlayOnBoth(data, kPrincipioNeutro, true);
        timer_ = 0.0f;
        phase_ = kReady;
        // The approach is worked out once, from where the starting clip left him, and kReady then
        // steps along it frame by frame.
        ComputeKillApproach(data, approach_);
        reached_ = 0;
        break;
    case kReady:
        ToolFollows(data, kPrincipioNeutro);
        if (!reached_) {
            // The waiting time does not run during the approach; it starts counting on the frame
            // after the kill point is reached.
            reached_ = StepToKillPoint(data, approach_) ? 1 : 0;
        } else {
            timer_ += data.frameStep;
            if (timer_ >= kReadyWait) ToIdle(record);
        }
        break;
    case kKilling:
        if (!Passes(data, kMatar, 0.8f)) {
            ToolFollows(data, kMatar);
            RootMotion(data, kMatar);
            break;
        }
        ResetRootMotion(data, kMatar);
        ToIdle(record);
        break;
    default:
        break;
    }
    return true;
}

// The same event means two things: in kSquared it begins the starting clip, in kReady it begins
// the kill. In the other phases it is ignored, so a repeated press cannot restart a clip.
void DAvezodStateMuerte::OnPase(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    if (phase_ == kSquared) {
        PlayOnBoth(data, kPrincipio, true);
        phase_ = kStarting;
    } else if (phase_ == kReady) {
        PlayOnBoth(data, kMatar, true);
        // With the alternative body the bull is not retargeted and the time scales stay as they
        // are.
        if (!data.useAltBody) {
            RetargetBull(data, 4);
            SetTimeScales(data, 5.0f);
        }
        if (data.follower != nullptr) {
            data.follower->SetAlongLine(false);
            data.follower->SetDirection(Vector3D{0.0f, kSideways, 0.0f});
        }
        SetKillPlacement(data, true);
        // The offset kept at entry stays the one to restore: the squared
        // offset is the kill camera's, not the torero's own.
        phase_ = kKilling;
    }
}

void DAvezodStateMuerte::OnMove(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    const bool right = record.action == "T_ROTATE_RIGHT";
    // The limit is tested before the turn, so a turn begun just short of kAimLimit is taken in
    // full. After that the same direction is refused while the opposite one still works.
    if (phase_ == kSquared && (right || record.action == "T_ROTATE_LEFT") && data.root != nullptr &&
        (right ? aimOffset_ > -kAimLimit : aimOffset_ < kAimLimit)) {
        const float before = data.root->Rotate.y;
        const auto* input = dynamic_cast<const GInputLogicEvent*>(record.event);
        if (input != nullptr && !input->GetData().Cursors().empty()) {
            for (const auto& [name, cursor] : input->GetData().Cursors()) {
                // A scale of 0 counts as 1 to avoid a division by zero. An x of -30 with scale 60
                // gives 0.5; the sign is dropped because the action already names the direction.
                const float scale = cursor->scale == 0.0f ? 1.0f : cursor->scale;
                TurnBy(data, std::fabs(cursor->x / scale), right);
            }
        } else if (data.turnRecords != nullptr) {
            DAvezodClip& turn = (*data.turnRecords)[right ? 0 : 1];
            const float step = turn.f1;
            // The step is borrowed from the shared turn record for one call and must be put back,
            // or later ordinary turns would keep the aiming step.
            turn.f1 = kAimStep;
            right ? TurnRight(data) : TurnLeft(data);
            turn.f1 = step;
        }
        // Adds the rotation that really took place, so cursor turns and fixed steps count alike
        // towards the limit.
        aimOffset_ += data.root->Rotate.y - before;
    } else if ((phase_ == kSquared || phase_ == kReady) && record.action == "T_WALK_BACKWARD") {
        ToIdle(record);
    }
    data.turnSpeed = 0.0f;
    data.turnValues[0] = data.turnValues[1] = data.turnValues[2] = 0.0f;
}

// Undoes the effects of all phases, however far the sequence got: leaving from kSquared still
// resets the time scales and the muleta placement. Of the follower's settings the offset alone
// returns to a saved value; the others get fixed ones.
bool DAvezodStateMuerte::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    SetTimeScales(data, 1.0f);
    if (data.follower != nullptr) {
        data.follower->SetOffset(savedOffset_);
        data.follower->Aim = data.root;
        data.follower->SetDirection(Vector3D{0.0f, 0.0f, 0.0f});
        data.follower->SetAlongLine(true);
    }
    SetKillPlacement(data, false);
    ResetRootMotion(data, kPosicionarse);
    ResetRootMotion(data, kPrincipio);
    ResetRootMotion(data, kMatar);
    Send(data, TORERO_KILL_RESULT, 0, 0.0f, 0);
    return true;
}
