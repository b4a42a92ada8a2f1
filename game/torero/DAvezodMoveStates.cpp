// The move and idle states of the three tool phases.
#include <cmath>

#include "framework/GInputLogic.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"
#include "game/torero/GTrasto.h"

namespace {
// The share of the neutral clip a clip-driven walk plays before idling.
constexpr float kNeutralSettle = 0.2f;

// Plays the clip looping on torero and tool unless it plays already.
void PlayLooping(DAvezodData& data, const std::string& clip)
{
    // An empty name means no clip has been chosen, and what is playing is left alone.
    if (clip.empty()) return;
    if (data.anim != nullptr) data.anim->PlayClip(clip.c_str(), nullptr, true, true);
    if (data.tool != nullptr) data.tool->PlayClip(clip.c_str());
}

// Moves speed toward 0 by step without crossing it.
void Brake(float& speed, float step)
{
    // The step's sign is ignored. A speed of 0.5 with step 0.2 goes to 0.3, 0.1 and then exactly
    // 0, from either side, which the stop test in Update relies on.
    step = std::fabs(step);
    if (speed > 0.0f) speed = speed > step ? speed - step : 0.0f;
    else if (speed < 0.0f) speed = -speed > step ? speed + step : 0.0f;
}

// The step a speed brakes by: the run's while faster than a walk.
float BrakeStep(const DAvezodData& data, float speed, std::size_t direction)
{
    // Without walk records the step equals the speed itself, so Brake stops him at once.
    if (data.walkRecords == nullptr) return std::fabs(speed);
    const DAvezodClip& walk = (*data.walkRecords)[direction];
    // With a walking top speed of 1.2, a speed of 2.0 brakes by the run's step until it is down to
    // 1.2, and by the walk's step from there.
    if (data.runRecords != nullptr && std::fabs(speed) > walk.f2) return (*data.runRecords)[direction].f1;
    return walk.f1;
}
}  // namespace

// Each spell of movement starts from rest. Events must therefore be passed on after this state is
// entered, as DAvezodStateNoMove::OnMove does.
bool DAvezodStateMove::OnEnter(DAvezodStateRecord& record)
{
    if (record.data != nullptr) record.data->lateralSpeed = record.data->forwardSpeed = record.data->turnSpeed = 0.0f;
    return true;
}

// Handles one action event and records it in mask_. Several events can add up within a frame;
// Update then picks the clip from the mask, brakes the directions that got no event and empties
// it.
void DAvezodStateMove::OnMove(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    const bool byClip = data.clipDrivenWalk != 0;
    struct Row {
        const char* action;
        std::uint32_t refused, bit;
        std::size_t direction;
        bool run;
    };
    static constexpr Row kRows[] = {
        {"T_WALK_FORWARD", kWalkBackward, kWalkForward, DAvezodRecords::kForward, false},
        {"T_WALK_BACKWARD", kWalkForward, kWalkBackward, DAvezodRecords::kBackward, false},
        {"T_WALK_RIGHT", kWalkLeft, kWalkRight, DAvezodRecords::kRight, false},
        {"T_WALK_LEFT", kWalkRight, kWalkLeft, DAvezodRecords::kLeft, false},
        {"T_RUN_FORWARD", kRunBackward, kRunForward, DAvezodRecords::kForward, true},
        {"T_RUN_BACKWARD", kRunForward, kRunBackward, DAvezodRecords::kBackward, true},
        {"T_RUN_RIGHT", kRunLeft, kRunRight, DAvezodRecords::kRight, true},
        {"T_RUN_LEFT", kRunRight, kRunLeft, DAvezodRecords::kLeft, true},
    };
    for (const Row& row : kRows) {
        if (record.action != row.action) continue;
        // The first of two opposite directions wins for the frame: after T_WALK_FORWARD,
        // T_WALK_BACKWARD is dropped, while T_WALK_RIGHT still adds to it.
        if (mask_ & row.refused) return;
        if (!row.run) data.running = 0;
        // In a clip-driven walk the speeds stay untouched, since the root motion of the clip moves
        // him. The mask bit is set all the same, because FrameClip needs it to choose that clip.
        if (!byClip) WalkOrRun(data, row.direction, row.run);
        mask_ |= row.bit;
        if (row.run) data.running = 1;
        return;
    }
    const bool right = record.action == "T_ROTATE_RIGHT";
    if (!right && record.action != "T_ROTATE_LEFT") return;
    // Opposite turns exclude each other within a frame in the same way as opposite walks.
    if (mask_ & (right ? kTurnLeft : kTurnRight)) return;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(record.event);
    if (input != nullptr && !input->GetData().Cursors().empty()) {
        for (const auto& [name, cursor] : input->GetData().Cursors()) {
            // Zero scale is read as 1 so the division holds. An x of -20 with scale 40 turns by
            // 0.5, and the direction comes from the action, not from the sign.
            const float scale = cursor->scale == 0.0f ? 1.0f : cursor->scale;
            TurnBy(data, std::fabs(cursor->x / scale), right);
        }
    } else {
        right ? TurnRight(data) : TurnLeft(data);
    }
    mask_ |= right ? kTurnRight : kTurnLeft;
}

