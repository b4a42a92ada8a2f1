// The three per-tercio controllers: the player's pase and cite actions and
// the bull's reports become the state events of the torero.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/j4Transform.h"
#include "framework/GEvent.h"
#include "framework/GSubject.h"
#include "game/corrida/DAvezodBullFightEvent.h"
#include "game/corrida/GBullBullFightEvent.h"
#include "game/shell/GJ4NodeHelpers.h"
#include "game/shell/GJ4AnimController.h"
#include "game/shell/GJ4ObjBase.h"
#include "game/torero/DAvezodActions.h"
#include "game/torero/DAvezodData.h"
#include "game/torero/DAvezodStates.h"
#include "game/torero/DUdizazOZ.h"
#include "game/torero/GTrapo.h"

namespace {
constexpr std::uint32_t kInputActionEvent = 0x20000;
constexpr std::uint32_t kBullTouchedCapote = 0x40000A;
constexpr std::uint32_t kBanderillasPlaced = 0x400002, kBanderillasMissed = 0x400003;
constexpr std::uint32_t kSwordIn = 0x400004, kKillMissed = 0x400005;

// One pase action: its name, the side and the pase index it selects.
struct PaseRow {
    std::string_view action;
    std::uint32_t side, index;
};

// Side 0 is right and 1 is left, so T_GAONERA_LEFT gives side 1, index 4. The capote's indices
// form one series across its tables: 4 and 11 here, 9 for the kneeling pase, and 12 and 13 set
// directly in Notify.
constexpr PaseRow kCapoteChanged[] = {
    {"T_MARIPOSA_RIGHT", 0, 11}, {"T_MARIPOSA_LEFT", 1, 11}, {"T_GAONERA_RIGHT", 0, 4}, {"T_GAONERA_LEFT", 1, 4}};
constexpr PaseRow kCapote[] = {
    {"T_VERONICA_RIGHT", 0, 0},  {"T_VERONICA_LEFT", 1, 0},  {"T_BELMONTINA_RIGHT", 0, 1},
    {"T_BELMONTINA_LEFT", 1, 1}, {"T_NAVARRA_RIGHT", 0, 2},  {"T_NAVARRA_LEFT", 1, 2},
    {"T_CHICUELINA_RIGHT", 0, 3}, {"T_CHICUELINA_LEFT", 1, 3}, {"T_DELANTAL_RIGHT", 0, 5},
    {"T_DELANTAL_LEFT", 1, 5},   {"T_LARGA_CORDOBESA_RIGHT", 0, 6}, {"T_LARGA_CORDOBESA_LEFT", 1, 6},
    {"T_LARGA_RIGHT", 0, 7},     {"T_LARGA_LEFT", 1, 7},     {"T_FAROL_RIGHT", 0, 8},
    {"T_FAROL_LEFT", 1, 8},      {"T_CAPOTAZO_RIGHT", 0, 10}, {"T_CAPOTAZO_LEFT", 1, 10}};
// These names also stand in kCapote with index 0; the kneeling state is what turns the same action
// into index 9.
constexpr PaseRow kKneeling[] = {{"T_VERONICA_RIGHT", 0, 9}, {"T_VERONICA_LEFT", 1, 9}};

// Muleta pases by position class (front, side, back).
constexpr PaseRow kMuletaFront[] = {
    {"T_VUELTA_RIGHT", 0, 0},  {"T_VUELTA_LEFT", 1, 0}, {"T_TELEFONO_RIGHT", 0, 1}, {"T_TELEFONO_LEFT", 1, 1},
    {"T_DERECHAZO", 0, 2},     {"T_NATURAL", 1, 2},     {"T_TESTUD_LEFT", 1, 3},    {"T_DESPRECIO", 1, 4}};
// Indices start again at 0 in each muleta table, so an index identifies a pase only together with
// the muleta class: 0 is T_PEDRESINA here but T_VUELTA in the front table.
constexpr PaseRow kMuletaSide[] = {{"T_PEDRESINA", 0, 0}, {"T_DOBLON_RIGHT", 0, 1}, {"T_DOBLON_LEFT", 1, 1}};
constexpr PaseRow kMuletaBack[] = {
    {"T_DOBLON_PECHO_RIGHT", 0, 0}, {"T_DOBLON_PECHO_LEFT", 1, 0}, {"T_ABANICO_RIGHT", 0, 1},
    {"T_ABANICO_LEFT", 1, 1},       {"T_PECHO_RIGHT", 0, 2},       {"T_PECHO_LEFT", 1, 2},
    {"T_MOLINETE_RIGHT", 0, 3},     {"T_MOLINETE_LEFT", 1, 3},     {"T_TRINCHERAZO", 0, 4},
    {"T_KIKIRIKI", 1, 5}};
// With the muleta in the right hand only.
constexpr PaseRow kTiron{"T_TIRON", 0, 5};

// Taking the array by reference keeps its length N. The result points into the constant table, or
// is null when no row has the name.
template <std::size_t N>
const PaseRow* FindPase(const PaseRow (&rows)[N], const std::string& action)
{
    for (const PaseRow& row : rows) {
        if (row.action == action) return &row;
    }
    return nullptr;
}

void SetNodeVisible(GJ4ObjBase* object, bool visible)
{
    if (object != nullptr && object->GetNode() != nullptr) object->GetNode()->Visible = visible ? 1 : 0;
}

float DistanceToBull(const DAvezodData& data)
{
    // With either node missing the distance reads 0, the same as standing on the bull.
    if (data.root == nullptr || data.bullNode == nullptr) return 0.0f;
    return Vector3D::Length(GetNodePosition(data.bullNode) - GetNodePosition(data.root));
}

// The run gauge's fill in percent; a gauge without length reads full.
float HoldProgress(std::uint32_t hold, std::int32_t gaugeLength)
{
    if (gaugeLength <= 0) return 100.0f;
    // A hold of 30 polls on a gauge of 40 gives 75; 60 polls would give 150 and is capped at 100.
    // The test above also keeps a zero length out of the division.
    return std::min(100.0f, static_cast<float>(hold) * 100.0f / static_cast<float>(gaugeLength));
}

// TORERO_PASE_SCORED for a pase judged by the bull's report.
void SendScored(const DAvezodData& data, std::int32_t pase, std::int32_t banderillas)
{
    // Without a source there is nobody to send the event from, so the score is dropped silently.
    if (data.source == nullptr) return;
    DAvezodBullFightEvent scored(data.source, TORERO_PASE_SCORED);
    scored.pase = pase;
    scored.distance = DistanceToBull(data);
    scored.banderillas = banderillas;
    SendEvent(scored);
}
}  // namespace

