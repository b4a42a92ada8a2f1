// The bull's wander: a chain of walking, trotting, galloping and turning
// steps played with root motion, turning off the boards toward the centre;
// the first wander of a fight is the run out of the pen.
#include <algorithm>
#include <cmath>



#include "engine/core/j4Transform.h"
#include "framework/GSubject.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/bull/GFSMBullStates.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/shell/GJ4AnimController.h"

namespace {

constexpr float kPi = 3.14159265f;
// How near the boards ahead an exit run stops: room for the turn that follows.
constexpr float kExitStop = 4.5f;

// A row with yaw in its motion rate is a turn, and RandomStep then counts its repetitions by angle
// instead of by distance.
bool IsTurnRow(const GBullClipEntry& row)
{
    return row.motionRate.z != 0.0f;
}

Vector3D GroundPosition(j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], 0.0f, m.m[14]};
}

}  // namespace

// Lists the clips that may follow the step before. The sign of a picks the side that leads toward
// the centre: the even clip of a pair at zero or above, the odd one below. No path returns an
// empty list, which RandomStep relies on when it limits its pick to size minus one.
std::vector<int> GFSMBullMoving::Candidates(std::size_t index, const Step* before, bool exitRun,
                                            float a) const
{
    const int walkTurn = a >= 0.0f ? 14 : 13;
    const int walkTurn60 = a >= 0.0f ? 44 : 43;
    const int trotTurn = a >= 0.0f ? 20 : 19;
    const int gallopTurn = a >= 0.0f ? 24 : 23;
    if (index == 0 || before == nullptr) {
        return {6, 7};
    }
    const int c = before->clip;
    if (index == 1) {
        if (exitRun) {
            if (c == 6) return {13, 14, 8};
            if (c == 7) return {19, 20, 8};
            if (c == 9) return {8};
        }
        if (c == 6 || c == 11) return {walkTurn, walkTurn60};
        if (c == 7 || c == 8) return {trotTurn};
        if (c == 9) return {gallopTurn};
        return {6};
    }
    // A turn goes back to the gait it belongs to, so one random turn does not follow another. A
    // turn clip not named here falls through to the plain walk.
    if (before->turn != 0) {
        if (c == 13 || c == 14 || c == 43 || c == 44) return {6};
        if (c == 19 || c == 20) return {7, 8};
        if (c == 23 || c == 24 || c == 25 || c == 26) return {9};
    }
    if (c == 6) return {6, 7, 8, walkTurn, walkTurn60};
    if (c == 7 || c == 8 || c == 9) return {6, 7, 8, trotTurn};
    if (c == 11) return {6, walkTurn, walkTurn60};
    return {6};  // no row matches: a plain walk
}

// Draws the step that is to be appended. Call it before the push: steps_.size() is the index the
// new step will get, and steps_.back() is the step it follows.
GFSMBullMoving::Step GFSMBullMoving::RandomStep(GBullEvent& event)
{
    const float a = SignedAngleToCentre(event.bull->WorldTransformMatrix);
    const std::size_t index = steps_.size();
    const Step* before = steps_.empty() ? nullptr : &steps_.back();
    const std::vector<int> candidates = Candidates(index, before, exitRun_, a);
    const int pick = std::min(context_.Choice(static_cast<int>(candidates.size())),
                              static_cast<int>(candidates.size()) - 1);
    Step step;
    step.clip = candidates[static_cast<std::size_t>(pick)];
    const GBullClipEntry& row = Row(step.clip);
    step.turn = IsTurnRow(row) ? 1 : 0;
    if (step.turn != 0) {
        const float c = row.cycleMotion.z;
        // The angle is drawn between one cycle and half a circle, then cut to whole cycles, with 2
        // as the least. With c = 0.5 and a draw of 0.5 it is 0.5 * 2.64 + 0.5 = 1.82, which holds
        // 3 cycles. c and limit share a sign, so the quotient is positive for either side.
        const float limit = c < 0.0f ? -kPi : kPi;
        const int n = c != 0.0f ? static_cast<int>((context_.Unit() * (limit - c) + c) / c) : 2;
        step.repetitions = n < 3 ? 2 : n;
    } else if (row.loop == 0) {
        step.repetitions = 1;
    } else {
        const GBullStats* s = event.stats;
        // The factor m shrinks as the fight goes on: 17.36 at the start, about 6.4 after 60
        // seconds, and the floor of 2 from about 313 seconds. Without the floor the logarithm
        // would in the end take it below zero.
        const float total = s != nullptr ? s->totalTime : 0.0f;
        // ln 0 is undefined: a fight that has not started counts as one second old.
        const float m = std::max(17.356f - 2.6729f * std::log(total > 0.0f ? total : 1.0f), 2.0f);
        const float speed = s != nullptr ? s->speedFactor : 1.0f;
        const float length = speed * row.motionRate.y * m;
        const float c = row.cycleMotion.y;
        // With length 12, a cycle of 3 and a draw of 0.5 the distance is 7.5, so 2 cycles. A
        // length shorter than one cycle still gives 1.
        const int n = c != 0.0f ? static_cast<int>((context_.Unit() * (length - c) + c) / c) : 1;
        step.repetitions = n < 2 ? 1 : n;
    }
    return step;
}

