#pragma once
// GEscuela: the bullfighting school (tentadero). Its start loads a small
// practice ring with a torero, a picador on his horse and the training cart
// behind the loading screen; then the lesson machine runs the lessons: the
// teacher demonstrates a pase, a banner names it and the player repeats it
// against the cart. Its data live in its GEscuelaParams, which is also the
// source of the school's events to the application.
#include <memory>

#include "framework/GObserver.h"
#include "game/school/GEscuelaParams.h"
#include "game/shell/GInterfaceEscuela.h"

class GEscuela : public GObserver, public GInterfaceEscuela {
public:
    GEscuela();
    ~GEscuela() override;

    void Notify(const GEvent& event) override;

    // Same arguments as the corrida's Start. False when fewer than eight
    // viewports are given, or a part cannot be made or loaded; the caller
    // then calls Stop.
    bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
               GApplicationCommon* application, GInterfaceGameUI* gameUI, GGameConfig* config, GPlayerSetup* player,
               GIniFile* iniFile) override;
    bool Stop() override;
    bool Pause() override;
    bool Resume() override;
    bool Update() override;
    bool SelectLesson(std::int32_t category, const char* paseName) override;
    bool SetCareerMode(bool career) override;
    bool IsFinished() override;
    std::int32_t GetLearnCategory() override { return CatalogueRowOfSchoolPass(params_.passCategory); }
    // A new card of the school's records; the caller (the career's score
    // book) owns it.
    std::unique_ptr<GScoreCard> GetScoreCard() override;

    GEscuelaParams& GetParams() { return params_; }
    GEscuelaParams& Params() { return params_; }

    // The loader's set-up steps (run on its worker).
    bool LoadStepGraphs();
    bool LoadStepEscuela();
    bool LoadStepTentadero();
    bool LoadStepPicador();
    bool LoadStepTorero();
    bool LoadStepSombras();
    bool LoadStepFollower();
    bool LoadStepCarreton();
    bool LoadStepCarretonPost();
    bool LoadStepToreroPost();
    bool LoadStepPicadorPost();
    bool LoadStepFollowerPost();

private:
    bool CreateActors();
    bool QueueLoadJobs();
    GBaseTime* NewClock() const;

    GEscuelaParams params_;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceEscuela> MakeEscuela();
