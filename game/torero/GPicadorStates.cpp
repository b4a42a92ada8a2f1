/*
 * Runs the picador's behaviour as a set of states that work on one shared data block, with input
 * and bull events arriving through handlers and Update doing the work of a frame. Standing gives
 * way to moving or citing, and a completed cite leads to aiming; the other states here fall back
 * to standing when they end. Aiming opens the pending result, which goes out as missed on the
 * bull's contact or as done when picking exits. The states hand over through the block: last horse
 * clip, bull zone, last bull code and aim totals.
 */
#include "game/torero/GPicadorStates.h"

#include <algorithm>
#include <cmath>

#include "engine/core/j4Transform.h"
#include "framework/GInputCursor.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "framework/GSubject.h"
#include "game/corrida/GBullPicadorEvent.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "engine/core/j4HierarchyBase.h"
#include "game/torero/GPicadorAI.h"
#include "game/torero/GPicadorData.h"
#include "platform/rand15.h"

namespace {
// The controller is dereferenced unchecked, so it must be bound before a state asks for another
// one.
GPicadorAI& AI(GPicadorData* data) { return *data->controller; }

void SendPicadorEvent(GPicadorData& data, std::uint32_t id, std::int32_t value) {
    // Without a subject to send through, the event is dropped silently.
    if (data.events == nullptr) return;
    GPicadorBullFightEvent event(data.events, id);
    event.value = value;
    SendEvent(event);
}

void SetNodeShown(j4Transform* node, bool shown) {
    if (node != nullptr) node->Visible = shown ? 1 : 0;
}
}  // namespace

// NoMove -------------------------------------------------------------------

bool GPicadorStateNoMove::Update() {
    // Compares with the clip last started, so the idle clip isn't started afresh on each frame.
    if (data_->horseClip != data_->idleClip) PlayPicadorClip(*data_, data_->idleClip, true, true);
    return true;
}

void GPicadorStateNoMove::OnMove(GPicadorRecord& record) {
    ChangeState(*data_, &AI(data_).move);
    // The input that caused the switch is passed on. Otherwise Move would find no flags set and a
    // speed of zero at its next Update, and fall straight back to NoMove.
    AI(data_).move.OnMove(record);
}

void GPicadorStateNoMove::OnCiteStart(GPicadorRecord&) {
    data_->citeLock = 1;
    ChangeState(*data_, &AI(data_).cite);
}

void GPicadorStateNoMove::OnEnterRing() {
    // Entering Entrada again would reset its timer and its path.
    if (AI(data_).GetCurrentState() != &AI(data_).entrada) ChangeState(*data_, &AI(data_).entrada);
}

// Move ---------------------------------------------------------------------

void GPicadorStateMove::OnMove(GPicadorRecord& record) {
    const std::string& action = record.action;
    const bool locked = data_->movementLocked != 0;
    // Cursor values turn once each; an action without any turns once.
    const std::size_t turns = record.input != nullptr ? std::max<std::size_t>(1, record.input->GetData().Cursors().size()) : 1;
    if (action == "T_WALK_FORWARD") {
        // The flags gather a frame's inputs until Update clears them. Of two opposite directions,
        // the one that arrives first wins and the other is ignored.
        if ((flags_ & kBackward) == 0) {
            // A locked horse gets no change of speed here, but the flag still goes up, so Update
            // shows the walking clip.
            if (!locked) WalkForward(*data_);
            flags_ |= kForward;
        }
    } else if (action == "T_WALK_BACKWARD") {
        if ((flags_ & kForward) == 0) {
            if (!locked) WalkBackward(*data_);
            flags_ |= kBackward;
        }
    } else if (action == "T_ROTATE_RIGHT") {
        // Turning is refused once a backward step has been taken in this frame. Together with a
        // forward step it is accepted, and the forward clip is the one shown.
        if ((flags_ & (kTurnLeft | kBackward)) == 0) {
            for (std::size_t i = 0; i < turns; ++i) TurnRight(*data_);
            flags_ |= kTurnRight;
        }
    } else if (action == "T_ROTATE_LEFT") {
        if ((flags_ & (kTurnRight | kBackward)) == 0) {
            for (std::size_t i = 0; i < turns; ++i) TurnLeft(*data_);
            flags_ |= kTurnLeft;
        }
    }
}