GFSMBullMoving::Step GFSMBullMoving::ExitStep(GBullEvent& event)
{
    const float q = event.stats != nullptr ? event.stats->quality : 0.0f;
    // Higher quality makes a faster run out: above 0.85 a roll up to 15 walks, one below 50 trots
    // and the rest gallop, while below 0.7 rolls up to 50 walk.
    int low = 50, high = 85;
    if (q > 0.85f) {
        low = 15;
        high = 50;
    } else if (q >= 0.7f) {
        low = 25;
        high = 75;
    }
    const int r = context_.Choice(100);
    Step step;
    step.clip = r <= low ? 6 : (r < high ? 7 : 9);
    j4Transform* ring = event.obstacles.empty() ? nullptr : event.obstacles.front();
    exitLength_ = DistanceToObstacleAhead(ring, event.bull->WorldTransformMatrix, false) + 2.0f;
    exitStart_ = GroundPosition(event.bull);
    return step;
}

bool GFSMBullMoving::OnEnter(GJ4AnimController*, GEvent* e)
{
    step_ = 0;
    steps_.clear();
    GBullEvent* event = AsBull(e);
    if (event != nullptr && event->bull != nullptr) {
        stepStart_ = true;
        handled_ = false;
        const GBullStats* s = event->stats;
        exitRun_ = s != nullptr && s->totalPasses == 0 && s->phase == 0;
        if (exitRun_) {
            // With handled_ set, OnMove does not look for obstacles during the run out. Clip 0
            // makes the first step start its clip directly instead of switching from an older one.
            handled_ = true;
            context_.currentClip = 0;
            context_.previousClip = 0;
            nearEnd_ = false;
        }
        atEntry_ = context_.currentClip;
        // OnMove compares budget_ with the index of the step that has ended, so a budget of 2
        // plays steps 0, 1 and 2.
        budget_ = exitRun_ ? static_cast<std::size_t>(6 + context_.Choice(3)) : static_cast<std::size_t>(2 + context_.Choice(8));
        steps_.push_back(exitRun_ ? ExitStep(*event) : RandomStep(*event));
    }
    done_ = false;
    return true;
}

// Step 0 has no step before it, so it takes the clip that played on entry. If that is the same
// clip, the context's previous clip is used instead. steps_ must not be empty.
int GFSMBullMoving::PreviousClipOf(std::size_t index) const
{
    if (index > 0) {
        return steps_[index - 1].clip;
    }
    return atEntry_ == steps_[0].clip ? context_.previousClip : atEntry_;
}

// Looks for an obstacle ahead and, on a hit, makes a turn the current step. Without a hit handled_
// stays false and OnMove tests again on its next call; after a hit it stays true until OnMove
// clears it, so one obstacle does not queue a turn on every call.
bool GFSMBullMoving::Avoid(GBullEvent& event, bool replacePending)
{
    const int current = context_.currentClip;
    const float lookAhead = current == 8 ? 4.5f : Row(current).cycleMotion.y + 2.5f;
    j4HierarchyBase* frame = event.bull->GetChild(0);
    const Matrix4D& bullFrame = frame != nullptr ? frame->WorldTransformMatrix : event.bull->WorldTransformMatrix;
    const Matrix4D& shoulders =
        event.shoulders != nullptr ? event.shoulders->WorldTransformMatrix : event.bull->WorldTransformMatrix;
    bool hit = false;
    for (j4Transform* obstacle : event.obstacles) {
        float distance = lookAhead;
        if (ObstacleBetween(obstacle, bullFrame, shoulders, distance)) {
            hit = true;
            break;
        }
    }
    handled_ = hit;
    if (!hit) {
        return false;
    }
    const float a = SignedAngleToCentre(event.bull->WorldTransformMatrix);
    Step turn;
    if (current == 7 || current == 8 || current == 19 || current == 20) {
        turn.clip = a >= 0.0f ? 20 : 19;
    } else if (current == 9 || (current >= 23 && current <= 26)) {
        turn.clip = a >= 0.0f ? 24 : 23;
    } else {
        turn.clip = a >= 0.0f ? 14 : 13;
    }
    const float limit = a < 0.0f ? -kPi : kPi;
    // The turn covers at least the angle to the centre and at most half a circle: a = 1 and a draw
    // of 0.5 give 2.07, or 4 cycles of 0.5.
    const float total = a + context_.Unit() * (limit - a);
    const float c = Row(turn.clip).cycleMotion.z;
    const int n = c != 0.0f ? static_cast<int>(total / c) : 2;
    turn.repetitions = n < 3 ? 2 : n;
    turn.turn = 1;
    turn.avoiding = 1;
    // A step that has not begun is replaced. At the end of a step OnMove passes false, because
    // stepStart_ is already set there although the last step has been played, and that step must
    // stay as the clip to switch from.
    if (replacePending && stepStart_ && !steps_.empty() && step_ == steps_.size() - 1) {
        steps_.pop_back();
    }
    steps_.push_back(turn);
    step_ = steps_.size() - 1;
    stepStart_ = true;
    ++budget_;
    return true;
}

