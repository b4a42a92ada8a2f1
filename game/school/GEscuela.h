#pragma once
// GEscuela: the bullfighting school. For now a skeleton whose start fails,
// so choosing the school returns to the menus with the loading error.
#include <memory>

#include "framework/GSubject.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GInterfaceEscuela.h"

class GEscuela : public GSubject, public GInterfaceEscuela {
public:
    // Registers itself as the source of kEventEscuela.
    GEscuela();
    ~GEscuela() override;

    bool Start(GJ4Renderer*, std::vector<GJ4Viewport*>, GWindow*, GDataPath*, GApplicationCommon*,
               GInterfaceGameUI*, GGameConfig*, GPlayerSetup*, GIniFile*) override
    {
        return false;
    }
    bool Stop() override { return true; }
    bool Pause() override { return true; }
    bool Resume() override { return true; }
    bool Update() override { return true; }
    bool SelectLesson(std::int32_t, const char*) override { return true; }
    bool SetCareerMode(bool career) override
    {
        careerMode_ = career;
        return true;
    }
    bool IsFinished() override { return false; }
    std::int32_t GetLearnCategory() override { return CatalogueRowOfSchoolPass(params_.passCategory); }
    // A new card of the school's records; the caller (the career's score
    // book) owns it.
    std::unique_ptr<GScoreCard> GetScoreCard() override;

    GEscuelaParams& Params() { return params_; }

private:
    bool careerMode_ = false;
    GEscuelaParams params_;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceEscuela> MakeEscuela();
