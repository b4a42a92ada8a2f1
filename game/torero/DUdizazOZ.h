#pragma once
// The base of the torero's per-tercio controllers. A controller observes
// the input actions and the bull events of its tercio, hands them to the
// current state of its own torero's state set, switches states and runs the
// per-frame part the three share.
#include <cstdint>
#include <string>

#include "framework/GObserver.h"
#include "game/corrida/GBurladero.h"
#include "game/torero/DAvezodGenericState.h"

class DAvezodStates;

class DUdizazOZ : public GObserver, public GBurladeroNotifier {
public:
    // Starts in the phase's idle state of states.
    DUdizazOZ(DAvezodStates& states, DAvezodData* data);
    ~DUdizazOZ() override;

    void Notify(const GEvent& event) override = 0;
    virtual bool ObserveInput();
    virtual bool StopObservingInput();
    virtual bool ObserveBullEvents() { return true; }
    virtual bool StopObservingBullEvents() { return true; }
    virtual bool Update() = 0;

    void OnBurladeroNotice(std::int32_t argument, std::int32_t value) override;

    // The old state's OnExit, then the new state is current, then its
    // OnEnter (whose result is returned). Nothing of the old state is touched
    // after its OnExit.
    bool ChangeState(DAvezodGenericState* state);
    DAvezodData* GetToreroData() const { return record_.data; }
    DAvezodGenericState* GetState() const { return state_; }
    DAvezodStates& GetStates() const { return states_; }
    DAvezodStateRecord& GetRecord() { return record_; }
    void SendCogida();
    // The current state's OnExit, run before the controller goes.
    bool ExitState();
    // Back to the phase's idle state with the given idle flag; nothing while
    // sheltered, caught or driven.
    void ReturnToIdle(std::uint8_t flag);
    // The action handling the three controllers share; called first by each
    // controller's Notify.
    void HandleCommonInput(const GEvent& event);
    bool IsNeckMoving() const { return neckMoving_ != 0; }
    // How many polls the input that fired the action has been held (the
    // longest of its buttons); 0 for any other event.
    static std::uint32_t HoldCount(const GEvent& event);

protected:
    // Bull side, the shelter test, the neutral clip on torero and tool, then
    // the current state's Update.
    bool UpdateCommon();
    // Outside the school, in the capote phase with the capote changed.
    bool IsCapoteChanged() const;
    // The cloth is in its changed position (the muleta: in the left hand).
    bool IsClothChanged() const;
    // Cite free: no cite in progress and cites allowed; pase free likewise.
    bool IsCiteFree() const;
    bool IsPaseFree() const;
    // The capote's and muleta's common actions; true when the action was
    // one of them.
    bool HandleClothActions(const std::string& action);
    // Side and pase index into the record, then the state's OnPase.
    void SendPase(std::uint32_t side, std::uint32_t index);
    // Standing, a changed neutral clip becomes current and loops on torero
    // and tool.
    void FollowNeutral(const std::string& name);

    DAvezodStates& states_;
    DAvezodGenericState* state_ = nullptr;
    DAvezodStateRecord record_;
    std::uint8_t neckMoving_ = 0;
};

// The capote, banderillas and muleta tercios.
class DUdizazOZ1 : public DUdizazOZ {
public:
    using DUdizazOZ::DUdizazOZ;
    void Notify(const GEvent& event) override;
    bool ObserveBullEvents() override;
    bool StopObservingBullEvents() override;
    // Standing, the neutral clip follows the bull's side.
    bool Update() override;
};
class DUdizazOZ2 : public DUdizazOZ {
public:
    using DUdizazOZ::DUdizazOZ;
    void Notify(const GEvent& event) override;
    bool ObserveBullEvents() override;
    bool StopObservingBullEvents() override;
    bool Update() override { return UpdateCommon(); }
};
class DUdizazOZ3 : public DUdizazOZ {
public:
    using DUdizazOZ::DUdizazOZ;
    void Notify(const GEvent& event) override;
    bool ObserveBullEvents() override;
    bool StopObservingBullEvents() override;
    // The muleta class first, then the shared update.
    bool Update() override;
};