// Chooses the frame's clip by the order of the picks: forward, backward, right, left. Forward with
// right plays the forward clip. With no direction held, or no records for it, the neutral clip is
// returned. The reference points into data, so it lasts only as long as the name it refers to.
const std::string& DAvezodStateMove::FrameClip(const DAvezodData& data) const
{
    struct Pick {
        std::uint32_t walkBits, runBit;
        std::size_t direction;
    };
    // True only when the mask holds no walk or run bit. Turning right on the spot then borrows the
    // clip of the walk to the right.
    const bool turnOnlyRight = (mask_ & kTurnRight) && !(mask_ & ~(kTurnRight | kTurnLeft));
    const bool turnOnlyLeft = (mask_ & kTurnLeft) && !(mask_ & ~(kTurnRight | kTurnLeft));
    const Pick picks[] = {{kWalkForward | kRunForward, kRunForward, DAvezodRecords::kForward},
                          {kWalkBackward | kRunBackward, kRunBackward, DAvezodRecords::kBackward},
                          {kWalkRight | kRunRight, kRunRight, DAvezodRecords::kRight},
                          {kWalkLeft | kRunLeft, kRunLeft, DAvezodRecords::kLeft}};
    for (const Pick& pick : picks) {
        bool on = (mask_ & pick.walkBits) != 0;
        if (pick.direction == DAvezodRecords::kRight) on = on || turnOnlyRight;
        if (pick.direction == DAvezodRecords::kLeft) on = on || turnOnlyLeft;
        if (!on) continue;
        // A phase without run records falls through to the walk clip of the same direction.
        if ((mask_ & pick.runBit) && data.runRecords != nullptr) return (*data.runRecords)[pick.direction].name;
        if (data.walkRecords != nullptr) return (*data.walkRecords)[pick.direction].name;
    }
    return data.neutralClip;
}

