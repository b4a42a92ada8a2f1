#pragma once
// The second tercio (banderillas) and the third (muleta and kill): their
// timetables, pass combos and the counters the corrida reads at their end.
#include <cstdint>

#include "game/corrida/GTercio.h"

// What the second and third tercios share: their actor updates and the
// torero's return to idle when the phase's tool is taken.
class GTercioLate : public GTercio {
public:
    using GTercio::GTercio;

    bool InitHook1() override { return true; }
    bool BindInfoWindow() override { return true; }
    bool InitHook2() override { return true; }
    // The ring, torero, bull, camera and footprints; the picador stays out.
    bool Update() override;
    bool ReleaseHook1() override { return true; }
    bool ReleaseHook2() override { return true; }
    bool StopActorEvents() override;
    bool ReleaseHook3() override { return true; }
    bool ReleaseHook4() override { return true; }
    bool SkipSteps(float) override { return true; }
};

class GTercio2 : public GTercioLate {
public:
    static constexpr int kComboCount = 5;
    static const GComboRow kCombos[kComboCount];

    GTercio2(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
             GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config);

    bool Start() override;
    bool EquipTorero() override;
    bool DefineCombos() override;
    bool ExecuteStep(GTercioStep* step, float progress) override;

    // Every run takes two banderillas to the bull, whatever it placed.
    void AddBanderillas(std::uint32_t placed);
    std::uint32_t GetBanderillasCount(std::uint8_t placed) const { return placed ? placed_ : taken_; }
    void SetRunInProgress(std::uint8_t running) { runInProgress_ = running; }
    std::uint8_t IsRunInProgress() const { return runInProgress_; }

private:
    std::uint32_t taken_ = 0;
    std::uint32_t placed_ = 0;
    std::uint8_t runInProgress_ = 0;
};

class GTercio3 : public GTercioLate {
public:
    static constexpr int kComboCount = 23;
    static const GComboRow kCombos[kComboCount];

    GTercio3(std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
             GApplicationCommon* application, GBullFightCommon* corrida, GGameConfig* config);

    bool Start() override;
    bool EquipTorero() override;
    bool DefineCombos() override;
    bool ExecuteStep(GTercioStep* step, float progress) override;
    bool StopActorEvents() override { return true; }

    void AddFailedKill() { ++failedKills_; }
    std::uint32_t GetFailedKills() const { return failedKills_; }
    void SetKilled(std::uint8_t killed) { killed_ = killed; }
    std::uint8_t IsKilled() const { return killed_; }
    void SetKillInProgress(std::uint8_t running) { killInProgress_ = running; }
    std::uint8_t IsKillInProgress() const { return killInProgress_; }

private:
    std::uint32_t failedKills_ = 0;
    std::uint8_t killed_ = 0;
    std::uint8_t killInProgress_ = 0;
};
