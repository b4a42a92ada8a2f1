#pragma once
// GBullFight: the corrida. For now a skeleton: its start loads the camera
// rig ("MO_Camera.GRF") and the player's bullring (as the group "BULLRING")
// into the game scene behind the loading screen and shows the game
// viewport; Escape pressed during the fight asks to leave it (code 1).
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GSubject.h"
#include "game/shell/GInterfaceBullFight.h"

class GGameLoader;
class j4Graph;

class GBullFight : public GSubject, public GInterfaceBullFight {
public:
    // Registers itself as the source of kEventBullFight.
    GBullFight();
    ~GBullFight() override;

    bool SetGameMode(std::int32_t mode) override;
    bool Start(GJ4Renderer* renderer, std::vector<GJ4Viewport*> viewports, GWindow* window, GDataPath* dataPath,
               GApplicationCommon* application, GInterfaceGameUI* gameUI, GGameConfig* config, GPlayerSetup* player,
               GIniFile* iniFile) override;
    bool Pause() override;
    bool Resume() override;
    bool Update() override;
    bool Release(bool deleteAll) override;
    bool AbortCorrida() override;

    GScoreCard* GetScoreCard() override { return card_; }
    std::unique_ptr<GScoreCard> TakeScoreCard() override { return std::move(ownedCard_); }
    bool SetScoreCard(GScoreCard* card) override;
    bool MinimumWorkDone() override { return false; }
    bool WasAborted() override { return aborted_; }
    bool IsPaused() override { return paused_; }

    std::int32_t GetGameMode() const { return gameMode_; }

private:
    GJ4Viewport* Viewport(int index) const;

    std::int32_t gameMode_ = 0;
    std::vector<GJ4Viewport*> viewports_;
    GApplicationCommon* application_ = nullptr;
    j4Graph* ring_ = nullptr;
    std::unique_ptr<GScoreCard> ownedCard_;
    GScoreCard* card_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    bool aborted_ = false;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceBullFight> MakeBullFight();
