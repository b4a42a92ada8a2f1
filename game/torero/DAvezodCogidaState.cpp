// The torero caught by the bull.
#include "framework/GSoundManager.h"
#include "game/corrida/GInterfaceBull.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

// Maps side k, 0 to 3, to a cogida record of the current phase, and gives null for another side or
// phase. The school keeps one table: 0 to 3 and 4 to 7 for phases 2 and 3, normal and changed,
// then 8 to 11 and 12 to 15 for phase 4.
const DAvezodClip* DAvezodStateCogida::PickRecord(const DAvezodData& data, std::int32_t k)
{
    if (k < 0 || k > 3) return nullptr;
    const auto i = static_cast<std::size_t>(k);
    const DAvezodRecords& r = data.records;
    const bool school = data.inSchool != 0;
    if (data.phase == 2 || data.phase == 3) {
        const bool changed = data.walkRecords == &r.walkCapoteChanged;
        if (changed) return school ? &r.cogidaEscuela[4 + i] : &r.cogidaAtras[i];
        return school ? &r.cogidaEscuela[i] : &r.cogida[i];
    }
    if (data.phase == 4) {
        // In school, with the cloth changed and side 2, the index is 8 + 4 + 2 = 14; outside
        // school it is 4 + 2 = 6.
        const std::size_t hand = DAvezodActions::IsClothChanged(data) ? 4 : 0;
        return school ? &r.cogidaEscuela[8 + hand + i] : &r.cogidaTurned[hand + i];
    }
    return nullptr;
}

// The side is judged once, here. Update works from clip_ and end_, so a bull that turns afterwards
// does not switch the clip.
bool DAvezodStateCogida::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    const Vector3D horns = data.bullNode != nullptr ? GetNodeAxisZ(data.bullNode) : Vector3D{0.0f, 0.0f, 1.0f};
    if (const DAvezodClip* picked = PickRecord(data, GetCogidaSide(data, horns))) {
        clip_ = picked->name;
        end_ = picked->f2;
    }
    PlayOnBoth(data, clip_, true);
    if (data.follower != nullptr) {
        // Kept for OnExit, which puts the follower's setting back as it was found.
        savedAlongLine_ = data.follower->IsAlongLine() ? 1 : 0;
        data.follower->SetAlongLine(false);
    }
    if (data.sounds != nullptr) data.sounds->PlaySound(DAvezod::kSoundId, 0, 1);
    return true;
}

bool DAvezodStateCogida::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (Passes(data, clip_, end_)) {
        ChangeTo(record, data.inSchool ? data.states->currentIdle
                                       : static_cast<DAvezodGenericState*>(&states_.behindBurladero));
        return true;
    }
    ToolFollows(data, clip_);
    RootMotion(data, clip_);
    return true;
}

bool DAvezodStateCogida::OnExit(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (data.follower != nullptr) {
        data.follower->ClearModeBits(1);
        data.follower->SetAlongLine(savedAlongLine_ != 0);
    }
    if (!data.inSchool) DAvezodShelter::PlaceInBurladero(data);
    data.colliding = 0;
    auto* capote = dynamic_cast<GTrapo*>(data.tool);
    // ToggleChanged flips the position, so IsChanged has to be tested first: a capote already in
    // the normal position would be turned away from it.
    if (!data.inSchool && data.phase == 2 && capote != nullptr && capote->IsChanged()) {
        // Back to the normal position, as the change does, without its clip.
        capote->ToggleChanged();
        data.runningDisabled = 0;
        data.walkRecords = &data.records.walkCapote;
        data.neutralNames = data.records.capoteNeutral.data();
    }
    // With no life left, the end of the cogida is not announced.
    if (data.life > 0) Send(data, TORERO_COGIDA_END);
    return true;
}
