// The shelters: the walk to a burladero, its entry, the wait behind it and
// the jump over the barrera.
#include <cmath>

#include "framework/GBaseTime.h"
#include "game/corrida/GBurladero.h"
#include "game/shell/GJ4Follower.h"
#include "game/torero/DAvezod.h"
#include "game/torero/DAvezodStateKit.h"
#include "game/torero/GTrapo.h"

using namespace DAvezodKit;

namespace {
DAvezod* Torero(const DAvezodData& data)
{
    // Null when the source is missing or is another kind of subject, so callers test the result
    // before they use it.
    return dynamic_cast<DAvezod*>(data.source);
}

std::size_t Hand(const DAvezodData& data)
{
    // Index 1 stands for the changed cloth, and the muleta records are picked with it.
    return DAvezodActions::IsClothChanged(data) ? 1 : 0;
}

// Yaw of a node's forward axis on the ground plane.
float Yaw(j4Transform* node)
{
    const Vector3D f = GetNodeAxisZ(node);
    // A forward axis along +Z gives 0 and one along +X a positive quarter turn. The height part is
    // ignored, so a tilted node still gives its heading on the ground.
    return std::atan2(f.x, f.z);
}

// The entry record of the phase: (side, hurried) for capote and
// banderillas, (side, hand) for the muleta.
const DAvezodClip* EntryRecord(const DAvezodData& data, std::uint32_t side, bool hurried)
{
    const DAvezodRecords& r = data.records;
    // Sides above 1, and negative ones cast to unsigned, count as 1, which keeps the index within
    // 0 to 3. Side 1 hurried gives 3 in phase 2, and side 0 with the changed hand gives 2 in phase
    // 4.
    const std::size_t s = side > 1 ? 1 : side;
    switch (data.phase) {
    case 2: return &r.burladeroCapote[(hurried ? 1 : 0) + 2 * s];
    case 3: return &r.burladeroBanderillas[(hurried ? 1 : 0) + 2 * s];
    // The muleta has no hurried entry; its second index is the hand instead.
    case 4: return &r.burladeroMuleta[s + 2 * Hand(data)];
    default: return nullptr;
    }
}
}  // namespace

// --- the shelter walks ----------------------------------------------------

namespace DAvezodShelter {

// The barrera leads straight to the olivo state. A burladero takes two states in turn: the walk to
// the first mark, then the entry. Both are set up before the change, because their OnEnter works
// from what was stored.
void GoToShelter(DAvezodStateRecord& record)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    DAvezodStates& states = *data.states;
    if (data.shelterResult == DAvezodActions::kShelterBarrera) {
        ChangeTo(record, &states.olivo);
        return;
    }
    // The first and last marks are read below, which an empty path does not allow.
    if (data.shelterResult != DAvezodActions::kShelterBurladero || data.markPath.empty()) return;
    DAvezodRecords::Four* records = data.running ? data.runRecords : data.walkRecords;
    const std::string clip = records != nullptr ? (*records)[DAvezodRecords::kForward].name : std::string();
    // The walk state is one object shared with EnterBurladero, so its points, next state and exit
    // clip are set anew for each walk.
    states.autoState.ClearPoints();
    states.autoState.AddPointWithClip(data.markPath.front(), clip.c_str(), "", 2, 1, 2.0f, 1.0f, 0.0f, true);
    states.autoState.SetNext(&states.burladero);
    states.autoState.SetExitClip("");
    // Side and haste are fixed now, while the entry itself starts only when the walk has ended.
    states.burladero.Setup(data, static_cast<std::uint32_t>(data.approachSide), data.running != 0,
                           data.markPath.back());
    ChangeTo(record, &states.autoState);
}

// Moves the torero without any walk or clip. If the root, the burladeros or a usable mark is
// missing he stays where he is, and callers still go on to the waiting state.
void PlaceInBurladero(DAvezodData& data)
{
    if (data.root == nullptr || data.burladeros == nullptr) return;
    GBurladero* burladero = data.burladeros->FindNearest(data.root->Translate);
    if (burladero == nullptr || burladero->marks.empty()) return;
    // The middle mark: index 2 of five, and also index 2 of four.
    j4Transform* mark = burladero->marks[burladero->marks.size() / 2];
    if (mark == nullptr) return;
    const Vector3D at = GetNodePosition(mark);
    // Only the ground position comes from the mark; the torero keeps his own height.
    data.root->SetTranslate(Vector3D{at.x, data.root->Translate.y, at.z});
    data.root->SetRotate(Vector3D{0.0f, Yaw(mark), 0.0f});
    if (data.follower != nullptr) data.follower->StartAimTransition();
}