bool GPicadorStateMove::Update() {
    const std::string* clip = &data_->idleClip;
    if (flags_ == 0) clip = &data_->idleClip;
    else if (flags_ & kForward) clip = &data_->walks[GPicadorData::kWalkForward].name;
    else if (flags_ & kBackward) clip = &data_->walks[GPicadorData::kWalkBackward].name;
    else if (flags_ & kTurnRight) clip = &data_->turns[GPicadorData::kTurnRight].name;
    else if (flags_ & kTurnLeft) clip = &data_->turns[GPicadorData::kTurnLeft].name;
    if (data_->horseClip != *clip) PlayPicadorClip(*data_, *clip, true, true);

    // Taken before the flags are cleared, because the braking below depends on it.
    const bool walking = (flags_ & (kForward | kBackward)) != 0;
    flags_ = 0;
    // While movement is locked the horse neither brakes nor leaves this state.
    if (data_->movementLocked == 0) {
        if (!walking) {
            // With no walking input the horse brakes by one opposite step a frame. A step that
            // crosses zero is cut off there: if the speed goes from 0.001 to -0.001 it becomes 0.
            // Without that cut the horse could swing around zero and never meet the exact test
            // below.
            if (data_->forwardSpeed > 0.0f) {
                WalkBackward(*data_);
                if (data_->forwardSpeed < 0.0f) data_->forwardSpeed = 0.0f;
            } else if (data_->forwardSpeed < 0.0f) {
                WalkForward(*data_);
                if (data_->forwardSpeed >= 0.0f) data_->forwardSpeed = 0.0f;
            }
        }
        if (data_->forwardSpeed == 0.0f) ChangeState(*data_, &AI(data_).noMove);
    }
    return true;
}

void GPicadorStateMove::OnEnterRing() { ChangeState(*data_, &AI(data_).entrada); }

// Cite ---------------------------------------------------------------------

bool GPicadorStateCite::OnEnter() {
    // The record chosen on entry stays in force for the whole cite, even if the bull changes side,
    // since Advance works from the copied clip name and fraction.
    const auto& record = data_->cites[IsBullInFrontCite(*data_) ? GPicadorData::kCiteFront : GPicadorData::kCiteSide];
    clip_ = record.name;
    fraction_ = record.c;
    PlayPicadorClip(*data_, clip_, false, true);
    // Done before aiming starts, because Aim's OnEnter copies nearBarrier into the result.
    CheckNearBarrier(*data_);
    return true;
}

bool GPicadorStateCite::Advance() {
    // Without the horse's clips the cite is complete at once.
    if (data_->horseClips == nullptr) return true;
    // Steps the clip by one frame. Both callers take true to mean that the clip has reached
    // fraction_.
    return data_->horseClips->AdvanceClip(clip_.c_str(), data_->frameStep, fraction_);
}

bool GPicadorStateCite::Update() {
    if (Advance()) {
        if (data_->sounds != nullptr) {
            plat::Rand15Generator& random = data_->random != nullptr ? *data_->random : plat::ProgramRand15();
            // The remainder picks one of twelve sounds, 0x80000 to 0x8000B; a draw of 25 gives
            // 0x80001.
            data_->sounds->PlayOneShot(0x80000 + random.Next() % 12, 1, 0);
        }
        ChangeState(*data_, &AI(data_).aim);
    }
    return true;
}

void GPicadorStateCite::OnCiteEnd(GPicadorRecord&) {
    // Ending the cite doesn't cancel it: a clip short of its fraction plays on, and Update makes
    // the switch later. When the switch happens here, the sound isn't played.
    if (Advance()) ChangeState(*data_, &AI(data_).aim);
}

// Aim ----------------------------------------------------------------------

