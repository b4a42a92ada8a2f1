/*
 * Builds the bull's state objects, moves the bull from one to another, and gives the states shared
 * helpers for clips, messages and dust. A handler receives an event, and SwitchTo stores it in the
 * context before ChangeBullState leaves the old state and enters the new one. The context's
 * currentClip and previousClip carry over, so an entering state knows which clip to switch from.
 * The threat, abort, fixed move and dying states work alike: OnEnter sets up the clips, a handler
 * advances them call by call, and at the end it sets a new event code and switches on.
 */
#include "game/bull/GFSMBullStates.h"

#include <cmath>

#include "engine/core/j4Transform.h"
#include "engine/motion/j4Emitter.h"
#include "engine/render/j4Mesh.h"
#include "engine/render/j4MeshCollision.h"
#include "framework/GSubject.h"
#include "game/bull/GBullAI.h"
#include "game/bull/GBullChargeImp.h"
#include "game/bull/GBullEvent.h"
#include "game/bull/GBullStats.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/corrida/GInterfaceTorero.h"
#include "game/shell/GJ4AnimController.h"

namespace {
constexpr float kFiveDegrees = 0.08726647f;
}

// -------------------------------------------------------------------- context

GBullContext::GBullContext(plat::Rand15Generator& rng) : random(&rng)
{
    // The context owns the states and each keeps a reference back to it, so the raw pointers given
    // to SwitchTo are valid only as long as the context lives.
    initial = std::make_unique<GFSMBullInitial>(*this);
    standing = std::make_unique<GFSMBullStanding>(*this);
    threating = std::make_unique<GFSMBullThreating>(*this);
    attack = std::make_unique<GFSMBullAttack>(*this);
    moving = std::make_unique<GFSMBullMoving>(*this);
    fixedMove = std::make_unique<GFSMBullFixedMove>(*this);
    aborting = std::make_unique<GFSMBullAborting>(*this);
    dying = std::make_unique<GFSMBullDying>(*this);
    charge = std::make_unique<GFSMBullCharge>(*this);
}

GBullContext::~GBullContext() = default;

// Leaves the old state, makes the new one current, then enters it with the context's event. A null
// state returns false before OnExit runs, so the bull keeps the state it has. Switching to the
// state that is already current runs both its OnExit and its OnEnter.
bool ChangeBullState(GBullContext& context, GFSMBullGenericState* state)
{
    GBullAI* ai = context.ai;
    if (ai == nullptr || state == nullptr) {
        return false;
    }
    if (ai->current != nullptr) {
        ai->current->OnExit();
    }
    ai->current = state;
    return state->OnEnter(ai->controller, context.event);
}

// ---------------------------------------------------------------- base state

GBullEvent* GFSMBullGenericState::AsBull(const GEvent& event)
{
    // Handlers get a const event yet write codes and flags to it, hence the const_cast. An event
    // of another type gives null, which callers must check.
    return dynamic_cast<GBullEvent*>(const_cast<GEvent*>(&event));
}

void GFSMBullGenericState::SwitchTo(const GEvent& event, GFSMBullGenericState* state)
{
    // This must come first: ChangeBullState hands context_.event to OnEnter, and the standing
    // state's OnExit stops the dust through it.
    context_.event = AsBull(event);
    ChangeBullState(context_, state);
}

void GFSMBullGenericState::ChargeToKill(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return;
    }
    // The request is set before the switch so that it is already there when the charge state is
    // entered. The code is set afterwards, so BULL_CHARGE stands whatever the entry did to it.
    event->killRequest = 1;
    SwitchTo(e, context_.charge.get());
    event->SetCode(BULL_CHARGE);
}

void GFSMBullGenericState::SendFight(GBullEvent& event, std::uint32_t id)
{
    if (event.fightEvent != nullptr) {
        event.fightEvent->SetId(id);
        SendEvent(*event.fightEvent);
    }
}

bool GFSMBullGenericState::TakeFixedMoveRequest(GBullEvent& event)
{
    if (event.fixedMoveRequest == 0) {
        return false;
    }
    // Clearing the request makes it count once. On true the caller must still switch to the fixed
    // move itself, as only the message and the code are dealt with here.
    event.fixedMoveRequest = 0;
    SendFight(event, BULL_FIGHT_FIXED_MOVE);
    event.SetCode(BULL_FIXED_MOVE);
    return true;
}

