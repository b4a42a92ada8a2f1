#pragma once
// The picador's brain: owns his eight states, runs the current one, and
// turns the player's "T_" actions and the bull's pica codes into calls on it.
#include "framework/GObserver.h"
#include "game/torero/GPicadorStates.h"

class GPicadorAI : public GObserver {
public:
    explicit GPicadorAI(GPicadorData* data);
    ~GPicadorAI() override;

    void Notify(const GEvent& event) override;
    // OnExit of the current state, then OnEnter of the given one (which may
    // be the same); returns OnEnter's result.
    bool ChangeState(GPicadorState* state);
    GPicadorState* GetCurrentState() const { return current_; }
    // OnEnterRing while the request stands, then the state's Update.
    bool Update();
    // Leaves the current state (Unload); there is none afterwards.
    void ExitCurrent();
    // Subscribes to the bull's codes 0x800000..0x800005.
    bool ObserveBullEvents();

    GPicadorStateNoMove noMove;
    GPicadorStateMove move;
    GPicadorStateCite cite;
    GPicadorStateAim aim;
    GPicadorStateScript script;
    GPicadorStatePicking picking;
    GPicadorStateSalida salida;
    GPicadorStateEntrada entrada;

private:
    void OnInput(const GEvent& event);
    void OnBullCode(const GEvent& event);

    GPicadorState* current_ = nullptr;
    GPicadorData* data_;
    GPicadorRecord record_;
};