void GPicadorStateAim::SetSteps(float minPitch, float minYaw, float pitchLimit, float yawLimit) {
    // OnMove uses the minimum steps as the least change per input, and the limits as the most that
    // input can add up to between two aim steps.
    minPitchStep_ = minPitch;
    minYawStep_ = minYaw;
    pitchInputLimit_ = pitchLimit;
    yawInputLimit_ = yawLimit;
}

bool GPicadorStateAim::OnEnter() {
    // Makes the first Update call StartAiming instead of an ordinary aim step.
    started_ = 0;
    // The 25 s run from here: a bull that never comes (it walked off, or
    // did not take the call) must not keep him aiming for ever.
    data_->reactionTimeoutActive = 1;
    data_->reactionTimeout = 25.0f;
    chargeRunning_ = 0;
    data_->aimPitchTotal = data_->aimYawTotal = 0.0f;
    enterRing_ = 0;
    SetLanceTipMode(*data_, 0);
    PlayPicadorClip(*data_, "Aim_Ini", true, true);
    SetNodeShown(data_->lanceTargetNode, true);
    // The rotations must be saved before the AimStep below moves the nodes. This state keeps its
    // own copy in the order pitch, yaw, lance, which RestoreSaved and StartAiming rely on.
    SaveAimRotations(*data_);
    for (int i = 0; i < 3; ++i) saved_[i] = data_->savedAimRotations[i];
    // The result has to exist before the barrier flag can be written into it.
    PrepareResult(*data_);
    SetResultNearBarrier(*data_, data_->nearBarrier);
    // AimStep reads the zone to decide whether the horse may turn, so it is refreshed first.
    data_->bullZone = GetBullZone(*data_);
    // Raises the aim a little at the start: 0.1 goes to the pitch node and 0.1 to the lance,
    // provided their sum stays within the limits.
    pitchInput_ = 0.2f;
    AimStep();
    return true;
}

void GPicadorStateAim::RestoreSaved() {
    // Same order as saved_. The switches to NoMove in this state call this first; OnExit does not,
    // so a change to another state leaves the nodes as they were aimed.
    j4Transform* nodes[3] = {data_->aimPitchNode, data_->aimYawNode, data_->lanceNode};
    for (int i = 0; i < 3; ++i)
        if (nodes[i] != nullptr) nodes[i]->SetRotate(saved_[i]);
}

bool GPicadorStateAim::Update() {
    // Each switch to NoMove ends the frame: a left Aim must not send the bull
    // at the horse.
    if (enterRing_ != 0) {
        // A request to enter the ring lets him go on aiming until the timer has run out. The test
        // comes before the subtraction, so he leaves on the frame after it reaches zero.
        if (enterRingTimer_ <= 0.0f) {
            RestoreSaved();
            ChangeState(*data_, &AI(data_).noMove);
            return true;
        }
        enterRingTimer_ -= data_->frameStep;
    }
    if (data_->reactionTimeoutActive != 0) {
        // Ends when less than one frame is left: with 0.03 s remaining and a step of 0.04 s he
        // stops now.
        if (data_->reactionTimeout < data_->frameStep) {
            RestoreSaved();
            ChangeState(*data_, &AI(data_).noMove);
            return true;
        }
        data_->reactionTimeout -= data_->frameStep;
    }
    // Once the bull has sent an event, aiming stops and the clips are left to ReactToBull.
    if (chargeRunning_ == 0) {
        if (started_ == 0) {
            StartAiming();
            return true;
        }
        AimStep();
        PlaceLanceTarget(*data_);
        if (data_->horseClip != aimClip_) {
            if (playBoth_ != 0) {
                PlayPicadorClip(*data_, aimClip_, true, true);
            } else {
                // While the horse turns to follow the aim, the rider keeps his own clip, so
                // PlayPicadorClip is bypassed. The name must then be stored by hand, or the clip
                // would be started again next frame.
                data_->horseClip = aimClip_;
                if (data_->horseClips != nullptr) data_->horseClips->PlayClip(aimClip_.c_str(), nullptr, true, true);
            }
        }
        // Valid for one frame; AimStep clears it again if the horse is still turning.
        playBoth_ = 1;
    }
    return true;
}

