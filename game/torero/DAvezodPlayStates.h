#pragma once
// The torero's states of play: the capote, muleta and banderillas pases, the
// kill, the cogida, the shelters and the knees. Part of DAvezodStates.h,
// which includes it once the move and catchable bases are declared; include
// DAvezodStates.h, not this file.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vector.h"
#include "game/shell/GJ4PathFollower.h"
#include "game/torero/DAvezodClip.h"

class GBaseTime;
class GBurladero;
struct DAvezodData;

// One capote pase played to its end and judged on the bull's distance.
class DAvezodStatePaseCapote : public DAvezodCatchableState {
public:
    // Scored only with the bull attacking at entry and nearer than this.
    static constexpr float kScoreDistance = 5.0f;
    static constexpr std::uint32_t kDesarme = 13;

    using DAvezodCatchableState::DAvezodCatchableState;
    std::string GetName() const override { return "Rirezi State Pase"; }
    // Selects the record of (side, index); false (and nothing kept) outside
    // the table.
    bool Setup(const DAvezodData& data, std::uint32_t side, std::uint32_t index);
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnPaseEnd(DAvezodStateRecord& record) override;
    void OnBullContact(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }

private:
    std::string clip_;
    float completion_ = 1.0f;
    float commit_ = 0.0f;
    std::uint32_t side_ = 0;
    std::uint32_t index_ = 0;
    std::uint8_t bullWasAttacking_ = 0;
};

// One muleta pase of the position class and hand; an adorno may score on the
// credit a counted pase left.
class DAvezodStatePaseMuleta : public DAvezodCatchableState {
public:
    using DAvezodCatchableState::DAvezodCatchableState;
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnPaseEnd(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_.name; }

private:
    // Reports an uncounted pase and goes back to idle.
    void Abandon(DAvezodStateRecord& record);

    DAvezodClip clip_;
    bool hasClip_ = false;
    std::uint32_t index_ = 0;
    std::int32_t savedClass_ = 0;
    std::uint8_t counted_ = 0;
    std::uint8_t halfway_ = 0;
};

// Placing the banderillas: he keeps running, turns toward the bull and plays
// the placing clip of the gauge's height; an attacking bull slows the scene
// down, and the placed pair sweeps the camera round the frozen scene.
class DAvezodStatePaseBanderillas : public DAvezodStateMove {
public:
    static constexpr float kSlowMotion = 5.0f;
    static constexpr float kSweepStep = 0.1f;  // radians per frame
    static constexpr float kTurnSpeed = 10.0f; // radians per second toward the bull

    using DAvezodStateMove::DAvezodStateMove;
    // from is the state to go back to; hold the T_PASE1 hold count.
    void Setup(DAvezodData& data, DAvezodGenericState* from, std::int32_t hold);
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnBullEvent(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }
    bool IsSweeping() const { return sweep_ != 0; }

    // Height class of a hold: low up to a third of the gauge, medium up to
    // two thirds, else high.
    static std::int32_t HeightClass(std::int32_t hold, std::int32_t gauge);

private:
    void KeepRunning(DAvezodData& data);
    void TurnTowardBull(DAvezodData& data);
    void EndSweep(DAvezodData& data);

    DAvezodGenericState* from_ = nullptr;
    std::string clip_;
    float placeFraction_ = 1.0f;
    std::uint8_t bullWasAttacking_ = 0;
    std::uint8_t sweep_ = 0;
    std::uint8_t savedAlongLine_ = 0;
    Vector3D savedDirection_{0, 0, 0};
};

// The estocada: squaring up, aiming, the approach onto the kill point and the
// sword going in.
class DAvezodStateMuerte : public DAvezodCatchableState {
public:
    enum Phase : std::int32_t { kSquaring = 0, kSquared = 1, kStarting = 2, kReady = 3, kKilling = 4 };
    static constexpr float kGiveUp = 10.0f;   // seconds squared without going in
    static constexpr float kReadyWait = 3.0f; // seconds on the kill point
    static constexpr float kAimLimit = 0.3f;  // radians either way
    static constexpr float kAimStep = 0.01f;  // turn step while aiming

    using DAvezodCatchableState::DAvezodCatchableState;
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnPase(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    std::int32_t GetPhase() const { return phase_; }
    float GetAimOffset() const { return aimOffset_; }
    // Brought onto the kill point (the approach's wait has begun).
    bool IsOnKillPoint() const { return reached_ != 0; }

private:
    DAvezodKillApproach approach_;
    std::int32_t phase_ = kSquaring;
    float timer_ = 0.0f;
    float aimOffset_ = 0.0f;
    Vector3D savedOffset_{0, 0, 0};
    std::uint8_t reached_ = 0;
};

// The torero caught: the catch clip of the phase, the side of the horn and
// the cloth, then behind the nearest burladero (in the school: idle).
class DAvezodStateCogida : public DAvezodGenericState {
public:
    explicit DAvezodStateCogida(DAvezodStates& states) : states_(states) {}
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }

    // The record of a catch from side k (0 right, 1 left, 2 front, 3 behind)
    // in the data's phase, cloth and school; null in phases 0 and 1.
    static const DAvezodClip* PickRecord(const DAvezodData& data, std::int32_t k);

private:
    DAvezodStates& states_;
    std::string clip_;
    float end_ = 0.9f;
    std::uint8_t savedAlongLine_ = 0;
};

// Walks the torero along path points, then enters the next state.
class DAvezodStateAuto : public DAvezodGenericState, public GJ4PathFollower {
public:
    explicit DAvezodStateAuto(DAvezodStates& states);
    ~DAvezodStateAuto() override;
    void SetNext(DAvezodGenericState* next) { next_ = next; }
    void SetExitClip(const std::string& clip) { exitClip_ = clip; }
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;

private:
    DAvezodGenericState* next_ = nullptr;
    std::string exitClip_;
    // The walk's own pace: the torero's clock is read by the torero.
    std::unique_ptr<GBaseTime> clock_;
    GBaseTime* clockSource_ = nullptr;
};

// The entry into a burladero, joining its occupants.
class DAvezodStateBurladero : public DAvezodGenericState {
public:
    explicit DAvezodStateBurladero(DAvezodStates& states) : states_(states) {}
    // side 0 or 1 of the approach; hurried when running.
    void Setup(const DAvezodData& data, std::uint32_t side, bool hurried, j4Transform* mark);
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }

private:
    DAvezodStates& states_;
    std::string clip_;
    float end_ = 0.9f;
    std::uint8_t hurried_ = 0;
    std::uint32_t side_ = 0;
    j4Transform* mark_ = nullptr;
};

// Waiting behind a burladero until the player walks out to a free side.
class DAvezodStateBehindBurladero : public DAvezodGenericState {
public:
    explicit DAvezodStateBehindBurladero(DAvezodStates& states) : states_(states) {}
    bool OnEnter(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    std::int32_t GetExit() const { return exit_; }
    const std::string& GetClip() const { return waiting_; }

    // The burladero joined by the entry and the side its other occupant
    // took (0 none, 1, 2); left on exit.
    void SetJoined(GBurladero* burladero, std::int32_t otherSide)
    {
        joined_ = burladero;
        otherSide_ = otherSide;
    }
    std::int32_t GetOtherSide() const { return otherSide_; }

private:
    DAvezodStates& states_;
    std::string waiting_;
    const DAvezodClip* exits_[2] = {};
    std::int32_t exit_ = 0;
    std::uint8_t exiting_ = 0;
    GBurladero* joined_ = nullptr;
    std::int32_t otherSide_ = 0;
};

// The jump over the barrera, ending behind the nearest burladero.
class DAvezodStateOlivo : public DAvezodGenericState {
public:
    explicit DAvezodStateOlivo(DAvezodStates& states) : states_(states) {}
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;

private:
    DAvezodStates& states_;
    std::string clip_;
};

// On his knees with the capote: kneel, cite by shouting, the portagayola,
// get up.
class DAvezodStateKnees : public DAvezodStateMove {
public:
    static constexpr std::uint32_t kPortagayola = 9;
    static constexpr float kCommit = 0.3f;

    explicit DAvezodStateKnees(DAvezodStates& states) : DAvezodStateMove(states) { flag_ = 0; }
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord&) override {}
    void OnPase(DAvezodStateRecord& record) override;
    void OnPaseEnd(DAvezodStateRecord& record) override;
    void OnCiteStart(DAvezodStateRecord& record) override;
    void OnCiteEnd(DAvezodStateRecord& record) override;
    void OnJump(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    bool IsPasePlaying() const { return pasePlaying_ != 0; }
    const std::string& GetClip() const { return clip_; }

private:
    std::uint8_t kneelingDown_ = 0, gettingUp_ = 0, pasePlaying_ = 0, citePending_ = 0, counted_ = 0;
    std::string clip_;
    float end_ = 1.0f;
};

// The shelter walks the idle and move states start.
namespace DAvezodShelter {
// T_JUMP with a shelter offered: walk to the burladero (1) or jump the
// barrera (2).
void GoToShelter(DAvezodStateRecord& record);
// To the burladero at the end of a tercio: walked, or put behind it at once
// (quick). Without a reachable burladero he is placed at the nearest one.
void EnterBurladero(DAvezodStateRecord& record, bool quick);
// Puts him on the middle mark of the nearest burladero, facing as it does.
void PlaceInBurladero(DAvezodData& data);
}  // namespace DAvezodShelter