bool DUdizazOZ::IsClothChanged() const
{
    const auto* cloth = record_.data != nullptr ? dynamic_cast<const GTrapo*>(record_.data->tool) : nullptr;
    return cloth != nullptr && cloth->IsChanged();
}

bool DUdizazOZ::IsCiteFree() const
{
    // Missing data counts as not free, so a caller that gets true may use record_.data without
    // another test.
    return record_.data != nullptr && !record_.data->citeInProgress && record_.data->citeAllowed;
}

bool DUdizazOZ::IsPaseFree() const
{
    return record_.data != nullptr && !record_.data->paseInProgress && record_.data->paseAllowed;
}

void DUdizazOZ::SendPase(std::uint32_t side, std::uint32_t index)
{
    // OnPase takes only the record, so side and index must be in place before the call.
    record_.side = side;
    record_.pase = index;
    if (state_ != nullptr) state_->OnPase(record_);
}

// True means the name was recognised, not that something happened: T_CITE_START returns true even
// when no cite is free, which stops the caller from trying it as a pase.
bool DUdizazOZ::HandleClothActions(const std::string& action)
{
    DAvezodData* data = record_.data;
    if (data == nullptr || state_ == nullptr) return false;
    if (action == "T_PASE1_END") {
        // The flag is cleared before the state is told, so OnPaseEnd already finds the pase over.
        data->paseInProgress = 0;
        state_->OnPaseEnd(record_);
    } else if (action == "T_CITE_START") {
        if (IsCiteFree()) state_->OnCiteStart(record_);
    } else if (action == "T_CITE_END") {
        data->citeInProgress = 0;
        state_->OnCiteEnd(record_);
    } else if (action == "T_CHANGE") {
        state_->OnChange(record_);
    } else {
        return false;
    }
    return true;
}

void DUdizazOZ::FollowNeutral(const std::string& name)
{
    DAvezodData* data = record_.data;
    // Comparing with the current name keeps the clip from being restarted on each update. The idle
    // test leaves the clips of other states alone.
    if (data == nullptr || state_ != states_.currentIdle || name.empty() || name == data->neutralClip) return;
    data->neutralClip = name;
    if (data->anim != nullptr) data->anim->PlayClip(name.c_str(), nullptr, true, true);
    if (data->tool != nullptr) data->tool->PlayClip(name.c_str());
}

// --- capote ---------------------------------------------------------------

bool DUdizazOZ1::ObserveBullEvents()
{
    return Observe(kBullTouchedCapote);
}