void GPicadorStateAim::StartAiming() {
    started_ = 1;
    // A bull that is already close gets no new target. The flag is used up here, so the next aim
    // needs a new cite-zone test to set it.
    if (data_->bullClose == 0) {
        if (data_->bull != nullptr) data_->bull->SelectTarget(2);
    } else {
        data_->bullClose = 0;
    }
    aimClip_ = "Aim_Medium";
    PlayPicadorClip(*data_, aimClip_, true, true);
    data_->aimYawTotal = 0.0f;
    riderClip_ = aimClip_;
    if (data_->riderClips != nullptr)
        data_->riderClips->PlayClip(MakeRiderClipName(riderClip_).c_str(), nullptr, true, true);
    if (data_->bullZone == 0) {
        // With the bull in front, the yaw sum is brought to 1.0, just inside the upper limit of
        // 1.05. Saved angles of 0.2 and 0.1 give an input of 0.7, so each node turns by 0.35 and
        // the sum becomes 1.0.
        yawInput_ = 1.0f - (saved_[1].y + saved_[2].y);
        AimStep();
    }
}

void GPicadorStateAim::AimStep() {
    j4Transform* pitchNode = data_->aimPitchNode;
    j4Transform* yawNode = data_->aimYawNode;
    j4Transform* lance = data_->lanceNode;
    aimClip_ = "Aim_Medium";
    if (pitchNode == nullptr || yawNode == nullptr || lance == nullptr) {
        // With a node missing the input is thrown away, so it can't pile up.
        pitchInput_ = yawInput_ = 0.0f;
        return;
    }
    // The aim node and the lance each take half, so their sum moves by the whole input. The limits
    // and the totals count that sum.
    const float h = pitchInput_ / 2.0f, v = yawInput_ / 2.0f;
    Vector3D pitch = pitchNode->Rotate, yaw = yawNode->Rotate, lr = lance->Rotate;
    const float newPitchX = pitch.x + h, newLanceX = lr.x + h;
    const float newYawY = yaw.y + v, newLanceY = lr.y + v;
    const float sp = newLanceX + newPitchX;
    const float sy = newLanceY + newYawY;
    const auto& pl = data_->limits[GPicadorData::kPitchLimits];
    const auto& yl = data_->limits[GPicadorData::kYawLimits];
    // A step that would reach or pass a limit is refused whole, not shortened. With node and lance
    // at 0.1 and 0.2, an input of 0.2 would give 0.5, over 0.4, so the pitch stays put. Yaw is
    // judged separately.
    if (pl.a < sp && sp < pl.b) {
        pitch.x = newPitchX;
        lr.x = newLanceX;
        data_->aimPitchTotal += pitchInput_;
    }
    if (yl.a < sy && sy < yl.b) {
        yaw.y = newYawY;
        lr.y = newLanceY;
        data_->aimYawTotal += yawInput_;
    } else if (sy <= yl.a && data_->bullZone != 0) {
        // Past the yaw limit the horse turns instead of the lance. It doesn't turn right with the
        // bull in zone 0, nor left with the bull in zone 2.
        aimClip_ = data_->turns[GPicadorData::kTurnRight].name;
        TurnRight(*data_);
        playBoth_ = 0;
    } else if (sy >= yl.b && data_->bullZone != 2) {
        aimClip_ = data_->turns[GPicadorData::kTurnLeft].name;
        TurnLeft(*data_);
        playBoth_ = 0;
    }
    lance->SetRotate(lr);
    pitchNode->SetRotate(pitch);
    yawNode->SetRotate(yaw);
    // The input is spent; holding the aim against a limit needs fresh input for each step.
    pitchInput_ = yawInput_ = 0.0f;
}

