#pragma once
// The torero's eighteen states, one object each, owned by the torero (a
// controller made for a tercio change switches among the states of its own
// torero, never of another).
#include <memory>

#include "game/torero/DAvezodGenericState.h"
#include "platform/rand15.h"

class DAvezodStates;

// A state whose catch switches to the cogida state.
class DAvezodCatchableState : public DAvezodGenericState {
public:
    explicit DAvezodCatchableState(DAvezodStates& states) : states_(states) {}
    void OnCogida(DAvezodStateRecord& record) override;

protected:
    DAvezodStates& states_;
};

// Walks, runs and turns the torero from this frame's movement actions and
// hands over to the idle state once he has stopped.
class DAvezodStateMove : public DAvezodCatchableState {
public:
    // Direction bits of one frame.
    enum : std::uint32_t {
        kWalkForward = 0x2, kWalkBackward = 0x4, kWalkRight = 0x8, kWalkLeft = 0x10,
        kRunForward = 0x20, kRunBackward = 0x40, kRunRight = 0x80, kRunLeft = 0x100,
        kTurnRight = 0x200, kTurnLeft = 0x400,
    };
    using DAvezodCatchableState::DAvezodCatchableState;
    std::string GetName() const override { return "Rirezi State Move"; }
    bool OnEnter(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    // To the shelter on offer.
    void OnJump(DAvezodStateRecord& record) override;
    std::uint32_t GetMask() const { return mask_; }
    // The clip of this frame's mask: walk, run or the neutral clip (a turn
    // alone walks sideways).
    const std::string& FrameClip(const DAvezodData& data) const;

protected:
    void ClearMask() { mask_ = 0; }

private:
    std::uint32_t mask_ = 0;
};

// Stands in the phase's neutral clip; movement hands over to the move state.
class DAvezodStateNoMove : public DAvezodCatchableState {
public:
    using DAvezodCatchableState::DAvezodCatchableState;
    std::string GetName() const override { return "Rirezi State No Move"; }
    bool OnEnter(DAvezodStateRecord& record) override;
    void OnMove(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    // To the shelter on offer.
    void OnJump(DAvezodStateRecord& record) override;
    // To the burladero (the end of a tercio).
    void OnIdle(DAvezodStateRecord& record) override;
    void SetWasMoving(bool moving) { wasMoving_ = moving ? 1 : 0; }

private:
    std::uint8_t wasMoving_ = 0;
};

// Moving with the capote: a pase starts from the move (while the state flag
// is set).
class DAvezodStateMove1 : public DAvezodStateMove {
public:
    using DAvezodStateMove::DAvezodStateMove;
    void OnPase(DAvezodStateRecord& record) override;
};
// Moving with the banderillas: releasing the run places them.
class DAvezodStateMove2 : public DAvezodStateMove {
public:
    using DAvezodStateMove::DAvezodStateMove;
    void OnPaseEnd(DAvezodStateRecord& record) override;
};
// Moving with the muleta: muleta pases and the kill.
class DAvezodStateMove3 : public DAvezodStateMove {
public:
    using DAvezodStateMove::DAvezodStateMove;
    void OnPase(DAvezodStateRecord& record) override;
    void OnMatar(DAvezodStateRecord& record) override;
};

// The capote phase's idle: capote cites and the change of the capote.
class DAvezodStateNoMove1 : public DAvezodStateNoMove {
public:
    using DAvezodStateNoMove::DAvezodStateNoMove;
    void OnCiteStart(DAvezodStateRecord& record) override;
    void OnChange(DAvezodStateRecord& record) override;
    void OnPase(DAvezodStateRecord& record) override;
    // The shelter on offer, else (capote not changed) down on his knees.
    void OnJump(DAvezodStateRecord& record) override;
};
// The banderillas phase's idle: the cite of (kind, side).
class DAvezodStateNoMove2 : public DAvezodStateNoMove {
public:
    using DAvezodStateNoMove::DAvezodStateNoMove;
    void OnCiteStart(DAvezodStateRecord& record) override;
    void OnPaseEnd(DAvezodStateRecord& record) override;
};
// The muleta phase's idle: muleta cites, changing hands, muleta pases.
class DAvezodStateNoMove3 : public DAvezodStateNoMove {
public:
    using DAvezodStateNoMove::DAvezodStateNoMove;
    void OnCiteStart(DAvezodStateRecord& record) override;
    void OnChange(DAvezodStateRecord& record) override;
    void OnPase(DAvezodStateRecord& record) override;
    void OnMatar(DAvezodStateRecord& record) override;
};

// Plays a cite once; at its end fraction the bull takes the torero as its
// target (outside the muleta phase), he shouts and stands again. Released
// before 0.4 of the clip, the cite is called off.
class DAvezodStateCite : public DAvezodCatchableState {
public:
    explicit DAvezodStateCite(DAvezodStates& states);
    std::string GetName() const override { return "Rirezi State Cite"; }
    void Setup(const std::string& clip, float endFraction, bool rootMotion);
    // The shouts' draws; the program-wide generator by default.
    void SetRandom(plat::Rand15Generator& random) { random_ = &random; }
    plat::Rand15Generator& GetRandom() const { return *random_; }
    bool OnEnter(DAvezodStateRecord& record) override;
    bool Update(DAvezodStateRecord& record) override;
    void OnCiteEnd(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }

