#pragma once
// GGameUI: the front end's one owner object. It owns the game set-up the
// menus edit and the current screen director, binds the GUI's input actions,
// plays the menu music and switches screens. Directors report the player's
// choices as GUIActionEvents; GGameUI records them and, once per frame, acts
// on at most one, sending a GUIEvent where the application must act.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/GObserver.h"
#include "framework/GSubject.h"
#include "game/frontend/GUIContext.h"
#include "game/shell/GInterfaceGameUI.h"

class GApplicationCommon;
class GDataPath;
class GGameConfig;
class GGameSetup;
class GInputLogic;
class GJ4Viewport;
class GScreenDirector;
class GUIActionEvent;

class GGameUI : public GSubject, public GObserver, public GInterfaceGameUI {
public:
    static constexpr std::int32_t kSoundClick = 0x10001;
    static constexpr std::int32_t kSoundMenuMusic = 0x10002;
    static constexpr std::int32_t kSoundScreen = 0x10003;
    static constexpr std::int32_t kSoundGameOver = 0x10004;

    GGameUI(GJ4Viewport* viewport, GDataPath* dataPath, GApplicationCommon* application, GGameConfig* config);
    ~GGameUI() override;

    // Binds the GUI actions in the input logic; false (nothing observed)
    // when a rule is refused or there is no input logic.
    bool SetupInput();
    // Replaces the current director by the screen's. False, with a debugger
    // line, when the screen has none or its scene cannot be built; the first
    // such failure also tells the player the game data is broken and quits.
    bool SetScreen(std::uint16_t screen) override;
    void Notify(const GEvent& event) override;
    void OnAction(const GUIActionEvent& action);
    // Acts on at most one pending request; always true.
    bool Update() override;

    void PostStartFight();
    void PostResumeFight();
    void PostShowHelp();
    void PostSelectMode();
    void PostSetResolution();
    void PostSoundSettings();
    void PostLearnPass();
    void PostRequest(std::int32_t request);

    // Copy the committed set-up into the fight's player set-ups and into
    // the configuration (which is then saved).
    void ApplySetupToFight();
    bool ApplySettings();

    bool SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2) override;
    bool SetLearnCategory(std::int32_t category) override;
    bool SetManoAManoResult(GScoreCard* player1, GScoreCard* player2) override;

    std::uint16_t GetScreen() const { return static_cast<std::uint16_t>(currentScreen_); }
    GGameSetup* GetSetup() const { return setup_.get(); }
    GScreenDirector* GetDirector() const { return director_.get(); }
    GUIContext& GetContext() { return context_; }
    bool IsReady() const { return ready_; }
    bool IsInputBound() const { return inputBound_; }
    bool IsMenuMusicOn() const { return menuMusicOn_; }
    bool IsGameOverMusicOn() const { return gameOverMusicOn_; }

private:
    std::unique_ptr<GScreenDirector> MakeDirector(std::int32_t screen);
    void ClearInput();
    void DropDirector();
    void StartMusic(std::int32_t sound, bool& flag);
    void StopMusic(std::int32_t sound, bool& flag);
    void HideViewport();

    GJ4Viewport* viewport_;
    GApplicationCommon* application_;
    GInputLogic* inputLogic_ = nullptr;
    GPlayerSetup* players_[2] = {nullptr, nullptr};
    GGameConfig* config_;
    std::unique_ptr<GGameSetup> setup_;
    std::unique_ptr<GScreenDirector> director_;
    GUIContext context_;
    std::int32_t pendingResolution_ = 0;
    std::int32_t pendingPassValue_ = 0;
    std::string pendingPassName_;
    bool menuMusicOn_ = false;
    bool gameOverMusicOn_ = false;
    bool inputBound_ = false;
    bool resumePending_ = false;
    bool startPending_ = false;
    bool restartPending_ = false;
    bool screenPending_ = false;
    std::int16_t pendingScreen_ = 0;
    bool exitPending_ = false;
    bool leavePending_ = false;
    bool helpPending_ = false;
    bool modePending_ = false;
    bool soundPending_ = false;
    bool learnPending_ = false;
    bool ready_ = true;
    std::int32_t currentScreen_ = 0;
    std::int32_t learnCategory_ = 0;
    bool screenFailed_ = false;
};

// The maker the program entry hands to the application.
std::unique_ptr<GInterfaceGameUI> MakeGameUI(GJ4Viewport* viewport, GDataPath* dataPath,
                                             GApplicationCommon* application, GGameConfig* config);
