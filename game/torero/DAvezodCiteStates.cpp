// The cite and the single-clip states.
#include "engine/core/j4Transform.h"
#include "framework/GSoundManager.h"
#include "game/shell/GJ4AnimController.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrasto.h"

namespace {
// The tool's copy of the clip follows the torero's.
void FollowWithTool(DAvezodData& data, const std::string& clip)
{
    // The tool's clip time is copied from the torero's instead of being advanced on its own, so
    // the two cannot drift apart.
    if (data.tool != nullptr && data.anim != nullptr) {
        data.tool->SetClipTime(clip.c_str(), data.anim->GetClipTime(clip.c_str()));
    }
}

// The clip's root motion moves the torero; motion into obstacles is undone.
void ApplyRootMotion(DAvezodData& data, const std::string& clip)
{
    if (data.anim == nullptr || data.root == nullptr) return;
    // The position must be saved before the root motion is applied, as it is what a collision goes
    // back to.
    const Vector3D saved = data.root->Translate;
    data.anim->ApplyRootMotion(clip.c_str(), false);
    DAvezodActions::RestorePositionOnCollision(data, saved);
}

void ToIdle(DAvezodStateRecord& record)
{
    if (record.controller != nullptr && record.data != nullptr && record.data->states != nullptr) {
        record.controller->ChangeState(record.data->states->currentIdle);
    }
}
}  // namespace

// Draws from the program's shared generator, so each shout also advances the sequence its other
// users see.
DAvezodStateCite::DAvezodStateCite(DAvezodStates& states) : DAvezodCatchableState(states), random_(&plat::ProgramRand15())
{
}

// Must come before the state is entered, since OnEnter plays the clip named here.
void DAvezodStateCite::Setup(const std::string& clip, float endFraction, bool rootMotion)
{
    clip_ = clip;
    endFraction_ = endFraction;
    rootMotion_ = rootMotion ? 1 : 0;
}

bool DAvezodStateCite::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // From itself: a repeat still fading out starts again from its beginning.
    if (data.anim != nullptr) data.anim->PlayClip(clip_.c_str(), clip_.c_str(), false, true);
    if (data.tool != nullptr) data.tool->PlayClip(clip_.c_str());
    // Clears the speeds left from walking or turning, so none carries over into the movement after
    // the cite.
    data.lateralSpeed = data.forwardSpeed = data.turnSpeed = 0.0f;
    return true;
}

// Until the end fraction is reached, each frame syncs the tool and applies root motion; then the
// bull is called, a shout plays and the idle state takes over. Without an animation the clip
// counts as finished, so the state cannot get stuck.
bool DAvezodStateCite::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    const bool passed = data.anim == nullptr || data.anim->AdvanceClip(clip_.c_str(), data.frameStep, endFraction_);
    if (!passed) {
        FollowWithTool(data, clip_);
        if (rootMotion_) ApplyRootMotion(data, clip_);
        return true;
    }
    // The collision flag stays set until cleared; left on, it would keep undoing motion in the
    // next state.
    data.colliding = 0;
    if (data.phase != 4) RetargetBull(data, 1);
    // The remainder picks one of kShoutCount consecutive sound ids starting at kFirstShout.
    if (data.sounds != nullptr) data.sounds->PlayOneShot(kFirstShout + random_->Next() % kShoutCount, 1, 0);
    ToIdle(record);
    return true;
}

void DAvezodStateCite::OnCiteEnd(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return;
    DAvezodData& data = *record.data;
    // Once the clip has passed kCallOffFraction the cite runs to its end; before that, or without
    // an animation, it drops to idle with no shout and no call to the bull.
    const bool committed =
        data.anim != nullptr && data.anim->AdvanceClip(clip_.c_str(), data.frameStep, kCallOffFraction);
    if (!committed) ToIdle(record);
}

bool DAvezodStateCite::OnExit(DAvezodStateRecord& record)
{
    if (rootMotion_ && record.data != nullptr && record.data->anim != nullptr) {
        record.data->anim->ResetRootMotion(clip_.c_str(), false, 0.0f, false);
    }
    return true;
}

void DAvezodStateExecClip::Setup(const std::string& clip, float endFraction, DAvezodGenericState* next,
                                 bool rootMotion)
{
    clip_ = clip;
    endFraction_ = endFraction;
    next_ = next;
    rootMotion_ = rootMotion ? 1 : 0;
}

bool DAvezodStateExecClip::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    const bool passed = data.anim == nullptr || data.anim->AdvanceClip(clip_.c_str(), data.frameStep, endFraction_);
    // Runs before the state change, so the tool also matches the torero on the clip's last frame.
    FollowWithTool(data, clip_);
    if (passed) {
        if (record.controller != nullptr) {
            // A next state given in Setup wins; otherwise the idle is looked up only now, so a
            // change of currentIdle during the clip is respected.
            record.controller->ChangeState(next_ != nullptr                ? next_
                                           : data.states != nullptr ? data.states->currentIdle
                                                                    : nullptr);
        }
    } else if (rootMotion_) {
        ApplyRootMotion(data, clip_);
    }
    return true;
}

bool DAvezodStateExecClip::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    // Cleared on exit rather than at the clip's end, so it also happens when another state
    // interrupts the clip.
    record.data->colliding = 0;
    if (record.data->anim != nullptr) record.data->anim->ResetRootMotion(clip_.c_str(), false, 0.0f, false);
    return true;
}