// Three ways lead to the waiting state: placed at the nearest burladero when no path is found,
// placed on the last mark when quick, or walked there with the arrival clip as the last point.
void EnterBurladero(DAvezodStateRecord& record, bool quick)
{
    if (!Ready(record)) return;
    DAvezodData& data = *record.data;
    DAvezodStates& states = *data.states;
    // Has to run before the path is tested, since the marks used below are those of this search.
    const std::int32_t side = DAvezodActions::FindBurladeroPath(data);
    if (data.markPath.empty()) {
        // No burladero within reach (sent back from mid-ring): behind the
        // nearest one at once.
        PlaceInBurladero(data);
        ChangeTo(record, &states.behindBurladero);
        return;
    }
    if (quick) {
        j4Transform* mark = data.markPath.back();
        if (data.root != nullptr) {
            const Vector3D at = GetNodePosition(mark);
            data.root->SetTranslate(Vector3D{at.x, data.root->Translate.y, at.z});
            const Vector3D forward = GetNodeAxisZ(data.root);
            const Vector3D markForward = GetNodeAxisZ(mark);
            float angle = AngleBetweenVectors(forward, markForward);
            // The angle between two vectors has no sign, so the cross product supplies the
            // direction of the turn. From +Z to +X its y is positive and the yaw grows; from +Z to
            // -X it is negative and the yaw shrinks.
            if (Vector3D::Cross(forward, markForward).y < 0.0f) angle = -angle;
            Vector3D rotate = data.root->Rotate;
            rotate.y += angle;
            data.root->SetRotate(rotate);
        }
        ChangeTo(record, &states.behindBurladero);
        return;
    }
    DAvezodStateAuto& walk = states.autoState;
    walk.ClearPoints();
    j4Transform* first = data.markPath.front();
    // A running torero gets no walking points, and his path then holds just the arrival clip.
    if (!data.running && data.walkRecords != nullptr) {
        const std::string sideWalk = (*data.walkRecords)[side == 0 ? DAvezodRecords::kRight : DAvezodRecords::kLeft].name;
        const std::string forwardWalk = (*data.walkRecords)[DAvezodRecords::kForward].name;
        walk.AddPointWithClip(first, sideWalk.c_str(), forwardWalk.c_str(), 1, 1, 1.2f, 0.8f, 0.0f, true);
        walk.AddPointWithClip(first, "", sideWalk.c_str(), 2, 0, 0.0f, 0.8f, 0.0f, true);
    }
    // The arrival is the unhurried entry even when he was running. A phase without an entry record
    // adds no point.
    if (const DAvezodClip* arrival = EntryRecord(data, static_cast<std::uint32_t>(side), false)) {
        walk.AddPoint(arrival->name.c_str());
    }
    walk.SetNext(&states.behindBurladero);
    walk.SetExitClip("");
    ChangeTo(record, &walk);
}

}  // namespace DAvezodShelter

// --- Auto -----------------------------------------------------------------

DAvezodStateAuto::DAvezodStateAuto(DAvezodStates&) {}

DAvezodStateAuto::~DAvezodStateAuto() = default;

bool DAvezodStateAuto::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // The clock is created on the first entry and reused afterwards. It is replaced only when the
    // data refers to a different source clock.
    if (data.clock != nullptr && (clock_ == nullptr || clockSource_ != data.clock)) {
        clock_.reset(data.clock->CreateClock());
        clockSource_ = data.clock;
    }
    ActorNode = data.root;
    GJ4AnimController* toolAnim = data.tool != nullptr ? data.tool->GetAnimController() : nullptr;
    Start(clock_.get(), data.anim, toolAnim, data.tool, &data.slideSet, nullptr);
    return true;
}

