/*
 * Declares a controller that holds its states as members and points at the current one. It needs a
 * ChangeState to pick the first state and then an Update per frame; callbacks such as OnLaunch are
 * meant for the state GetState returns, and one that does not override a callback ignores it.
 */
#pragma once
// GCarretonAI and its four states: NoMove (stand and face the target), Run
// (the lad pushes the cart at the target), Embestida (the charge: horns down
// and through, then up) and Wait (stand, then tell the school the attempt is
// over).
#include <string>

#include "framework/GObserver.h"

class GCarretonAI;
class GCarretonParams;

class GCarretonEvents {
public:
    virtual ~GCarretonEvents() = default;
    virtual void OnEvent(int) {}
    virtual void OnKillFailed() {}
    virtual void OnAdornoDone() {}
};

class GCarretonState : public GCarretonEvents {
public:
    GCarretonState(GCarretonParams& params, GCarretonAI& ai) : params_(params), ai_(ai) {}
    virtual bool Enter() { return true; }
    virtual bool Update() { return true; }
    virtual bool Exit() { return true; }
    // Only the standing state launches.
    virtual void OnLaunch() {}

protected:
    // References, so the parameters and the controller must outlive the state and stay at the same
    // address.
    GCarretonParams& params_;
    GCarretonAI& ai_;
};

class GCarretonStateNoMove : public GCarretonState {
public:
    using GCarretonState::GCarretonState;
    void OnKillFailed() override;
    void OnAdornoDone() override;
    bool Enter() override;
    bool Update() override;
    bool Exit() override;
    void OnLaunch() override;

private:
    std::string clip_;
    bool hitSeen_ = false;
    bool turning_ = false;
    // Radians still to turn, without sign; turningLeft_ holds the direction.
    float remainingTurn_ = 0.0f;
    bool turningLeft_ = true;
};

class GCarretonStateRun : public GCarretonState {
public:
    using GCarretonState::GCarretonState;
    bool Enter() override;
    bool Update() override;

private:
    float timer_ = 0.0f;
};

class GCarretonStateEmbestida : public GCarretonState {
public:
    using GCarretonState::GCarretonState;
    bool Enter() override;
    bool Update() override;

private:
    std::string clip_;
    // Once set, the cart stops steering and budget_ runs down by frame time times speed_.
    bool committed_ = false;
    float budget_ = 0.0f;
    float speed_ = 0.0f;
    bool hitSent_ = false;
};

class GCarretonStateWait : public GCarretonState {
public:
    using GCarretonState::GCarretonState;
    bool Enter() override;
    bool Update() override;
    bool Exit() override;

private:
    float timer_ = 0.0f;
};

class GCarretonAI : public GObserver {
public:
    explicit GCarretonAI(GCarretonParams& params);
    ~GCarretonAI() override;

    void Notify(const GEvent&) override {}

    void ChangeState(GCarretonState* state);
    bool Update();
    GCarretonState* GetState() const { return current_; }

    // Public because the states name each other when they call ChangeState. They live as long as
    // the controller, so a switch allocates nothing.
    GCarretonStateNoMove noMove;
    GCarretonStateRun run;
    GCarretonStateEmbestida embestida;
    GCarretonStateWait wait;

private:
    // Null until the first ChangeState; Update returns false until then.
    GCarretonState* current_ = nullptr;
};