const GBullClipEntry& GFSMBullGenericState::Row(int clip) const
{
    // An index outside the table gives one shared default row, so callers can read the result
    // without a check of their own.
    static const GBullClipEntry none{};
    if (clip < 0 || clip >= static_cast<int>(context_.clipTable.size())) {
        return none;
    }
    return context_.clipTable[static_cast<std::size_t>(clip)];
}

void GFSMBullGenericState::Switch(GBullEvent& event, int newClip, int oldClip)
{
    if (event.animController != nullptr) {
        SwitchClip(*event.animController, context_.clipTable, event.bull, newClip, oldClip);
    }
}

bool GFSMBullGenericState::AdvanceOnceClip(GBullEvent& event, int clip, int previous, float endFraction)
{
    // Without a controller the clip counts as ended, so a state that waits for it moves on instead
    // of hanging.
    if (event.animController == nullptr) {
        return true;
    }
    return AdvanceOnce(*event.animController, context_.clipTable, event.bull, clip, previous, event.timeStep,
                       endFraction);
}

bool GFSMBullGenericState::AdvanceRepeatedClip(GBullEvent& event, int clip, int previous, int& repetitions,
                                               float steering)
{
    if (event.animController == nullptr) {
        return true;
    }
    return AdvanceRepeated(*event.animController, context_.clipTable, event.bull, clip, previous, event.timeStep,
                           repetitions, steering);
}

void GFSMBullGenericState::RootMotion(GBullEvent& event, int clip, int previous, float extraYaw)
{
    if (event.animController != nullptr) {
        ApplyRootMotion(*event.animController, context_.clipTable, event.bull, clip, previous, event.timeStep, false,
                        extraYaw);
    }
}

void GFSMBullGenericState::BackToNeutral(GBullEvent& event)
{
    GJ4AnimController* controller = event.animController;
    if (controller == nullptr) {
        return;
    }
    // The short fade is meant for this clip alone; FadeTime stays on the controller, so it is put
    // back to 1 for later clips.
    controller->FadeTime = 0.1f;
    controller->PlayClip("Bull_Neutro", nullptr, false, true);
    controller->FadeTime = 1.0f;
}

void GFSMBullGenericState::StopDust(GBullEvent& event)
{
    if (event.footprints == nullptr) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        j4Base* emitter = event.footprints[i].emitter;
        if (emitter != nullptr && emitter->IsA(j4TypeEmitter)) {
            static_cast<j4Emitter*>(emitter)->Rate = 0.0f;
        }
    }
}

// ------------------------------------------------------------------- Initial

bool GFSMBullInitial::OnEnter(GJ4AnimController* controller, GEvent*)
{
    if (controller != nullptr) {
        controller->SetClipActive("Bull_Neutro", true, false, true);
    }
    return true;
}

void GFSMBullInitial::OnMove(const GEvent& e)
{
    SwitchTo(e, context_.moving.get());
}

void GFSMBullInitial::OnStand(const GEvent& e)
{
    SwitchTo(e, context_.standing.get());
}

// ----------------------------------------------------------------- Threating

bool GFSMBullThreating::OnEnter(GJ4AnimController*, GEvent* e)
{
    GBullEvent* event = AsBull(e);
    cameFrom_ = context_.currentClip;
    context_.previousClip = context_.currentClip;
    clip_ = 40;
    if (event != nullptr) {
        Switch(*event, clip_, context_.currentClip);
        RootMotion(*event, clip_, clip_);
    }
    context_.currentClip = clip_;
    return true;
}

void GFSMBullThreating::OnThreaten(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    // Each call advances the clip a little; only when it has played once does the bull go back to
    // neutral and stand.
    if (event == nullptr || !AdvanceOnceClip(*event, clip_, cameFrom_)) {
        return;
    }
    BackToNeutral(*event);
    event->SetCode(BULL_STAND);
    SwitchTo(e, context_.standing.get());
}

// ------------------------------------------------------------------ Aborting