void GPicadorStateAim::OnMove(GPicadorRecord& record) {
    data_->bullZone = GetBullZone(*data_);
    const std::string& action = record.action;
    const bool walk = action == "T_WALK_FORWARD" || action == "T_WALK_BACKWARD";
    // The last cursor value above the minimum step sets the step.
    const float minStep = walk ? minPitchStep_ : minYawStep_;
    // Without a usable cursor value the minimum step applies, so a plain key press still moves the
    // aim.
    float step = minStep;
    if (record.input != nullptr) {
        for (const auto& entry : record.input->GetData().Cursors()) {
            const float scale = entry.second->scale;
            const float value = walk ? entry.second->y : entry.second->x;
            // Skips a division by zero. The sign of the value is dropped, as the action name gives
            // the direction: -6 at a scale of 20 counts as 0.3.
            if (scale == 0.0f) continue;
            const float v = std::fabs(value) / scale;
            if (std::isfinite(v) && v > minStep) step = v;
        }
    }
    // Inputs add up until the next AimStep, held within the limit, so several events in a frame
    // can't make the aim jump further than that.
    if (action == "T_WALK_FORWARD") pitchInput_ = std::min(pitchInput_ + step, pitchInputLimit_);
    else if (action == "T_WALK_BACKWARD") pitchInput_ = std::max(pitchInput_ - step, -pitchInputLimit_);
    else if (action == "T_ROTATE_RIGHT") yawInput_ = std::max(yawInput_ - step, -yawInputLimit_);
    else if (action == "T_ROTATE_LEFT") yawInput_ = std::min(yawInput_ + step, yawInputLimit_);
}

void GPicadorStateAim::OnCiteStart(GPicadorRecord&) {
    // A new cite calls off the aim, but not once the bull's events have begun.
    if (chargeRunning_ != 0) return;
    data_->citeLock = 1;
    RestoreSaved();
    ChangeState(*data_, &AI(data_).noMove);
}

void GPicadorStateAim::OnBullEvent(GPicadorRecord& record) {
    if (record.bull == nullptr) return;
    const std::uint32_t code = record.bull->GetId();
    // The end of the charge clears the flag before it reaches us; setting it
    // again would refuse every later pica.
    if (code != BULL_PICADOR_STEP_BACK) data_->horseReached = 1;
    // From here Update no longer aims, and the 25 seconds can't end the state during the charge.
    chargeRunning_ = 1;
    data_->reactionTimeoutActive = 0;
    data_->bullZone = GetBullZone(*data_);
    // Must be worked out before lastBullCode is overwritten, or it would be false for each
    // contact. The new code must in turn be stored before ReactToBull, which answers to it.
    const bool firstContact = code == BULL_PICADOR_CONTACT && data_->lastBullCode != BULL_PICADOR_CONTACT;
    data_->lastBullCode = code;
    if (code == BULL_PICADOR_STEP_BACK) RestoreSaved();
    std::string clip;
    // Records whether a result was open before the reaction; on contact such a result is then
    // reported as missed.
    const bool pending = data_->pendingResult != nullptr;
    ReactToBull(*data_, record.bull->push, clip, firstContact);
    if (code == BULL_PICADOR_CONTACT && pending) SendResult(*data_, false);
}

void GPicadorStateAim::OnEnterRing() {
    // A repeated request doesn't start the three seconds again.
    if (enterRing_ != 0) return;
    enterRingTimer_ = 3.0f;
    enterRing_ = 1;
}

bool GPicadorStateAim::OnExit() {
    // Undoes the lance target and tip mode set on entry, whichever way the state is left.
    SetNodeShown(data_->lanceTargetNode, false);
    SetLanceTipMode(*data_, 1);
    return true;
}

// Script -------------------------------------------------------------------

bool GPicadorStateScript::OnEnter() {
    Play(true);
    return true;
}

bool GPicadorStateScript::Update() {
    // The scene advances first, so its end is noticed in the same frame.
    GJ4CutScene::Update();
    // The scene's frame hook may still run once the picador has left.
    if (IsFinished() && AI(data_).GetCurrentState() == this) ChangeState(*data_, &AI(data_).noMove);
    return true;
}

// Picking ------------------------------------------------------------------