void GFSMBullMoving::OnMove(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr || event->bull == nullptr) {
        return;
    }
    if (TakeFixedMoveRequest(*event)) {
        OnFixedMove(e);
        return;
    }
    if (done_ || steps_.empty()) {
        event->SetCode(BULL_STAND);
        OnStand(e);
        return;
    }
    if (!handled_) {
        Avoid(*event, true);
    }
    if (exitRun_ && nearEnd_) {
        if (event->stats != nullptr) {
            event->stats->alert = 1;
        }
        nearEnd_ = false;
    }
    // Taken only after Avoid, which may grow steps_ and leave an older reference dangling. The
    // push at the end can do the same, so step is not used after it.
    Step& step = steps_[step_];
    if (stepStart_) {
        if (step_ == 0 && context_.currentClip == 0 && event->animController != nullptr) {
            StartClip(*event->animController, context_.clipTable, event->bull, step.clip);
            event->animController->FadeTime = 1.0f;
        } else {
            const int from = step_ == 0 ? context_.currentClip : steps_[step_ - 1].clip;
            Switch(*event, step.clip, from);
            if (step.clip != context_.currentClip) {
                context_.previousClip = context_.currentClip;
            }
        }
        if (exitRun_ && step_ == 1) {
            SendFight(*event, BULL_FIGHT_EXIT);
            handled_ = false;
            if (event->stats != nullptr) {
                event->stats->CountPass(0.0f);
                event->stats->out = 1;
            }
        }
        context_.currentClip = step.clip;
        stepStart_ = false;
    }
    bool ended = false;
    if (event->animController != nullptr) {
        const bool alongBoards = step.turn == 0 && !handled_;
        ended = AdvanceRepeatedAlongBoards(*event->animController, context_.clipTable, event->bull, step.clip,
                                           PreviousClipOf(step_), event->timeStep, step.repetitions, 1.0f,
                                           alongBoards);
    }
    if (exitRun_ && step_ == 0) {
        // In the run out, distance overrides the clip's own end. With the boards 20 ahead at the
        // start, exitLength_ is 22 and nearEnd_ would come at 18, but the stop at the boards comes
        // first, after about 15.5.
        const float d = Vector3D::Length(GroundPosition(event->bull) - exitStart_);
        nearEnd_ = d >= exitLength_ - 4.0f;
        ended = d > exitLength_;
        // The run's length reaches 2 past the boards ahead: the bull stops
        // at them rather than running through.
        j4Transform* ring = event->obstacles.empty() ? nullptr : event->obstacles.front();
        const float ahead = DistanceToObstacleAhead(ring, event->bull->WorldTransformMatrix, false);
        const bool atBoards = ahead > 0.0f && ahead < kExitStop;
        nearEnd_ = nearEnd_ || atBoards;
        ended = ended || atBoards;
    }
    if (!ended) {
        return;
    }
    stepStart_ = true;
    handled_ = false;
    if (step_ >= budget_) {
        done_ = true;
        return;
    }
    // When Avoid returns true it has already queued its turn and moved step_, so no random step is
    // drawn.
    if (!Avoid(*event, false)) {
        ++step_;
        steps_.push_back(RandomStep(*event));
        step_ = steps_.size() - 1;
    }
}

void GFSMBullMoving::OnFixedMove(const GEvent& e)
{
    SwitchTo(e, context_.fixedMove.get());
}

void GFSMBullMoving::OnStand(const GEvent& e)
{
    SwitchTo(e, context_.standing.get());
}

void GFSMBullMoving::OnAttack(const GEvent& e)
{
    SwitchTo(e, context_.attack.get());
}

void GFSMBullMoving::OnDie(const GEvent& e)
{
    // The kill charge, as from Standing: a wandering bull near a torero who
    // asks for the kill charges him rather than stopping for good.
    ChargeToKill(e);
}