// Works in a fixed order: clip from the mask, clip time, movement or braking, then the stop test.
// The mask is emptied last because the earlier steps read it.
bool DAvezodStateMove::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    const std::string clip = FrameClip(data);
    bool wrapped = false;
    if (!clip.empty() && data.anim != nullptr) {
        wrapped = data.anim->AdvanceClip(clip.c_str(), data.frameStep, 1.0f);
        // The tool copies the torero's time after he has advanced, so that both show the same
        // moment of the clip.
        if (data.tool != nullptr) data.tool->SetClipTime(clip.c_str(), data.anim->GetClipTime(clip.c_str()));
        PlayLooping(data, clip);
    }
    if (data.clipDrivenWalk) {
        // The clip walks him; standing still, the neutral clip hands back to
        // idle once a little of it has played.
        if (data.anim != nullptr && !clip.empty()) {
            // A wrapped walk starts its motion again from where the last loop
            // ended, not from where the first began.
            if (wrapped && clip != data.neutralClip) DAvezodKit::ResetRootMotion(data, clip);
            DAvezodKit::RootMotion(data, clip);
            if (clip == data.neutralClip) {
                // The knees keep their state: only a state with the flag idles by itself.
                if (flag_ && DAvezodKit::IsPast(data, clip, kNeutralSettle) && data.states != nullptr &&
                    record.controller != nullptr) {
                    // This path returns early and skips the common clean-up below, so it has to
                    // empty the mask and turn values itself. The return also keeps the stop test
                    // from changing state a second time.
                    mask_ = 0;
                    data.turnValues[0] = data.turnValues[1] = data.turnValues[2] = 0.0f;
                    record.controller->ChangeState(data.states->currentIdle);
                    return true;
                }
            }
        }
    } else {
        // The two axes brake separately: walking forward while the sideways input is released
        // keeps the forward speed and lets the lateral speed run down.
        if (!(mask_ & (kWalkForward | kWalkBackward | kRunForward | kRunBackward))) {
            Brake(data.forwardSpeed, BrakeStep(data, data.forwardSpeed, DAvezodRecords::kForward));
        }
        if (!(mask_ & (kWalkRight | kWalkLeft | kRunRight | kRunLeft))) {
            Brake(data.lateralSpeed, BrakeStep(data, data.lateralSpeed, DAvezodRecords::kRight));
        }
        // Turning has no run-down; it ends in the first frame without a turn event.
        if (!(mask_ & (kTurnRight | kTurnLeft))) data.turnSpeed = 0.0f;
    }
    const bool stopped = data.lateralSpeed == 0.0f && data.forwardSpeed == 0.0f && data.turnSpeed == 0.0f;
    // Read before the mask is emptied, since the idle state is told below whether there was any
    // input this frame.
    const bool moved = mask_ != 0;
    mask_ = 0;
    data.turnValues[0] = data.turnValues[1] = data.turnValues[2] = 0.0f;
    if (flag_ && stopped && data.states != nullptr && record.controller != nullptr) {
        // The idle state must be told before the change, because its OnEnter reads the flag to
        // decide whether to start the neutral clip.
        if (auto* idle = dynamic_cast<DAvezodStateNoMove*>(data.states->currentIdle)) idle->SetWasMoving(moved);
        record.controller->ChangeState(data.states->currentIdle);
    }
    return true;
}

// The flag from SetWasMoving holds for one entry. It goes back to 1 here, so a return from a cite
// or another state starts the neutral clip unless told otherwise.
bool DAvezodStateNoMove::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    if (wasMoving_) PlayLooping(*record.data, record.data->neutralClip);
    record.data->running = 0;
    wasMoving_ = 1;
    return true;
}

// Switches to the moving state and hands it the same event, so the first press already counts. The
// order matters: entering the move state zeroes the speeds and would wipe out a step taken
// beforehand.
void DAvezodStateNoMove::OnMove(DAvezodStateRecord& record)
{
    if (record.data == nullptr || record.data->states == nullptr || record.controller == nullptr) return;
    DAvezodGenericState* move = record.data->states->currentMove;
    if (move == nullptr) return;
    record.controller->ChangeState(move);
    move->OnMove(record);
}

// Asked for again each frame, so a neutral clip changed while he stands is taken up without
// leaving the state.
bool DAvezodStateNoMove::Update(DAvezodStateRecord& record)
{
    if (record.data != nullptr) PlayLooping(*record.data, record.data->neutralClip);
    return true;
}

namespace {
// Starts a cite of the given clip.
void StartCite(DAvezodStateRecord& record, const std::string& clip, float endFraction, bool rootMotion)
{
    DAvezodData& data = *record.data;
    data.citeInProgress = 1;
    // The cite is set up before the change of state, so that it has its clip and end fraction when
    // it is entered.
    data.states->cite.Setup(clip, endFraction, rootMotion);
    record.controller->ChangeState(&data.states->cite);
}

// Plays a cloth change once on torero and tool and returns to the state.
void ExecChange(DAvezodStateRecord& record, const char* clip, DAvezodGenericState* back)
{
    DAvezodData& data = *record.data;
    if (data.anim != nullptr) data.anim->PlayClip(clip, clip, false, true);
    if (data.tool != nullptr) data.tool->PlayClip(clip);
    // The change counts as done at 0.9 of the clip, and back is the state that follows.
    data.states->execClip.Setup(clip, 0.9f, back, false);
    record.controller->ChangeState(&data.states->execClip);
}

// StartCite and ExecChange use data, states and controller without testing them, so every handler
// that calls them has to pass this check first.
bool Ready(const DAvezodStateRecord& record)
{
    return record.data != nullptr && record.data->states != nullptr && record.controller != nullptr;
}

// Null when there is no tool or when the tool is not a cloth; callers must allow for both.
GTrapo* Cloth(const DAvezodData& data)
{
    return dynamic_cast<GTrapo*>(data.tool);
}
}  // namespace