bool GPicadorStatePicking::OnEnter() {
    restarted_ = 0;
    timer_ = 1.5f;
    pitchOffset_ = data_->aimPitchTotal;
    yawOffset_ = data_->aimYawTotal;
    samples_ = 0;
    lastLevel_ = sum_ = 0.0f;
    j4Transform* nodes[3] = {data_->aimPitchNode, data_->aimYawNode, data_->lanceNode};
    for (int i = 0; i < 3; ++i)
        if (nodes[i] != nullptr) saved_[i] = nodes[i]->Rotate;
    // clip_ survives from the previous picking. If that clip is still running it isn't cut off by
    // a new start; with no earlier clip the new one starts at once.
    bool ended = true;
    if (data_->horseClips != nullptr && !clip_.empty())
        ended = data_->horseClips->AdvanceClip(clip_.c_str(), data_->frameStep, 1.0f);
    const int zone = GetBullZone(*data_);
    data_->bullZone = zone;
    clip_ = zone == 0 ? "Picando_Front" : zone == 1 ? "Picando_Side" : zone == 2 ? "Picando_Back" : "";
    // Shifts the yaw carried over from aiming to suit the clip. In zone 0 a total of 0.3 is
    // doubled to 0.6 and less 0.678131 becomes -0.078131. In zone 2 a total of 0.1 becomes
    // 0.361799; zone 1 keeps its value.
    if (zone == 0) {
        if (yawOffset_ < 0.678131f) yawOffset_ *= 2.0f;
        yawOffset_ -= 0.678131f;
    } else if (zone == 2) {
        yawOffset_ += 0.261799f;
    }
    pitchOffset_ += 0.7f;
    // Each step is the exact opposite of its offset, so adding it once brings the offset to zero.
    yawStep_ = -yawOffset_;
    pitchStep_ = -pitchOffset_;
    data_->aimYawTotal += yawOffset_;
    data_->aimPitchTotal += pitchOffset_;
    if (ended) PlayPicadorClip(*data_, clip_, true, true);
    return true;
}

bool GPicadorStatePicking::Update() {
    // The pica lasts 1.5 s from entry or from the latest OnPase, which refills the timer.
    if (timer_ <= 0.0f) {
        // Nothing more this frame: no level after the pica is done.
        ChangeState(*data_, &AI(data_).noMove);
        return true;
    }
    timer_ -= data_->frameStep;
    if ((yawStep_ >= 0.0f) != (yawOffset_ >= 0.0f) || (pitchStep_ >= 0.0f) != (pitchOffset_ >= 0.0f)) {
        for (j4Transform* node : {data_->aimYawNode, data_->lanceNode}) {
            if (node == nullptr) continue;
            Vector3D r = node->Rotate;
            r.y += yawStep_ / 2.0f;
            node->SetRotate(r);
        }
        yawOffset_ += yawStep_;
        pitchOffset_ += pitchStep_;
    }
    // The clip is started over once per entry, at 0.8 of its length. After that restarted_ also
    // keeps AdvanceClip from being called here.
    if (restarted_ == 0 && data_->horseClips != nullptr &&
        data_->horseClips->AdvanceClip(clip_.c_str(), data_->frameStep, 0.8f)) {
        PlayPicadorClip(*data_, clip_, true, true);
        restarted_ = 1;
    }
    // Five updates collect the remaining time and the sixth sends the level, so an event goes out
    // on one update in six.
    if (samples_ < 5) {
        ++samples_;
        sum_ += timer_;
    } else {
        // The average time is scaled so that a full 1.5 s gives 100. Five samples of 1.2 s sum to
        // 6.0 and give about 80; the event carries the value cut to a whole number.
        lastLevel_ = sum_ / 5.0f * 100.0f * 0.6666667f;
        SendPicadorEvent(*data_, PICADOR_PICA_LEVEL, static_cast<std::int32_t>(lastLevel_));
        samples_ = 0;
        sum_ = 0.0f;
    }
    return true;
}

void GPicadorStatePicking::OnPase(GPicadorRecord&) { timer_ = 1.5f; }

