#include "game/corrida/GBullFight.h"

#include "framework/GApplication.h"
#include "framework/GSoundManager.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GGameLoader.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/GMenuKeys.h"
#include "platform/debug.h"

namespace {
// The loading screen shows in the overlay viewport, apart from the menus.
constexpr int kLoadingViewport = 6;
}  // namespace

std::unique_ptr<GInterfaceBullFight> MakeBullFight()
{
    return std::make_unique<GBullFight>();
}

GBullFight::GBullFight()
{
    RegisterEvent(kEventBullFight);
}

GBullFight::~GBullFight()
{
    Release(true);
}

GJ4Viewport* GBullFight::Viewport(int index) const
{
    return (index >= 0 && static_cast<std::size_t>(index) < viewports_.size()) ? viewports_[index] : nullptr;
}

bool GBullFight::SetGameMode(std::int32_t mode)
{
    gameMode_ = mode;
    return true;
}

bool GBullFight::Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window,
                       GDataPath* dataPath, GApplicationCommon* application, GInterfaceGameUI*, GGameConfig*,
                       GPlayerSetup* player, GIniFile*)
{
    viewports_ = std::move(viewports);
    application_ = application;
    paused_ = false;
    aborted_ = false;
    GJ4Viewport* game = Viewport(kViewportGame);
    GJ4Viewport* loading = Viewport(kLoadingViewport);
    if (!game || !game->scene || !loading || !player || !dataPath) {
        return false;
    }
    // The game scene stays hidden while the loader fills it.
    game->SetVisible(false);
    if (GJ4Viewport* gui = Viewport(kViewportGUI)) {
        gui->SetVisible(false);
    }
    GGameLoader loader(loading, window, dataPath, application ? application->GetFontManager() : nullptr, game->scene,
                       renderer);
    auto camera = std::make_unique<GLoadJob>();
    camera->InitGraphJob(1, "MO_Camera.GRF", nullptr, "camera");
    loader.AddJob(std::move(camera));
    auto ring = std::make_unique<GLoadJob>();
    ring->InitGraphJob(2, player->GetBullRingFile(), "BULLRING", "bullring");
    loader.AddJob(std::move(ring));
    if (!loader.Run()) {
        plat::DebugPrintf("GBullFight: the bullring \"%s\" cannot be loaded\n", player->GetBullRingFile());
        loader.ClearJobs();
        return false;
    }
    ring_ = loader.GetJob(1)->GetGraph();
    loader.ClearJobs();
    game->SetVisible(true);
    running_ = true;
    return true;
}

bool GBullFight::Pause()
{
    paused_ = true;
    return true;
}

bool GBullFight::Resume()
{
    paused_ = false;
    if (GJ4Viewport* gui = Viewport(kViewportGUI)) {
        gui->SetVisible(false);
    }
    if (GJ4Viewport* game = Viewport(kViewportGame)) {
        game->SetVisible(running_);
    }
    return true;
}

bool GBullFight::Update()
{
    if (running_ && !paused_ && WasKeyPressed(application_, "ESCAPE")) {
        GBullFightEvent leave(this, BFE_LEAVE);
        SendEvent(leave);
    }
    return true;
}

bool GBullFight::Release(bool)
{
    GJ4Viewport* game = Viewport(kViewportGame);
    if (game) {
        game->SetVisible(false);
        if (ring_ && game->scene) {
            game->scene->DetachGraph(ring_, true);
        }
    }
    ring_ = nullptr;
    // The viewports are the application's: none is touched after the release.
    viewports_.clear();
    ownedCard_.reset();
    card_ = nullptr;
    running_ = false;
    paused_ = false;
    aborted_ = false;
    return true;
}

bool GBullFight::AbortCorrida()
{
    // Once per corrida: the checks that abort run every frame.
    if (aborted_) {
        return true;
    }
    if (application_ && application_->GetSoundManager()) {
        application_->GetSoundManager()->StopAll();
    }
    for (int index : {3, kViewportGame}) {
        if (GJ4Viewport* viewport = Viewport(index)) {
            viewport->SetVisible(false);
        }
    }
    aborted_ = true;
    GBullFightEvent aborted(this, BFE_ABORTED);
    SendEvent(aborted);
    return true;
}

bool GBullFight::SetScoreCard(GScoreCard* card)
{
    if (ownedCard_ && ownedCard_.get() != card) {
        ownedCard_.reset();
    }
    card_ = card;
    return true;
}