bool DAvezodStateAuto::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    // The follower is advanced only while it runs. Once it has stopped or reports its end, the
    // next state takes over, or the phase's idle state if none was set.
    if (!IsRunning() || !GJ4PathFollower::Update()) {
        ChangeTo(record, next_ != nullptr ? next_ : record.data->states->currentIdle);
    }
    return true;
}

bool DAvezodStateAuto::OnExit(DAvezodStateRecord& record)
{
    // An empty exit clip, as both shelter walks set, starts nothing on leaving.
    if (record.data != nullptr && !exitClip_.empty()) DAvezodKit::PlayOnBoth(*record.data, exitClip_, false);
    return true;
}

// --- Burladero ------------------------------------------------------------

void DAvezodStateBurladero::Setup(const DAvezodData& data, std::uint32_t side, bool hurried, j4Transform* mark)
{
    side_ = side;
    hurried_ = hurried ? 1 : 0;
    mark_ = mark;
    if (const DAvezodClip* entry = EntryRecord(data, side, hurried)) {
        clip_ = entry->name;
        end_ = entry->f2;
    } else {
        // With an empty clip OnEnter starts nothing on torero or tool.
        clip_.clear();
    }
}

bool DAvezodStateBurladero::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    PlayOnBoth(data, clip_, false);
    if (data.follower != nullptr) data.follower->ClearModeBits(1);
    GBurladero* burladero = data.currentBurladero;
    std::int32_t other = 0;
    if (burladero != nullptr && record.controller != nullptr) {
        GBurladeroNotifier* self = record.controller;
        bool occupied = false;
        // He does not count himself, so an entry of his own still in the list does not make the
        // place occupied.
        for (GBurladeroNotifier* occupant : burladero->occupants) occupied = occupied || occupant != self;
        if (occupied) {
            // With company he may leave only by the side he entered: side 1 stores 2, which OnMove
            // accepts for left actions alone, and side 0 stores 1 for the right. The notice to the
            // others carries the opposite number.
            other = side_ == 1 ? 2 : 1;
            burladero->NotifyOthers(0, side_ == 1 ? 1 : 2, self);
        }
        burladero->AddOccupant(self);
    }
    // Handed over even when there is no burladero, so the waiting state holds no earlier one and
    // its OnExit knows where to sign him off.
    states_.behindBurladero.SetJoined(burladero, other);
    return true;
}

bool DAvezodStateBurladero::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    // This test also advances the clip, so it is made once per update. Root motion is applied only
    // while the clip is short of its end and is reset when it passes.
    if (Passes(data, clip_, end_)) {
        ResetRootMotion(data, clip_);
        ChangeTo(record, &states_.behindBurladero);
        return true;
    }
    RootMotion(data, clip_);
    return true;
}

// --- BehindBurladero ------------------------------------------------------

bool DAvezodStateBehindBurladero::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    const DAvezodRecords& r = data.records;
    // In a phase other than 2 to 4 both exits stay null, and a later move then goes to idle
    // without a clip.
    exits_[0] = exits_[1] = nullptr;
    switch (data.phase) {
    case 2:
        waiting_ = r.burladeroCapote[4].name;
        exits_[0] = &r.burladeroCapote[5];
        exits_[1] = &r.burladeroCapote[6];
        break;
    case 3:
        waiting_ = r.burladeroBanderillas[4].name;
        exits_[0] = &r.burladeroBanderillas[5];
        exits_[1] = &r.burladeroBanderillas[6];
        break;
    case 4: {
        const std::size_t hand = Hand(data);
        // The changed hand waits in record 5 and leaves by 8 or 9; the other waits in 4 and leaves
        // by 6 or 7.
        waiting_ = r.burladeroMuleta[4 + hand].name;
        exits_[0] = &r.burladeroMuleta[6 + 2 * hand];
        exits_[1] = &r.burladeroMuleta[7 + 2 * hand];
        break;
    }
    default:
        waiting_.clear();
        break;
    }
    PlayOnBoth(data, waiting_, true);
    // His shadow casters stay out of the scene until the exit clip has ended, when Update adds
    // them again.
    if (DAvezod* torero = Torero(data)) torero->RemoveShadowCasters(data.scene);
    exit_ = 0;
    exiting_ = 0;
    // Clearing the placed flag makes this happen once per placed pair, however often he takes
    // shelter. From a total of four on, the event is sent as well.
    if (data.phase == 3 && data.banderillasPlaced) {
        if (data.banderillasTotal >= 4) Send(data, TORERO_SHELTERED);
        data.banderillasPlaced = 0;
        // A new pair in hand.
        if (data.tool != nullptr) data.tool->SetVisible(true);
        data.walkRecords = &data.records.walkBanderillas;
        data.runRecords = &data.records.runBanderillas;
        data.citeAllowed = 1;
        data.paseAllowed = 1;
    }
    if (data.tool != nullptr) data.tool->SetPlaceBetweenHands(false);
    return true;
}