void GPicadorStatePicking::OnBullEvent(GPicadorRecord& record) {
    if (record.bull == nullptr) return;
    const std::uint32_t code = record.bull->GetId();
    // Turns the level back into a fraction, 80 into 0.8. Until the first five samples have been
    // averaged it is 0.
    record.bull->SetPicaStrength(lastLevel_ * 0.01f);
    // Written before the reaction, which could leave this state and so send the result.
    if (code == BULL_PICADOR_STEP_BACK) SetResultTime(*data_, record.bull->pushTime);
    data_->bullZone = GetBullZone(*data_);
    const bool firstContact = code == BULL_PICADOR_CONTACT && data_->lastBullCode != BULL_PICADOR_CONTACT;
    data_->lastBullCode = code;
    // Passing clip_ itself lets the reaction replace it, so Update then follows the new clip.
    ReactToBull(*data_, record.bull->push, clip_, firstContact);
}

bool GPicadorStatePicking::OnExit() {
    RestoreAimRotations(*data_);
    // Any exit from picking reports the pica as made, whatever caused it.
    SendResult(*data_, true);
    return true;
}

// Salida and Entrada ---------------------------------------------------------

namespace {
j4Transform* TransformChild(j4HierarchyBase* node, int index) {
    j4HierarchyBase* child = node != nullptr ? node->GetChild(index) : nullptr;
    // The type is checked before the cast; a missing node, a missing child or a child of another
    // type gives null, so calls can be chained.
    return child != nullptr && child->IsA(j4TypeTransform) ? static_cast<j4Transform*>(child) : nullptr;
}
}  // namespace

GPicadorStateSalida::GPicadorStateSalida(GPicadorData* data) : GPicadorState(data) {}
GPicadorStateSalida::~GPicadorStateSalida() = default;

void GPicadorStateSalida::StartPath(int child, const char* clip, GJ4CollisionSet* set) {
    // Points of an earlier leg are dropped first, or the new path would be added behind them.
    ClearPoints();
    if (j4HierarchyBase* way = data_->exitNode != nullptr ? data_->exitNode->GetChild(child) : nullptr)
        BuildFromNode(way, clip, false);
    PlayPicadorClip(*data_, clip, true, true);
    // Both legs share one clock, which lasts until OnExit.
    if (!clock_ && data_->clock != nullptr) clock_.reset(data_->clock->CreateClock());
    ActorNode = data_->mainNode;
    Start(clock_.get(), data_->horseClips, data_->riderClips, this, set, nullptr);
    if (clock_) clock_->GetElapsed();
}

bool GPicadorStateSalida::OnEnter() {
    stage_ = 0;
    PlayPicadorClip(*data_, data_->idleClip, true, true);
    if (data_->bullRing != nullptr) data_->bullRing->AnimateGate(2, true);
    ClearPoints();
    // With a home node he is placed there at once and the first leg is left out. Update still
    // passes through stage 0 and starts the second leg.
    if (data_->homeNode != nullptr) {
        ReturnHome(*data_);
        return true;
    }
    // The first leg runs without a collision set; the second is given movementSet.
    StartPath(0, "Walk_Forward", nullptr);
    if (data_->horseClip != "Giro_Left") PlayPicadorClip(*data_, "Giro_Left", true, true);
    return true;
}

bool GPicadorStateSalida::Update() {
    if (IsRunning() && GJ4PathFollower::Update()) return true;
    // When no leg is running, stage 0 starts the second one. The next time round, the code below
    // reports the end, stops the bull's movement and hands over to NoMove.
    if (stage_ == 0) {
        if (data_->bullRing != nullptr) data_->bullRing->AnimateGate(2, false);
        StartPath(1, "Giro_Left", &data_->movementSet);
        stage_ = 1;
        return true;
    }
    SendPicadorEvent(*data_, PICADOR_SALIDA_DONE, 0);
    if (data_->bull != nullptr) data_->bull->DisableMovement();
    WidenCamera(*data_);
    ChangeState(*data_, &AI(data_).noMove);
    return true;
}

bool GPicadorStateSalida::OnExit() {
    stage_ = 0;
    ClearPoints();
    // Start received this clock as a raw pointer, so the path must not be updated after this until
    // a new Start.
    clock_.reset();
    return true;
}

GPicadorStateEntrada::GPicadorStateEntrada(GPicadorData* data) : GPicadorState(data) {}
GPicadorStateEntrada::~GPicadorStateEntrada() = default;

