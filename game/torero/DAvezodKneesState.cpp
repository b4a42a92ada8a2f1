// On his knees with the capote: the portagayola.
#include "framework/GSoundManager.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

namespace {
const std::string kKneelDown = "Arrodillarse";
const std::string kKneeling = "Arrodillado";
const std::string kGetUp = "Levantarse";
}  // namespace

// Installs the kneeling walk and turn records until OnExit. The movement mask is cleared so that
// directions gathered before the kneeling do not choose a clip here.
bool DAvezodStateKnees::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    ClearMask();
    data.walkRecords = &data.records.kneeWalk;
    data.turnRecords = &data.records.kneeTurn;
    kneelingDown_ = 1;
    gettingUp_ = pasePlaying_ = citePending_ = counted_ = 0;
    clip_.clear();
    PlayOnBoth(data, kKneelDown, false);
    return true;
}

bool DAvezodStateKnees::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // A requested cite waits until the one in progress is over, then takes this whole frame. The
    // flag is raised after the shout, which keeps one request from shouting twice.
    if (citePending_ && !data.citeInProgress) {
        if (data.sounds != nullptr && data.states != nullptr) {
            // The remainder runs from 0 to kShoutCount - 1, so a draw equal to kShoutCount gives
            // kFirstShout again.
            const std::uint32_t draw = data.states->cite.GetRandom().Next();
            data.sounds->PlayOneShot(static_cast<std::int32_t>(DAvezodStateCite::kFirstShout +
                                                               draw % DAvezodStateCite::kShoutCount),
                                     1, 0);
        }
        citePending_ = 0;
        data.citeInProgress = 1;
        return true;
    }
    if (!pasePlaying_) {
        if (kneelingDown_) {
            if (Passes(data, kKneelDown, 0.7f)) {
                kneelingDown_ = 0;
                data.neutralClip = kKneeling;
                PlayOnBoth(data, kKneeling, true);
            }
        } else if (gettingUp_) {
            if (Passes(data, kGetUp, 0.8f)) ToIdle(record);
        } else {
            // Nothing moves him here: the move update keeps the kneeling
            // clip and brings what speed is left to rest.
            DAvezodStateMove::Update(record);
        }
        return true;
    }
    if (!Passes(data, clip_, end_)) {
        ToolFollows(data, clip_);
        RootMotion(data, clip_);
        return true;
    }
    // Sent once the pase has played to its end fraction, and only if the bull was attacking when
    // it began.
    if (counted_) Send(data, TORERO_PASE_SCORED, CapotePaseId(static_cast<std::int32_t>(kPortagayola)));
    if (data.follower != nullptr) data.follower->StartAimTransition();
    ToIdle(record);
    return true;
}

// Plays the portagayola of the given side, 0 right or 1 left. Other pases are ignored on the
// knees.
void DAvezodStateKnees::OnPase(DAvezodStateRecord& record)
{
    // A second portagayola while one plays would restart it mid-clip.
    if (record.data == nullptr || record.pase != kPortagayola || record.side > 1 || pasePlaying_) return;
    DAvezodData& data = *record.data;
    pasePlaying_ = 1;
    const DAvezodClip& portagayola = data.records.capotePase[record.side][kPortagayola];
    clip_ = portagayola.name;
    end_ = portagayola.f2;
    ResetRootMotion(data, clip_);
    PlayOnTorero(data, clip_, false);
    if (data.follower != nullptr) data.follower->ClearModeBits(1);
    if (auto* cloth = dynamic_cast<GTrapo*>(data.tool)) cloth->SetHandOffset(record.side == 0 ? 1.0f : -1.0f);
    if (data.tool != nullptr) data.tool->PlayClip(clip_.c_str());
    // Fixed at the start: a bull that begins or stops attacking during the pase does not change
    // how it is reported.
    counted_ = data.bullAttacking;
    if (data.inSchool) data.paseInProgress = 1;
}

// Letting go before kCommit cancels the pase: he returns to the kneeling clip, nothing is sent and
// a new pase may start. Later than that the clip plays on to its end, and a pase that does not
// count is reported here as unscored.
void DAvezodStateKnees::OnPaseEnd(DAvezodStateRecord& record)
{
    if (record.data == nullptr || !pasePlaying_ || clip_.empty()) return;
    DAvezodData& data = *record.data;
    if (!Passes(data, clip_, kCommit)) {
        data.colliding = 0;
        pasePlaying_ = 0;
        PlayOnBoth(data, kKneeling, true);
        return;
    }
    if (!counted_) Send(data, TORERO_PASE_UNSCORED, CapotePaseId(static_cast<std::int32_t>(kPortagayola)));
}

// Only notes the request; Update starts the cite when none is in progress.
void DAvezodStateKnees::OnCiteStart(DAvezodStateRecord&)
{
    citePending_ = 1;
}

// Withdraws a request that Update has not yet taken up. A cite already started is not ended here.
void DAvezodStateKnees::OnCiteEnd(DAvezodStateRecord&)
{
    citePending_ = 0;
}

// Refused while he is still going down, so the get-up clip cannot cut into the kneeling clip
// before its 0.7 mark.
void DAvezodStateKnees::OnJump(DAvezodStateRecord& record)
{
    if (record.data == nullptr || kneelingDown_) return;
    gettingUp_ = 1;
    PlayOnBoth(*record.data, kGetUp, false);
}

// Puts back the standing capote walk and turn records; otherwise he would go on moving at kneeling
// speeds.
bool DAvezodStateKnees::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    ResetRootMotion(data, clip_);
    data.walkRecords = &data.records.walkCapote;
    data.turnRecords = &data.records.turn;
    data.colliding = 0;
    data.bullAttacking = 0;
    return true;
}
