#pragma once
// GGameRoadTriumph: the career. One player walks a fixed list of steps:
// videos played as the career passes them, the school, and corridas in ever
// larger bullrings that must reach a minimum score. The reached step is kept
// in the player's profile, so a career goes on where it was left.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/GGameMode.h"

struct GRoadTriumphStep {
    enum Kind : std::int32_t { kVideo = 1, kSchool = 2, kCorrida = 3 };
    GRoadTriumphStep(std::int32_t stepKind, std::int32_t minimum, const char* text);

    std::int32_t kind;
    std::int32_t minimumScore;
    std::string videoFile;
    std::string bullRingFile;
};

class GGameRoadTriumph : public GGameMode {
public:
    GGameRoadTriumph();
    ~GGameRoadTriumph() override;

    bool Create() override;
    GPlayerSetup* GetPlayer(std::int32_t) override { return player_.get(); }
    bool SetPlayer(GPlayerSetup* player, std::int32_t) override;
    bool Command(std::int32_t code) override;
    bool Update() override;
    bool Release() override;

    void AddStep(std::int32_t kind, std::int32_t minimumScore, const char* text);
    std::int32_t GetStepIndex() const { return stepIndex_; }
    bool IsSchoolStep() const { return schoolStep_; }
    const std::vector<std::unique_ptr<GRoadTriumphStep>>& Steps() const { return steps_; }

private:
    bool CommandStart();
    bool FinishSchoolStep();
    bool FinishCorridaStep();
    // Plays the videos it passes and rests on the next school or corrida
    // step; false when the career is over or there is no profile.
    bool AdvanceCareer(bool& schoolStep);
    bool PlayVideo(const char* file);
    void StoreStep();

    std::vector<std::unique_ptr<GRoadTriumphStep>> steps_;
    std::unique_ptr<GPlayerSetup> player_;
    std::int32_t stepIndex_ = 0;
    bool schoolStep_ = false;
    // Whose career the step index belongs to.
    std::string stepOwner_;
};