    static constexpr float kCallOffFraction = 0.4f;
    static constexpr std::int32_t kFirstShout = 0x80000, kShoutCount = 12;

private:
    std::string clip_;
    float endFraction_ = 1.0f;
    std::uint8_t rootMotion_ = 0;
    plat::Rand15Generator* random_;
};

// Plays one clip once (the caller starts it) and then enters the next state.
class DAvezodStateExecClip : public DAvezodCatchableState {
public:
    using DAvezodCatchableState::DAvezodCatchableState;
    void Setup(const std::string& clip, float endFraction, DAvezodGenericState* next, bool rootMotion);
    bool Update(DAvezodStateRecord& record) override;
    bool OnExit(DAvezodStateRecord& record) override;
    const std::string& GetClip() const { return clip_; }

private:
    DAvezodGenericState* next_ = nullptr;
    std::string clip_;
    float endFraction_ = 0.9f;
    std::uint8_t rootMotion_ = 0;
};

#include "game/torero/DAvezodPlayStates.h"

class DAvezodStates {
public:
    DAvezodStates();
    ~DAvezodStates();
    DAvezodStates(const DAvezodStates&) = delete;
    DAvezodStates& operator=(const DAvezodStates&) = delete;

    DAvezodStateMove1 move1{*this};
    DAvezodStateMove2 move2{*this};
    DAvezodStateMove3 move3{*this};
    DAvezodStateNoMove1 noMove1{*this};
    DAvezodStateNoMove2 noMove2{*this};
    DAvezodStateNoMove3 noMove3{*this};
    DAvezodStatePaseBanderillas paseBanderillas{*this};
    DAvezodStateKnees knees{*this};
    DAvezodStateCite cite{*this};
    DAvezodStateExecClip execClip{*this};
    DAvezodStateMuerte muerte{*this};
    DAvezodStatePaseCapote paseCapote{*this};
    DAvezodStatePaseMuleta paseMuleta{*this};
    DAvezodStateOlivo olivo{*this};
    DAvezodStateBurladero burladero{*this};
    DAvezodStateCogida cogida{*this};
    DAvezodStateBehindBurladero behindBurladero{*this};
    DAvezodStateAuto autoState{*this};

    // The phase's move and idle states, set by the torero's tercio change.
    DAvezodGenericState* currentMove = nullptr;
    DAvezodGenericState* currentIdle = nullptr;
};
