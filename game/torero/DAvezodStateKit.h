#pragma once
// Small steps the states of play share: clips on torero and tool, root
// motion, the torero's events and the way back to idle.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/j4Transform.h"
#include "framework/GSubject.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrasto.h"

namespace DAvezodKit {

// Played from itself: a clip judged by a fraction starts again from its
// beginning even while an earlier play still fades out.
inline void PlayOnTorero(DAvezodData& data, const std::string& clip, bool loop)
{
    if (data.anim != nullptr && !clip.empty()) data.anim->PlayClip(clip.c_str(), clip.c_str(), loop, true);
}

inline void PlayOnBoth(DAvezodData& data, const std::string& clip, bool loop)
{
    PlayOnTorero(data, clip, loop);
    if (data.tool != nullptr && !clip.empty()) data.tool->PlayClip(clip.c_str());
}

// Advances the clip by the frame step; true once it passed the fraction (or
// when there is nothing to play).
inline bool Passes(DAvezodData& data, const std::string& clip, float fraction)
{
    return data.anim == nullptr || data.anim->AdvanceClip(clip.c_str(), data.frameStep, fraction);
}

// Whether the clip is already past the fraction, without advancing it.
inline bool IsPast(DAvezodData& data, const std::string& clip, float fraction)
{
    return data.anim == nullptr || data.anim->AdvanceClip(clip.c_str(), 0.0f, fraction);
}

inline void ToolFollows(DAvezodData& data, const std::string& clip)
{
    if (data.tool != nullptr && data.anim != nullptr) {
        data.tool->SetClipTime(clip.c_str(), data.anim->GetClipTime(clip.c_str()));
    }
}

// The clip's root motion moves the torero; motion into obstacles is undone.
inline void RootMotion(DAvezodData& data, const std::string& clip)
{
    if (data.anim == nullptr || data.root == nullptr) return;
    const Vector3D saved = data.root->Translate;
    data.anim->ApplyRootMotion(clip.c_str(), false);
    DAvezodActions::RestorePositionOnCollision(data, saved);
}

inline void ResetRootMotion(DAvezodData& data, const std::string& clip)
{
    if (data.anim != nullptr && !clip.empty()) data.anim->ResetRootMotion(clip.c_str(), false, 0.0f, false);
}

inline bool Ready(const DAvezodStateRecord& record)
{
    return record.data != nullptr && record.data->states != nullptr && record.controller != nullptr;
}

inline void ChangeTo(DAvezodStateRecord& record, DAvezodGenericState* state)
{
    if (record.controller != nullptr && state != nullptr) record.controller->ChangeState(state);
}

inline void ToIdle(DAvezodStateRecord& record)
{
    if (record.data != nullptr && record.data->states != nullptr) ChangeTo(record, record.data->states->currentIdle);
}

// Between the torero's root and the bull's node; 0 when either is missing.
inline float BullDistance(const DAvezodData& data)
{
    if (data.root == nullptr || data.bullNode == nullptr) return 0.0f;
    return std::sqrt(Vector3D::LengthSquared(GetNodePosition(data.bullNode) - GetNodePosition(data.root)));
}

// Sends one torero event through the torero's subject.
inline void Send(DAvezodData& data, std::uint32_t id, std::int32_t pase = 0, float distance = 0.0f,
                 std::uint8_t result = 0)
{
    if (data.source == nullptr) return;
    DAvezodBullFightEvent event(data.source, id);
    event.pase = pase;
    event.distance = distance;
    event.result = result;
    SendEvent(event);
}

inline void ClearSpeeds(DAvezodData& data)
{
    data.lateralSpeed = data.forwardSpeed = data.turnSpeed = 0.0f;
}

}  // namespace DAvezodKit