bool GPicadorStateEntrada::OnEnter() {
    turning_ = 1;
    timer_ = 4.0f;
    if (data_->bull != nullptr) data_->bull->EnableMovement();
    j4Transform* way = TransformChild(data_->exitNode, 0);
    // Either mark may be null when the node tree lacks it; Update checks both before building the
    // path.
    thirdPoint_ = TransformChild(way, 2);
    firstPoint_ = TransformChild(way, 0);
    NarrowCamera(*data_);
    if (data_->bullRing != nullptr) data_->bullRing->AnimateGate(2, true);
    ClearPoints();
    return true;
}

bool GPicadorStateEntrada::TurnToward(j4Transform* point) {
    // True means there is nothing left to turn: missing nodes, an angle that isn't a number and
    // one within 0.2 radians, about 11 degrees, all let the entrance go on.
    if (point == nullptr || data_->mainNode == nullptr) return true;
    const Vector3D z = GetNodeAxisZ(data_->mainNode);
    const Vector3D p = GetNodePosition(point);
    const Vector3D t = data_->mainNode->Translate;
    const Vector3D d{p.x - t.x, p.y - t.y, p.z - t.z};
    const float angle = AngleBetweenVectors(z, d);
    if (!std::isfinite(angle) || angle <= 0.2f) return true;
    // The sign tells on which side the point lies in the ground plane. Facing (0, 0, 1) with the
    // point towards (1, 0, 0) gives 1, so he turns left; a point straight behind gives 0 and also
    // turns him left.
    if (z.z * d.x - z.x * d.z >= 0.0f) {
        PlayPicadorClip(*data_, data_->turns[GPicadorData::kTurnLeft].name, true, true);
        TurnLeft(*data_);
    } else {
        PlayPicadorClip(*data_, data_->turns[GPicadorData::kTurnRight].name, true, true);
        TurnRight(*data_);
    }
    return false;
}

bool GPicadorStateEntrada::Update() {
    // Turning takes as many frames as it needs. The path is then built and started once, as
    // turning_ is cleared first.
    if (turning_ != 0 && TurnToward(firstPoint_)) {
        turning_ = 0;
        ClearPoints();
        // Both marks or none: a half path would walk somewhere else.
        if (thirdPoint_ != nullptr && firstPoint_ != nullptr) {
            // The third mark comes before the first, so the way is walked from its far mark back.
            AddPointWithClip(thirdPoint_, "Walk_Forward", "Walk_Forward", 1, 1, 0.7f, 0.4f, 0.0f, false);
            AddPointWithClip(firstPoint_, "Walk_Forward", "Walk_Forward", 1, 1, 0.7f, 0.4f, 0.0f, false);
        }
        if (data_->clock != nullptr) clock_.reset(data_->clock->CreateClock());
        ActorNode = data_->mainNode;
        Start(clock_.get(), data_->horseClips, data_->riderClips, this, &data_->movementSet, nullptr);
        if (clock_) clock_->GetElapsed();
    }
    // Also reached in the frame that starts the path. Without points to walk, the state ends as
    // soon as the path isn't running.
    if (turning_ == 0 && !(IsRunning() && GJ4PathFollower::Update())) {
        ChangeState(*data_, &AI(data_).noMove);
        return true;
    }
    if (timer_ >= 0.0f) timer_ -= data_->frameStep;
    // Sent on each update once the four seconds have passed, until the state ends. A path that
    // finishes sooner returns above without it.
    if (timer_ < 0.0f) SendPicadorEvent(*data_, PICADOR_ENTRADA, 0);
    return true;
}

bool GPicadorStateEntrada::OnExit() {
    ClearPoints();
    clock_.reset();
    if (data_->bullRing != nullptr) data_->bullRing->AnimateGate(2, false);
    PlayPicadorClip(*data_, data_->idleClip, true, true);
    data_->enterRingRequest = 0;
    // He is frozen and hidden on leaving, however the entrance ended; the idle clip is started
    // before the freeze.
    FreezeGraph(*data_, true);
    SetPartsVisible(*data_, false);
    return true;
}