void DAvezodStateBehindBurladero::OnMove(DAvezodStateRecord& record)
{
    // The first accepted direction is final; later moves are ignored until the state is entered
    // again.
    if (record.data == nullptr || exit_ != 0) return;
    const std::string& a = record.action;
    // Zero leaves both ways open, 1 only the right and 2 only the left.
    if ((a == "T_WALK_RIGHT" || a == "T_RUN_RIGHT" || a == "T_ROTATE_RIGHT") && (otherSide_ == 0 || otherSide_ == 1)) {
        exit_ = 1;
    } else if ((a == "T_WALK_LEFT" || a == "T_RUN_LEFT" || a == "T_ROTATE_LEFT") &&
               (otherSide_ == 0 || otherSide_ == 2)) {
        exit_ = 2;
    } else {
        return;
    }
    exiting_ = 1;
    // Started as a loop, but Update ends it at the record's f2 fraction.
    if (const DAvezodClip* out = exits_[exit_ - 1]) PlayOnBoth(*record.data, out->name, true);
}

bool DAvezodStateBehindBurladero::Update(DAvezodStateRecord& record)
{
    // Nothing is advanced while he waits; the work starts once OnMove has chosen an exit.
    if (record.data == nullptr || !exiting_) return true;
    DAvezodData& data = *record.data;
    const DAvezodClip* out = exits_[exit_ - 1];
    if (out != nullptr && !Passes(data, out->name, out->f2)) {
        ToolFollows(data, out->name);
        RootMotion(data, out->name);
        return true;
    }
    if (out != nullptr) ResetRootMotion(data, out->name);
    if (DAvezod* torero = Torero(data)) torero->AddShadowCasters(data.scene);
    ToIdle(record);
    return true;
}

bool DAvezodStateBehindBurladero::OnExit(DAvezodStateRecord& record)
{
    // Out of the burladero: a later entry must not count him as the other
    // occupant, nor a later notice reach him.
    if (joined_ != nullptr && record.controller != nullptr) joined_->RemoveOccupant(record.controller);
    // This state can also be entered without SetJoined, as from the olivo, and must then find no
    // old burladero and both sides open.
    joined_ = nullptr;
    otherSide_ = 0;
    exiting_ = 0;
    return true;
}

// --- Olivo ----------------------------------------------------------------

bool DAvezodStateOlivo::OnEnter(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    clip_ = data.records.olivo.name;
    PlayOnBoth(data, clip_, false);
    ClearSpeeds(data);
    if (data.follower != nullptr) {
        data.follower->ClearModeBits(1);
        // The hold lasts for the whole jump and is released in OnExit, whichever state comes next.
        data.follower->SetHold(true);
    }
    return true;
}

bool DAvezodStateOlivo::Update(DAvezodStateRecord& record)
{
    if (record.data == nullptr) return true;
    DAvezodData& data = *record.data;
    if (!Passes(data, clip_, data.records.olivo.f2)) {
        RootMotion(data, clip_);
        return true;
    }
    ResetRootMotion(data, clip_);
    // The clip's own motion does not decide where he ends up: he is set at the nearest burladero
    // before the waiting state begins.
    DAvezodShelter::PlaceInBurladero(data);
    ChangeTo(record, &states_.behindBurladero);
    return true;
}

bool DAvezodStateOlivo::OnExit(DAvezodStateRecord& record)
{
    if (record.data != nullptr && record.data->follower != nullptr) record.data->follower->SetHold(false);
    return true;
}