bool DUdizazOZ1::StopObservingBullEvents()
{
    return StopObserving(kBullTouchedCapote);
}

void DUdizazOZ1::Notify(const GEvent& event)
{
    HandleCommonInput(event);
    if (event.GetId() == kBullTouchedCapote) {
        record_.event = &event;
        // Contact has no side of its own, so record_.side keeps whatever the last pase put there.
        record_.pase = 13;
        if (state_ != nullptr) state_->OnBullContact(record_);
        return;
    }
    // If HandleCommonInput did not take this event, record_.action still holds an earlier action
    // and must not be acted on.
    if (event.GetId() != kInputActionEvent || record_.data == nullptr || record_.event != &event) return;
    const std::string& action = record_.action;
    // The cloth actions come before the pase test because T_PASE1_END has to get through while a
    // pase is in progress; it is what clears that flag.
    if (HandleClothActions(action) || !IsPaseFree()) return;
    // On the knees only the two kneeling rows count, and other pases are dropped rather than
    // looked up in the standing tables.
    if (state_ == &states_.knees) {
        if (const PaseRow* row = FindPase(kKneeling, action)) SendPase(row->side, row->index);
        return;
    }
    if (IsClothChanged()) {
        if (const PaseRow* row = FindPase(kCapoteChanged, action)) SendPase(row->side, row->index);
    } else if (const PaseRow* row = FindPase(kCapote, action)) {
        SendPase(row->side, row->index);
    } else if (action == "T_QUITE") {
        // The action names no side, so the bull's position decides: 1 with the bull in front,
        // otherwise 0.
        SendPase(record_.data->bullInFront ? 1 : 0, 12);
    }
}

// --- banderillas ----------------------------------------------------------

bool DUdizazOZ1::Update()
{
    // The shared update goes first because it refreshes bullInFront, which then picks entry 1 or 0
    // of the neutral names. A clip changed here is therefore first advanced on the next update.
    const bool result = UpdateCommon();
    if (record_.data != nullptr && record_.data->neutralNames != nullptr) {
        FollowNeutral(record_.data->neutralNames[record_.data->bullInFront ? 1 : 0]);
    }
    return result;
}

bool DUdizazOZ2::ObserveBullEvents()
{
    // Both calls are made before the results are combined; joined directly with &&, a failed first
    // call would skip the second.
    const bool placed = Observe(kBanderillasPlaced);
    const bool missed = Observe(kBanderillasMissed);
    return placed && missed;
}

bool DUdizazOZ2::StopObservingBullEvents()
{
    // Each id is released on its own, so a failure on the first does not leave the second
    // observed.
    const bool placed = StopObserving(kBanderillasPlaced);
    const bool missed = StopObserving(kBanderillasMissed);
    return placed && missed;
}

void DUdizazOZ2::Notify(const GEvent& event)
{
    HandleCommonInput(event);
    DAvezodData* data = record_.data;
    if (data == nullptr || state_ == nullptr) return;
    if (event.GetId() == kBanderillasPlaced) {
        record_.event = &event;
        if (data->tool != nullptr) data->tool->SetVisible(false);
        // The walk and run tables now point at the sets without banderillas, which live in the
        // same data object.
        data->walkRecords = &data->records.walkBanderillasAlone;
        data->runRecords = &data->records.runBanderillasAlone;
        // With both permissions at 0, further cites and T_PASE1 are ignored until something allows
        // them again.
        data->citeAllowed = data->paseAllowed = 0;
        data->banderillasPlaced = 1;
        // The bull's count of sticks placed travels with the score and adds
        // to the total the shelter reports on.
        const auto* report = dynamic_cast<const GBullBullFightEvent*>(&event);
        // An event of another type counts as 0 sticks, yet the pase is still scored. With a total
        // of 4, a report of 2 makes 6.
        const std::int32_t placed = report != nullptr ? report->parameter : 0;
        data->banderillasTotal += placed;
        SendScored(*data, DAvezodActions::BanderillasPaseId(data->banderillasHeight), placed);
        // The state is told last, so it finds the tool hidden and the total already raised.
        state_->OnBullEvent(record_);
        return;
    }
    if (event.GetId() != kInputActionEvent || record_.event != &event) return;
    const std::string& action = record_.action;
    if (action == "T_PASE1") {
        // Each T_PASE1 only reports how full the run gauge is; the pase itself is handed to the
        // state at T_PASE1_END.
        if (data->paseAllowed && data->source != nullptr) {
            DAvezodBullFightEvent progress(data->source, TORERO_PROGRESS);
            progress.progress = HoldProgress(HoldCount(event), data->runGaugeLength);
            SendEvent(progress);
        }
    } else if (action == "T_PASE1_END") {
        // Once the banderillas are placed paseAllowed is 0, so letting go of the button afterwards
        // does nothing.
        if (data->paseAllowed) {
            data->paseInProgress = 0;
            state_->OnPaseEnd(record_);
        }
    } else if (action == "T_CITE_END") {
        data->citeInProgress = 0;
        state_->OnCiteEnd(record_);
    } else if (IsCiteFree()) {
        struct CiteRow {
            std::string_view action;
            std::uint32_t kind, side;
        };
        static constexpr CiteRow kCites[] = {
            {"T_CITE_BANDERILLAS_FOOT_RIGHT", 1, 0}, {"T_CITE_BANDERILLAS_FOOT_LEFT", 1, 1},
            {"T_CITE_BANDERILLAS_JUMP_RIGHT", 2, 0}, {"T_CITE_BANDERILLAS_JUMP_LEFT", 2, 1}};
        if (action == "T_CITE_BANDERILLAS_NORMAL") {
            record_.kind = 0;
            // Here the bull in front gives side 0, the reverse of the capote's T_QUITE. The other
            // cites carry their side in the name.
            record_.side = data->bullInFront ? 0 : 1;
            state_->OnCiteStart(record_);
            return;
        }
        for (const CiteRow& row : kCites) {
            if (row.action == action) {
                record_.kind = row.kind;
                record_.side = row.side;
                state_->OnCiteStart(record_);
                return;
            }
        }
    }
}

