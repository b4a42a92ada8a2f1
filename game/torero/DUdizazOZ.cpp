/*
 * Turns input events into calls on the current torero state and lets that state act through one
 * shared record. HandleCommonInput copies the event, its rule and its action name into record_,
 * then calls the state, which receives nothing but that record. ChangeState and ReturnToIdle
 * switch the state, and UpdateCommon refreshes the bull and shelter facts before the state's own
 * update. The states belong to the set passed in, so the controller only points at them.
 */
#include "game/torero/DUdizazOZ.h"

#include <algorithm>

#include "framework/GInputButton.h"
#include "framework/GInputLogic.h"
#include "framework/GInputRule.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4Follower.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/GTrapo.h"
#include "game/torero/GTrasto.h"

namespace {
constexpr std::uint32_t kInputActionEvent = 0x20000;

// The walk a run becomes when running is disabled.
const char* WalkForRun(const std::string& action)
{
    if (action == "T_RUN_FORWARD") return "T_WALK_FORWARD";
    if (action == "T_RUN_BACKWARD") return "T_WALK_BACKWARD";
    if (action == "T_RUN_RIGHT") return "T_WALK_RIGHT";
    if (action == "T_RUN_LEFT") return "T_WALK_LEFT";
    return nullptr;
}

bool IsMoveAction(const std::string& action)
{
    return action == "T_WALK_FORWARD" || action == "T_WALK_BACKWARD" || action == "T_WALK_RIGHT" ||
           action == "T_WALK_LEFT" || action == "T_ROTATE_RIGHT" || action == "T_ROTATE_LEFT";
}
}  // namespace

// The idle state is current from the start, but its OnEnter is not run here; only ChangeState
// calls OnEnter.
DUdizazOZ::DUdizazOZ(DAvezodStates& states, DAvezodData* data) : states_(states), state_(states.currentIdle)
{
    record_.data = data;
    record_.controller = this;
}

DUdizazOZ::~DUdizazOZ()
{
    // No burladero keeps a controller that is gone.
    if (record_.data != nullptr && record_.data->burladeros != nullptr) {
        for (std::size_t i = 0; i < record_.data->burladeros->Size(); ++i) {
            record_.data->burladeros->At(i)->RemoveOccupant(this);
        }
    }
}

bool DUdizazOZ::ObserveInput()
{
    return Observe(kInputActionEvent);
}

bool DUdizazOZ::StopObservingInput()
{
    return StopObserving(kInputActionEvent);
}

void DUdizazOZ::OnBurladeroNotice(std::int32_t argument, std::int32_t value)
{
    // The casts keep the bits, so a notice of -1 reaches the state as 4294967295.
    record_.noticeArgument = static_cast<std::uint32_t>(argument);
    record_.noticeValue = static_cast<std::uint32_t>(value);
    if (state_ != nullptr) state_->OnBurladeroNotice(record_);
}

bool DUdizazOZ::ChangeState(DAvezodGenericState* state)
{
    // A null target is refused before OnExit, so the current state stays current and undisturbed.
    if (state == nullptr) {
        return false;
    }
    if (state_ != nullptr) state_->OnExit(record_);
    state_ = state;
    // The switch has already happened when OnEnter answers, so a false result does not bring the
    // old state back. Changing to the state that is already current runs its OnExit and OnEnter
    // too.
    return state->OnEnter(record_);
}

void DUdizazOZ::SendCogida()
{
    if (state_ != nullptr) state_->OnCogida(record_);
}

bool DUdizazOZ::ExitState()
{
    return state_ != nullptr ? state_->OnExit(record_) : true;
}

bool DUdizazOZ::IsCapoteChanged() const
{
    const DAvezodData* data = record_.data;
    if (data == nullptr || data->inSchool || data->phase != 2) return false;
    const auto* capote = dynamic_cast<const GTrapo*>(data->tool);
    return capote != nullptr && capote->IsChanged();
}

