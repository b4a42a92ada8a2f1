#pragma once
// The picador's eight states. Each reaches the controller, and so the other
// states, through the data block.
#include <cstdint>
#include <string>

#include <memory>

#include "engine/core/Vector.h"
#include "framework/GBaseTime.h"
#include "game/shell/GAnimNameCreator.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4PathFollower.h"
#include "game/torero/GPicadorState.h"

class GPicadorStateNoMove : public GPicadorState {
public:
    using GPicadorState::GPicadorState;
    bool Update() override;
    void OnMove(GPicadorRecord& record) override;
    void OnCiteStart(GPicadorRecord& record) override;
    void OnEnterRing() override;
    const char* GetName() const override { return "NoMove"; }
};

class GPicadorStateMove : public GPicadorState {
public:
    enum : std::uint32_t { kForward = 0x2, kBackward = 0x4, kTurnRight = 0x200, kTurnLeft = 0x400 };
    using GPicadorState::GPicadorState;
    bool Update() override;
    void OnMove(GPicadorRecord& record) override;
    void OnEnterRing() override;
    const char* GetName() const override { return "Move"; }

private:
    std::uint32_t flags_ = 0;
};

class GPicadorStateCite : public GPicadorState {
public:
    using GPicadorState::GPicadorState;
    bool OnEnter() override;
    bool Update() override;
    void OnCiteEnd(GPicadorRecord& record) override;
    const char* GetName() const override { return "Cite"; }
    const std::string& GetClip() const { return clip_; }

private:
    bool Advance();
    std::string clip_;
    float fraction_ = 0.8f;
};

class GPicadorStateAim : public GPicadorState {
public:
    using GPicadorState::GPicadorState;
    bool OnEnter() override;
    bool Update() override;
    bool OnExit() override;
    void OnMove(GPicadorRecord& record) override;
    void OnCiteStart(GPicadorRecord& record) override;
    void OnBullEvent(GPicadorRecord& record) override;
    void OnEnterRing() override;
    const char* GetName() const override { return "Aim"; }

    void SetSteps(float minPitch, float minYaw, float pitchLimit, float yawLimit);
    float GetPitchInput() const { return pitchInput_; }
    float GetYawInput() const { return yawInput_; }

private:
    void StartAiming();
    void AimStep();
    void RestoreSaved();

    float pitchInput_ = 0.0f;
    float yawInput_ = 0.0f;
    std::string aimClip_;
    std::string riderClip_;
    std::uint8_t playBoth_ = 1;
    std::uint8_t started_ = 0;
    float pitchInputLimit_ = 0.5f;
    float yawInputLimit_ = 0.5f;
    float minPitchStep_ = 0.1f;
    float minYawStep_ = 0.1f;
    Vector3D saved_[3]{};
    std::uint8_t chargeRunning_ = 0;
    float enterRingTimer_ = 0.0f;
    std::uint8_t enterRing_ = 0;
};

// A scripted scene played by the picador. The one Update serves both bases:
// the scene's own per-frame hook runs the state's step. No event of the
// picador enters it and nothing loads a scene into it; without a scene it
// hands back to NoMove at once.
class GPicadorStateScript : public GPicadorState, public GJ4CutScene {
public:
    using GPicadorState::GPicadorState;
    bool OnEnter() override;
    bool Update() override;
    bool Unload() override { return true; }
    const char* GetName() const override { return "Script"; }
};

class GPicadorStatePicking : public GPicadorState {
public:
    using GPicadorState::GPicadorState;
    bool OnEnter() override;
    bool Update() override;
    bool OnExit() override;
    void OnPase(GPicadorRecord& record) override;
    void OnBullEvent(GPicadorRecord& record) override;
    const char* GetName() const override { return "Picking"; }
    float GetTimer() const { return timer_; }

private:
    std::string clip_;
    float timer_ = 0.0f;
    std::uint8_t restarted_ = 0;
    Vector3D saved_[3]{};
    int samples_ = 0;
    float lastLevel_ = 0.0f;
    float sum_ = 0.0f;
    float yawStep_ = 0.0f, yawOffset_ = 0.0f, pitchStep_ = 0.0f, pitchOffset_ = 0.0f;
};

// The way in through the horses' gate and on to his place (SALIDA_DONE
// there). Missing path nodes give an empty path, which ends at once.
class GPicadorStateSalida : public GPicadorState, public GAnimNameCreator, public GJ4PathFollower {
public:
    explicit GPicadorStateSalida(GPicadorData* data);
    ~GPicadorStateSalida() override;
    bool OnEnter() override;
    bool Update() override;
    bool OnExit() override;
    const char* GetName() const override { return "Salida"; }
    std::string MakeName(const std::string& name) override { return "P_" + name; }

private:
    void StartPath(int child, const char* clip, GJ4CollisionSet* set);
    std::uint8_t stage_ = 0;
    std::unique_ptr<GBaseTime> clock_;
};

// The way back out (ENTRADA every frame from 4 s in until the path ends);
// hidden and frozen when it ends, however it ends.
class GPicadorStateEntrada : public GPicadorState, public GAnimNameCreator, public GJ4PathFollower {
public:
    explicit GPicadorStateEntrada(GPicadorData* data);
    ~GPicadorStateEntrada() override;
    bool OnEnter() override;
    bool Update() override;
    bool OnExit() override;
    const char* GetName() const override { return "Entrada"; }
    std::string MakeName(const std::string& name) override { return "P_" + name; }

private:
    // True when he faces the point (or there is none); else one turn step.
    bool TurnToward(j4Transform* point);
    j4Transform* firstPoint_ = nullptr;
    j4Transform* thirdPoint_ = nullptr;
    std::uint8_t turning_ = 0;
    float timer_ = 0.0f;
    std::unique_ptr<GBaseTime> clock_;
};