bool GFSMBullAborting::OnEnter(GJ4AnimController*, GEvent* e)
{
    GBullEvent* event = AsBull(e);
    cameFrom_ = context_.currentClip;
    contact_ = false;
    clip_ = context_.Choice(2) == 0 ? 41 : 42;
    if (event != nullptr) {
        Switch(*event, clip_, context_.currentClip);
        RootMotion(*event, clip_, clip_);
    }
    // Updated only after the switch, which needs the old clip number.
    context_.previousClip = context_.currentClip;
    context_.currentClip = clip_;
    if (event != nullptr) {
        SendFight(*event, BULL_FIGHT_ABORT);
    }
    return true;
}

void GFSMBullAborting::OnAbort(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return;
    }
    // contact_ closes this test after the first hit, so one abort reports contact at most once.
    if (!contact_ && event->collisionRecords != nullptr && event->collisionBox != nullptr) {
        j4HierarchyBase* child = event->collisionBox->GetChild(0);
        j4Mesh* box = child != nullptr && child->IsA(j4TypeMesh) ? static_cast<j4Mesh*>(child) : nullptr;
        for (GBullCollisionRecord& record : *event->collisionRecords) {
            if (record.category != 10 || box == nullptr) {
                continue;
            }
            for (GBullCollisionRecord::Object& object : record.objects) {
                if (object.enabled != 0 && object.node != nullptr && MeshesIntersect(box, object.node, false)) {
                    contact_ = true;
                    break;
                }
            }
            break;
        }
        if (contact_ && event->fightEvent != nullptr && event->bull != nullptr) {
            const Matrix4D& m = event->bull->WorldTransformMatrix;
            event->fightEvent->position = {m.m[0] + m.m[8], m.m[1] + m.m[9], m.m[2] + m.m[10]};
            SendFight(*event, BULL_FIGHT_CONTACT);
        }
    }
    if (!AdvanceOnceClip(*event, clip_, cameFrom_)) {
        return;
    }
    BackToNeutral(*event);
    event->SetCode(BULL_STAND);
    SwitchTo(e, context_.standing.get());
}

// ----------------------------------------------------------------- FixedMove

namespace {

Vector3D GroundPosition(j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[12], 0.0f, m.m[14]};
}

Vector3D GroundHeading(j4Transform* node)
{
    const Matrix4D& m = node->WorldTransformMatrix;
    return {m.m[8], 0.0f, m.m[10]};
}

}  // namespace

bool GFSMBullFixedMove::OnEnter(GJ4AnimController*, GEvent* e)
{
    step_ = 0;
    done_ = false;
    turning_ = false;
    repetitions_ = -1;
    // Emptied before the event is checked, since an empty plan makes OnFixedMove go straight to
    // standing.
    plan_.clear();
    GBullEvent* event = AsBull(e);
    if (event == nullptr || event->bull == nullptr) {
        return true;
    }
    stepStart_ = true;
    atEntry_ = context_.currentClip;
    const Vector3D p = GroundPosition(event->bull);
    const int phase = event->stats != nullptr ? event->stats->phase : 0;
    if (phase != 0) {
        const Vector3D d = Vector3D::Negate(p);
        const float length = Vector3D::Length(d);
        // The goal lies between halfway to the centre and the centre itself: from (20, 0, 0) a
        // draw of 0.5 gives the factor 0.75 and the goal (5, 0, 0). A bull already at the centre
        // keeps its own place as the goal.
        destination_ = length > 0.0f ? p + d * (0.5f * (1.0f + context_.Unit())) : p;
    } else {
        destination_ = {0.0f, 0.0f, 0.0f};
    }
    const float a = SignedAngle(GroundHeading(event->bull), destination_ - p);
    // From five degrees off, a turn comes first. planDistance_ then stays 0 until the turn ends,
    // when OnFixedMove measures it from where the trot starts.
    if (std::fabs(a) >= kFiveDegrees) {
        plan_ = {a >= 0.0f ? 18 : 17, 7, 6};
        turning_ = true;
        planDistance_ = 0.0f;
    } else {
        plan_ = {7, 6};
        planDistance_ = Vector3D::Length(destination_ - p);
    }
    return true;
}

void GFSMBullFixedMove::OnStand(const GEvent& e)
{
    SwitchTo(e, context_.standing.get());
}