void DUdizazOZ::HandleCommonInput(const GEvent& event)
{
    if (event.GetId() != kInputActionEvent) return;
    const auto* input = dynamic_cast<const GInputLogicEvent*>(&event);
    if (input == nullptr || input->GetRule() == nullptr) return;
    // The event is recorded only once it has proved to be an input event with a rule. The tercio
    // controllers compare record_.event with their own event to learn whether record_.action
    // belongs to it.
    record_.event = &event;
    record_.rule = input->GetRule();
    record_.action = input->GetActionName();
    DAvezodData* data = record_.data;
    if (data == nullptr) return;
    // This is a reference into the record, not a copy: when a run is rewritten to a walk below,
    // the later comparisons see the walk's name.
    const std::string& action = record_.action;

    if (action == "T_MOVE_NECK_START") {
        neckMoving_ = 1;
        DAvezodActions::ResetNeck(*data);
    } else if (action == "T_MOVE_NECK") {
        // The keys steer the neck through the rule's previous action (a walk
        // or a turn held with the neck key).
        const GInputRule* rule = input->GetRule();
        const std::string& direction = rule->previousRules.empty() ? action : rule->previousRules.front()->name;
        DAvezodActions::MoveNeck(*data, &event, direction, true);
    } else if (action == "T_MOVE_NECK_END") {
        neckMoving_ = 0;
        DAvezodActions::StartNeckReturn(*data);
    }

    // While the neck moves, walks, runs, jumps and alignment are held back from the state.
    // T_MOVE_NECK_END clears the flag first, and the actions in the second chain below are handled
    // either way.
    if (!neckMoving_ && state_ != nullptr) {
        if (IsMoveAction(action)) {
            state_->OnMove(record_);
        } else if (const char* walk = WalkForRun(action)) {
            // The state sees the walk; the event itself goes on unchanged to
            // every other observer.
            if (data->runningDisabled) {
                auto* logic = dynamic_cast<GInputLogic*>(event.GetSource());
                const std::vector<GInputRule*> rules =
                    logic != nullptr ? logic->GetRules(walk) : std::vector<GInputRule*>{};
                // The rule is swapped to match the new name where the source has one for the walk.
                // Without one, the state gets the walk's name with the run's rule.
                if (!rules.empty()) record_.rule = rules.front();
                record_.action = walk;
            }
            state_->OnMove(record_);
        } else if (action == "T_JUMP") {
            // With the capote changed the jump first brings it back.
            if (IsCapoteChanged()) state_->OnChange(record_);
            state_->OnJump(record_);
        } else if (action == "T_ALIGN_START") {
            if (data->follower != nullptr) data->follower->SetAlongLine(!data->follower->IsAlongLine());
        }
    }

    if (action == "T_CAPOTE_LOCATOR") {
        if (auto* cloth = dynamic_cast<GTrapo*>(data->tool)) cloth->SetLocatorVisible(!cloth->IsLocatorVisible());
    } else if (action == "T_CHANGE_FOLLOWER") {
        if (data->follower != nullptr) {
            const std::uint32_t mode = data->follower->GetMode();
            // The exclusive or swaps modes 0 and 1; a follower in another mode, such as 2, is left
            // as it is.
            if (mode == 0 || mode == 1) data->follower->SetMode(mode ^ 1u);
        }
    } else if (action == "COGIDA") {
        if (state_ != nullptr) state_->OnCogida(record_);
    } else if (action == "UNLOAD_ALL_CLIPS") {
        if (data->anim != nullptr) data->anim->UnloadAllClips();
        if (data->tool != nullptr) data->tool->UnloadAllClips();
    }
}

std::uint32_t DUdizazOZ::HoldCount(const GEvent& event)
{
    const auto* input = dynamic_cast<const GInputLogicEvent*>(&event);
    if (input == nullptr) return 0;
    std::uint32_t hold = 0;
    for (const auto& [name, button] : input->GetData().Buttons()) {
        // Buttons held for 3 and 12 polls give 12; null entries are skipped, and with no buttons
        // the result stays 0.
        if (button != nullptr) hold = std::max(hold, button->heldPolls);
    }
    return hold;
}

void DUdizazOZ::ReturnToIdle(std::uint8_t flag)
{
    if (state_ == &states_.behindBurladero || state_ == &states_.cogida || state_ == &states_.autoState) return;
    // The capote is changed back through the old state, before ChangeState runs that state's
    // OnExit.
    if (IsCapoteChanged() && state_ != nullptr) state_->OnChange(record_);
    if (DAvezodData* data = record_.data) data->lateralSpeed = data->forwardSpeed = data->turnSpeed = 0.0f;
    ChangeState(states_.currentIdle);
    // The flag is written after the switch and before OnIdle, which reads the record; OnEnter has
    // by then run without it.
    record_.idleFlag = flag;
    if (state_ != nullptr) state_->OnIdle(record_);
}

bool DUdizazOZ::UpdateCommon()
{
    if (DAvezodData* data = record_.data) {
        // A missing torero or bull node counts as the bull not being in front.
        data->bullInFront = data->root != nullptr && data->bullNode != nullptr &&
                            IsNodeOnPositiveSide(data->root, data->bullNode);
        DAvezodActions::UpdateShelterTest(*data);
        if (data->anim != nullptr && !data->neutralClip.empty()) {
            const char* clip = data->neutralClip.c_str();
            data->anim->AdvanceClip(clip, data->frameStep, 1.0f);
            // The tool is given the torero's clip time instead of being advanced by itself, so the
            // two cannot drift apart.
            if (data->tool != nullptr) data->tool->SetClipTime(clip, data->anim->GetClipTime(clip));
        }
    }
    return state_ != nullptr ? state_->Update(record_) : true;
}