// In the changed position the clip name is fixed and record 2 supplies just the end fraction.
// Otherwise record 1 serves a bull in front and record 0 the rest.
void DAvezodStateNoMove1::OnCiteStart(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    const DAvezodRecords& r = record.data->records;
    const GTrapo* cloth = Cloth(*record.data);
    if (cloth != nullptr && cloth->IsChanged()) {
        StartCite(record, "Cite_Capote_Back", r.citeCapote[2].f1, false);
    } else {
        const DAvezodClip& cite = r.citeCapote[record.data->bullInFront ? 1 : 0];
        StartCite(record, cite.name, cite.f1, false);
    }
}

// Flips the cloth first and derives everything else from the new position, so walk records,
// neutral names and the running ban agree with it before the clip starts.
void DAvezodStateNoMove1::OnChange(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    GTrapo* cloth = Cloth(data);
    if (cloth == nullptr) return;
    cloth->ToggleChanged();
    const bool changed = cloth->IsChanged();
    data.runningDisabled = changed ? 1 : 0;
    data.walkRecords = changed ? &data.records.walkCapoteChanged : &data.records.walkCapote;
    // The neutral names lie in one array, the normal position from index 0 and the changed one
    // from index 2.
    data.neutralNames = data.records.capoteNeutral.data() + (changed ? 2 : 0);
    ExecChange(record, changed ? "Capote_Backward" : "Capote_Forward", this);
}

void DAvezodStateNoMove2::OnCiteStart(DAvezodStateRecord& record)
{
    if (!Ready(record) || record.kind > 2 || record.side > 1) return;
    // Three kinds for each side: side 1 with kind 2 gives 1 * 3 + 2 = 5, the highest index the
    // check above lets through. Kinds 1 and 2 move him by root motion, while kind 0 stays in
    // place.
    const DAvezodClip& cite = record.data->records.citeBanderillas[record.side * 3 + record.kind];
    StartCite(record, cite.name, cite.f2, record.kind != 0);
}

// A crossed cite takes precedence over the class of the muleta whenever CanCrossCite allows it.
// Both families keep separate records for the unchanged and the changed hand.
void DAvezodStateNoMove3::OnCiteStart(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    const GTrapo* cloth = Cloth(data);
    const bool left = cloth != nullptr && cloth->IsChanged();
    if (CanCrossCite(data)) {
        const DAvezodClip& crossed = data.records.citeCruzar[left ? 1 : 0];
        StartCite(record, crossed.name, crossed.f1, false);
        return;
    }
    // A class outside 0 to 2 is treated as 0, which keeps the index within the hand's three
    // records. The changed hand with class 2 gives 3 + 2 = 5.
    const std::size_t cls = data.muletaClass >= 0 && data.muletaClass <= 2 ? static_cast<std::size_t>(data.muletaClass) : 0;
    const DAvezodClip& cite = data.records.citeMuleta[(left ? 3 : 0) + cls];
    StartCite(record, cite.name, cite.f1, false);
}

// Swaps the walk and the run records together, so that his speeds and clips match the new hand.
// Unlike the capote's change, it leaves runningDisabled alone.
void DAvezodStateNoMove3::OnChange(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    GTrapo* cloth = Cloth(data);
    if (cloth == nullptr) return;
    cloth->ToggleChanged();
    const bool left = cloth->IsChanged();
    data.walkRecords = left ? &data.records.walkMuletaLeft : &data.records.walkMuletaRight;
    data.runRecords = left ? &data.records.runMuletaLeft : &data.records.runMuletaRight;
    ExecChange(record, left ? "Cambiar_Muleta_Right_Left" : "Cambiar_Muleta_Left_Right", this);
}