void GFSMBullFixedMove::OnFixedMove(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr) {
        return;
    }
    if (done_ || plan_.empty() || event->bull == nullptr) {
        event->SetCode(BULL_STAND);
        OnStand(e);
        return;
    }
    const int clip = plan_[step_];
    if (stepStart_) {
        const int from = step_ == 0 ? context_.currentClip : plan_[step_ - 1];
        Switch(*event, clip, from);
        if (clip != context_.currentClip) {
            context_.previousClip = context_.currentClip;
        }
        context_.currentClip = clip;
        stepStart_ = false;
    }
    int before = step_ == 0 ? atEntry_ : plan_[step_ - 1];
    // If the first step repeats the entry clip, previousClip was not overwritten above and still
    // names the clip before it.
    if (step_ == 0 && atEntry_ == clip) {
        before = context_.previousClip;
    }
    // The result is ignored and the count starts at -1 for each step: steps end by heading or
    // position, not by clip cycles.
    AdvanceRepeatedClip(*event, clip, before, repetitions_);

    const Vector3D p = GroundPosition(event->bull);
    const Vector3D h = GroundHeading(event->bull);
    bool ended = false;
    if (turning_) {
        if (IsWithinAngle(h, destination_ - p, kFiveDegrees)) {
            turning_ = false;
            planDistance_ = Vector3D::Length(destination_ - p);
            ended = true;
        }
    } else {
        // Positive once the goal lies behind the bull: heading along +z with the goal at z = 10, a
        // bull at 10.5 gives 0.5. Testing for passing, not for arrival, also ends a path that
        // misses the exact point.
        ended = Vector3D::Dot(h, p - destination_) > 0.0f;
        // The trot is step 0 without a turn and step 1 with one. It gives way to the walk when
        // less than a quarter of the way is left: of 12, under 3.
        const std::size_t trotStep = plan_.size() == 2 ? 0 : 1;
        if (step_ == trotStep && Vector3D::Length(destination_ - p) < planDistance_ * 0.25f) {
            ended = true;
        }
    }
    if (ended) {
        ++step_;
        stepStart_ = true;
        repetitions_ = -1;
        if (step_ >= plan_.size()) {
            done_ = true;
            // Keeps step_ a valid index into the plan; the next call sees done_ and goes to
            // standing.
            step_ = plan_.size() - 1;
        }
    }
}

// --------------------------------------------------------------------- Dying

bool GFSMBullDying::OnEnter(GJ4AnimController*, GEvent*)
{
    stepStart_ = true;
    atEntry_ = context_.currentClip;
    // Only the first clip is settled here; OnDying fills in the other two once it has ended.
    list_.assign(3, 0);
    list_[0] = 5;
    repetitions_ = 3;
    step_ = 0;
    return true;
}

void GFSMBullDying::OnDying(const GEvent& e)
{
    GBullEvent* event = AsBull(e);
    if (event == nullptr || list_.size() != 3) {
        return;
    }
    // The first call of a step only switches the clip, and progress starts with the next call.
    if (stepStart_) {
        const int from = step_ == 0 ? context_.currentClip : list_[step_ - 1];
        Switch(*event, list_[step_], from);
        RootMotion(*event, list_[step_], list_[step_]);
        context_.currentClip = list_[step_];
        stepStart_ = false;
        return;
    }
    const int before = step_ == 0 ? atEntry_ : list_[step_ - 1];
    if (!AdvanceRepeatedClip(*event, list_[step_], before, repetitions_)) {
        return;
    }
    ++step_;
    if (step_ == 1) {
        // One draw settles both remaining clips, so they stay paired: 56 is followed by 58, and 57
        // by 59.
        const bool left = context_.Choice(2) == 0;
        list_[1] = left ? 56 : 57;
        list_[2] = left ? 58 : 59;
        repetitions_ = 1;
        stepStart_ = true;
        return;
    }
    GJ4AnimController* controller = event->animController;
    if (controller != nullptr) {
        controller->FadeTime = 0.2f;
        // Reached when the second clip has ended. The last clip is only started here, not advanced
        // by this state, and currentClip must still name the clip before it, so it is updated
        // afterwards.
        controller->PlayClip(Row(list_[2]).name.c_str(), Row(context_.currentClip).name.c_str(), true, true);
        controller->FadeTime = 1.0f;
    }
    context_.currentClip = list_[2];
    SendFight(*event, BULL_FIGHT_DEAD);
    event->SetCode(BULL_DEAD);
    SwitchTo(e, context_.initial.get());
}