// --- muleta and kill ------------------------------------------------------

bool DUdizazOZ3::ObserveBullEvents()
{
    const bool in = Observe(kSwordIn);
    const bool missed = Observe(kKillMissed);
    return in && missed;
}

bool DUdizazOZ3::StopObservingBullEvents()
{
    const bool in = StopObserving(kSwordIn);
    const bool missed = StopObserving(kKillMissed);
    return in && missed;
}

bool DUdizazOZ3::Update()
{
    if (record_.data != nullptr) DAvezodActions::GetMuletaPosition(*record_.data, IsClothChanged());
    const bool result = UpdateCommon();
    if (DAvezodData* data = record_.data) {
        // A class outside 0 to 2 falls back to 0 so that the index below stays in range.
        const std::int32_t cls = data->muletaClass >= 0 && data->muletaClass <= 2 ? data->muletaClass : 0;
        // The six names are two groups of three: class 1 with the cloth unchanged takes entry 1,
        // and class 2 with it changed takes 3 + 2 = 5.
        FollowNeutral(data->records.muletaNeutral[(IsClothChanged() ? 3 : 0) + static_cast<std::size_t>(cls)]);
    }
    return result;
}

void DUdizazOZ3::Notify(const GEvent& event)
{
    HandleCommonInput(event);
    DAvezodData* data = record_.data;
    if (data == nullptr || state_ == nullptr) return;
    if (event.GetId() == kSwordIn) {
        // The sword's node is hidden and the kill scored with no sticks; the state is not called
        // for this event.
        SetNodeVisible(data->swordObject, false);
        SendScored(*data, DAvezodActions::kKillPaseId, 0);
        return;
    }
    if (event.GetId() != kInputActionEvent || record_.event != &event) return;
    const std::string& action = record_.action;
    const bool citeWasFree = IsCiteFree();
    if (HandleClothActions(action)) {
        if (action == "T_CITE_START" && citeWasFree) return;
    } else if (IsPaseFree()) {
        const bool leftHand = IsClothChanged();
        const PaseRow* row = nullptr;
        // The muleta class chooses the only table searched, so T_PEDRESINA does nothing unless the
        // class is 1.
        switch (data->muletaClass) {
        case 0:
            row = FindPase(kMuletaFront, action);
            if (row == nullptr && action == "T_TIRON" && !leftHand) row = &kTiron;
            break;
        case 1: row = FindPase(kMuletaSide, action); break;
        case 2: row = FindPase(kMuletaBack, action); break;
        default: break;
        }
        if (row != nullptr) {
            SendPase(row->side, row->index);
        } else if (data->muletaClass == 2 && action == "T_MATAR" && leftHand && DAvezodActions::IsBullInKillZone(*data)) {
            state_->OnMatar(record_);
        }
    }
    if (state_ == &states_.muerte && action == "T_PASE1" && IsPaseFree()) {
        // Setting the flag makes IsPaseFree false, so a repeated T_PASE1 cannot start a second
        // thrust before T_PASE1_END clears it. Side and index keep their earlier values here.
        data->paseInProgress = 1;
        state_->OnPase(record_);
    }
}
