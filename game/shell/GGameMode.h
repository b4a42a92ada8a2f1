#pragma once
// GGameMode: what the player picks in the main menu, driven by the
// application's flow through a small command interface (GMC_START, RESUME,
// PAUSE, FINISH). A mode draws nothing itself: it prepares its players'
// set-ups and starts, pauses, resumes and finishes the corrida or the school,
// which the application owns and lends it.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/shell/GGameNumbers.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GIniFile;
class GInterfaceBullFight;
class GInterfaceEscuela;
class GInterfaceGameUI;
class GJ4Renderer;
class GJ4Viewport;
class GPlayerSetup;
class GScoreCard;
class GWindow;

class GGameMode {
public:
    explicit GGameMode(std::int32_t kind) : kind_(kind) {}
    virtual ~GGameMode() = default;
    GGameMode(const GGameMode&) = delete;
    GGameMode& operator=(const GGameMode&) = delete;

    virtual bool Create() { return true; }
    virtual GPlayerSetup* GetPlayer(std::int32_t) { return nullptr; }
    virtual bool SetPlayer(GPlayerSetup*, std::int32_t) { return false; }
    virtual GScoreCard* GetPlayerResult(std::int32_t) { return nullptr; }
    virtual bool SetOption(std::int32_t, const char*) { return false; }
    virtual bool Command(std::int32_t) { return false; }
    virtual bool Update() { return false; }
    virtual bool Release() { return true; }

    std::int32_t GetKind() const { return kind_; }
    bool WasLeftFromPause() const { return leftFromPause_; }
    bool WasAborted() const { return aborted_; }

    bool SetRenderer(GJ4Renderer* renderer) { return Store(renderer_, renderer); }
    bool SetViewports(const std::vector<GJ4Viewport*>& viewports) { return Store(viewports_, viewports); }
    bool SetWindow(GWindow* window) { return Store(window_, window); }
    bool SetDataPath(GDataPath* dataPath) { return Store(dataPath_, dataPath); }
    bool SetApplication(GApplicationCommon* application) { return Store(application_, application); }
    bool SetGameUI(GInterfaceGameUI* gameUI) { return Store(gameUI_, gameUI); }
    bool SetConfig(GGameConfig* config) { return Store(config_, config); }
    bool SetIniFile(GIniFile* iniFile) { return Store(iniFile_, iniFile); }
    bool SetSchool(GInterfaceEscuela* school) { return Store(school_, school); }
    bool SetBullFight(GInterfaceBullFight* bullFight) { return Store(bullFight_, bullFight); }
    GInterfaceGameUI* GetGameUI() const { return gameUI_; }
    const std::vector<GJ4Viewport*>& GetViewports() const { return viewports_; }
    void ClearViewports() { viewports_.clear(); }

protected:
    // Sets the player's mode id, opens the profile, clears both flags and
    // starts the corrida; a failed start releases it. False on any failure.
    bool StartCorrida(GPlayerSetup* player);
    // Starts the corrida as it stands; a failed or throwing start releases
    // it.
    bool StartCorridaRun(GPlayerSetup* player);
    // A failed or throwing start stops the school.
    bool StartSchool(GPlayerSetup* player);
    // A set-up for this mode with the defaults of RIREZI.INI; null when it
    // cannot be made.
    std::unique_ptr<GPlayerSetup> NewPlayer();
    // Adds the card to the book of the player's profile; false (the card is
    // freed) without a book.
    static bool CountCard(GPlayerSetup* player, std::unique_ptr<GScoreCard> card);
    // GMC_PAUSE pauses and GMC_RESUME resumes the school where inSchool,
    // else the corrida, when there is one. Always true.
    bool PauseOrResume(std::int32_t code, bool inSchool);

    std::int32_t kind_;
    GJ4Renderer* renderer_ = nullptr;
    std::vector<GJ4Viewport*> viewports_;
    GWindow* window_ = nullptr;
    GDataPath* dataPath_ = nullptr;
    GApplicationCommon* application_ = nullptr;
    GInterfaceGameUI* gameUI_ = nullptr;
    GGameConfig* config_ = nullptr;
    GIniFile* iniFile_ = nullptr;
    GInterfaceEscuela* school_ = nullptr;
    GInterfaceBullFight* bullFight_ = nullptr;
    bool leftFromPause_ = false;
    bool aborted_ = false;

private:
    template <class T>
    static bool Store(T& field, const T& value)
    {
        field = value;
        return true;
    }
};
