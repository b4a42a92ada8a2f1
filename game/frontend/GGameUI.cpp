/*
 * Runs the menus as a small state machine driven by events and a per-frame update. Input events go
 * through Notify to the current director, whose answers come back as actions; OnAction mostly just
 * sets a pending flag, and Update later turns one flag into a screen change or an event for the
 * application. The ready_ flag closes the front end once a fight transition has been sent, and
 * SetScreen opens it again. Directors hold plain pointers to the shared set-up and context, so
 * they must be destroyed before either.
 */
#include "game/frontend/GGameUI.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "framework/GApplication.h"
#include "framework/GFontManager.h"
#include "framework/GInputLogic.h"
#include "framework/GSoundManager.h"
#include "framework/GSystem.h"
#include "game/frontend/GGameSetup.h"
#include "game/frontend/GBullDirector.h"
#include "game/frontend/GBullRingsDirector.h"
#include "game/frontend/GKeyDirector.h"
#include "game/frontend/GLearnDirector.h"
#include "game/frontend/GOptionsDirector.h"
#include "game/frontend/GRankingDirector.h"
#include "game/frontend/GMano2ManoDirector.h"
#include "game/frontend/GUserNameDirector.h"
#include "game/frontend/GScreenDirector.h"
#include "game/frontend/GSmallDirectors.h"
#include "game/frontend/GUIActionEvent.h"
#include "game/records/GBullRingNames.h"
#include "game/records/GPlayerSetup.h"
#include "game/records/GScoreCard.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GJ4Viewport.h"
#include "platform/debug.h"

namespace {

// Both fields are plain strings, so swapping them would still compile. AddRule takes the action
// first, the reverse of the order here.
struct Binding {
    const char* rule;
    const char* action;
};

// SPACE and RETURN share one action, so directors cannot tell them apart through it. SetupInput
// enters the rows from top to bottom and stops at the first refusal.
constexpr Binding kBindings[] = {
    {"NOACTION,FALSE:B(ADD,1,TRUE)", "GUI_SCREENSHOT"},
    {"NOACTION,FALSE:C(MOUSE)", "GUI_MOUSE"},
    {"NOACTION,FALSE:B(MOUSE_LEFT,0,TRUE)C(MOUSE)", "GUI_MOUSE_LEFT_RELEASED"},
    {"NOACTION,FALSE:B(MOUSE_LEFT,1,TRUE)C(MOUSE)", "GUI_MOUSE_LEFT"},
    {"NOACTION,FALSE:B(MOUSE_RIGHT,1,TRUE)C(MOUSE)", "GUI_MOUSE_RIGHT"},
    {"NOACTION,FALSE:B(UP,1,TRUE)", "GUI_UP"},
    {"NOACTION,FALSE:B(DOWN,1,TRUE)", "GUI_DOWN"},
    {"NOACTION,FALSE:B(LEFT,1,TRUE)", "GUI_LEFT"},
    {"NOACTION,FALSE:B(RIGHT,1,TRUE)", "GUI_RIGHT"},
    {"NOACTION,FALSE:B(TAB,1,TRUE)", "GUI_NXT_GRP"},
    {"NOACTION,FALSE:B(SHIFT,1,TRUE)", "GUI_PRV_GRP"},
    {"NOACTION,FALSE:B(SPACE,1,TRUE)", "GUI_SELECTED"},
    {"NOACTION,FALSE:B(RETURN,1,TRUE)", "GUI_SELECTED"},
};

// The lambda takes unsigned char because toupper is undefined for negative values, which a plain
// char above 127 can become.
std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

void CopyTorero(GPlayerSetup* player, const GSetupTorero& torero)
{
    player->SetToreroName(torero.name);
    player->SetNickname(torero.nickname);
    player->SetToreroImage(torero.picture);
    player->SetToreroLooks(torero.looks);
}

// Name, weight and breeder are left out on purpose of this copy: ApplySetupToFight passes those
// from player 1 to player 2 whether or not a bull was chosen.
void CopyBullLooks(GPlayerSetup* player, const GSetupBull& bull)
{
    player->SetBullSkin(bull.skinFile);
    player->SetBullQuality(bull.quality);
    player->SetBullHornWeights(bull.hornWeights);
    player->SetBullComplexion(bull.complexion);
}

}  // namespace

std::unique_ptr<GInterfaceGameUI> MakeGameUI(GJ4Viewport* viewport, GDataPath* dataPath,
                                             GApplicationCommon* application, GGameConfig* config)
{
    return std::make_unique<GGameUI>(viewport, dataPath, application, config);
}

// Each pointer may be null, and the matching context fields then keep their defaults. SetupInput
// comes last because it needs inputLogic_; its result is not checked here, since SetScreen tries
// again while inputBound_ is false.
GGameUI::GGameUI(GJ4Viewport* viewport, GDataPath* dataPath, GApplicationCommon* application, GGameConfig* config)
    : viewport_(viewport), application_(application), config_(config)
{
    inputLogic_ = application_ ? application_->GetInputLogic() : nullptr;
    setup_ = std::make_unique<GGameSetup>(config_);
    if (viewport_) {
        context_.screenHeight = static_cast<float>(viewport_->height);
        context_.screenWidth = static_cast<float>(viewport_->width);
    }
    if (dataPath) {
        context_.interfacePath = dataPath->GetBase() + "Data\\Interface\\";
        context_.bitmapsPath = dataPath->GetBase() + "Data\\BitMaps\\";
    }
    if (application_) {
        context_.fontManager = application_->GetFontManager();
        context_.soundManager = application_->GetSoundManager();
    }
    context_.config = config_;
    if (viewport_) {
        viewport_->SetVisible(true);
        if (viewport_->scene) {
            context_.scene = viewport_->scene;
        }
    }
    RegisterEvent(kEventGameUI);
    SetupInput();
}

GGameUI::~GGameUI()
{
    if (inputBound_) {
        StopObserving(kEventInputAction);
        StopObserving(kEventInput);
    }
    // The director goes first, while the set-up and context it points to still exist. Left to
    // member destruction, context_ would die before director_, because it is declared after it.
    director_.reset();
    setup_.reset();
}

// Clearing first lets this run again after ClearInput without entering a rule twice. Observing
// starts only once the whole table is accepted; after a refusal inputBound_ stays false, so the
// next SetScreen makes another attempt.
bool GGameUI::SetupInput()
{
    if (!inputLogic_) {
        return false;
    }
    inputLogic_->Clear();
    for (const Binding& binding : kBindings) {
        if (inputLogic_->AddRule(binding.action, binding.rule) != kRuleEntered) {
            plat::DebugPrintf("GGameUI: the input logic refused the rule of %s\n", binding.action);
            return false;
        }
    }
    Observe(kEventInputAction);
    Observe(kEventInput);
    inputBound_ = true;
    return true;
}

// Lowering inputBound_ is what makes the next SetScreen enter the rules again; clearing the logic
// alone would leave the menus without input.
void GGameUI::ClearInput()
{
    if (inputLogic_) {
        inputLogic_->Clear();
    }
    inputBound_ = false;
}

void GGameUI::DropDirector()
{
    // The director unregisters kEventGUIAction, which also drops our
    // subscription; SetScreen observes again for the next one.
    director_.reset();
}

// The flag records that the track is loaded, and StopMusic relies on it. Without a sound manager
// it stays false, so a later SetScreen simply tries again.
void GGameUI::StartMusic(std::int32_t sound, bool& flag)
{
    GSoundManager* sounds = context_.soundManager;
    if (!sounds) {
        return;
    }
    sounds->LoadSound(sound, true, false, 6);
    sounds->PlaySound(sound, 3, 2);
    flag = true;
}

// Does nothing unless StartMusic raised this flag, so callers may stop a track without knowing
// whether it is playing.
void GGameUI::StopMusic(std::int32_t sound, bool& flag)
{
    if (flag && context_.soundManager) {
        context_.soundManager->UnloadSound(sound);
        flag = false;
    }
}

void GGameUI::HideViewport()
{
    if (viewport_) {
        viewport_->SetVisible(false);
    }
}

// Maps a screen number to a new director, or null for a number without one, which SetScreen treats
// as a failure. The caller owns the result, but the director borrows setup_ and context_. Screen
// 18 also takes learnCategory_, so SetLearnCategory has to be called before that screen is loaded.
std::unique_ptr<GScreenDirector> GGameUI::MakeDirector(std::int32_t screen)
{
    GGameSetup* setup = setup_.get();
    switch (screen) {
    case 1:
        return std::make_unique<GMainMenuDirector>(setup, &context_);
    case 2:
        return std::make_unique<GPlayGameDirector>(setup, &context_);
    case 4:
        return std::make_unique<GInGameMano2ManoDirector>(setup, &context_);
    case 5:
        return std::make_unique<GInGameMenuDirector>(setup, &context_);
    case 6:
        return std::make_unique<GExitDirector>(setup, &context_);
    case 19:
        return std::make_unique<GCfgSceneDirector>(setup, &context_);
    case 25:
        return std::make_unique<GGameOverDirector>(setup, &context_);
    case 28:
        return std::make_unique<GExitCreditDirector>(setup, &context_);
    case 30:
        return std::make_unique<GNextPlayerDirector>(setup, &context_);
    case 3:
        return std::make_unique<GRankingDirector>(setup, &context_);
    case 7:
        return std::make_unique<GUserNameDirector>(setup, &context_);
    case 20:
        return std::make_unique<GBullRingsDirector>(setup, &context_);
    case 24:
        return std::make_unique<GBullDirector>(setup, &context_);
    case 29:
        return std::make_unique<GMano2ManoDirector>(setup, &context_);
    case 8:
        return std::make_unique<GOptionsDirector>(setup, &context_);
    case 18:
        return std::make_unique<GLearnDirector>(setup, &context_, learnCategory_);
    default:
        return nullptr;
    }
}

// Tears down the old screen, restores input and music, sets the viewport flags and only then
// builds the new director. The old director is gone even when the new one fails, so after a false
// result GetDirector returns null.
bool GGameUI::SetScreen(std::uint16_t screenNumber)
{
    // Going through int16 restores negative numbers: 65535 becomes -1, which matches no case and
    // ends in the failure path.
    const std::int32_t screen = static_cast<std::int16_t>(screenNumber);
    ready_ = true;
    DropDirector();
    // The fight, help, learning and other requests clear the rules before they are sent, so coming
    // back to a menu has to bind them again.
    if (!inputBound_) {
        SetupInput();
    }
    // This reads the committed sound record, whereas the sound request in Update reads the edited
    // one. The flag check keeps the track running without a restart from one menu to the next.
    if (setup_->sounds[GGameSetup::kCommitted].musicOn && !menuMusicOn_) {
        StartMusic(kSoundMenuMusic, menuMusicOn_);
    }
    StopMusic(kSoundGameOver, gameOverMusicOn_);
    if (context_.soundManager) {
        context_.soundManager->PlayOneShot(kSoundScreen, 1, 0);
    }
    if (context_.fontManager) {
        context_.fontManager->CreateBitmapFont("Vogue-Normal Ex", 18, false, false, false, 0.01f);
    }

    // Viewport flags per screen: -1 leaves a flag as it is.
    int clear = -1;
    int visible = -1;
    int depth = -1;
    // Screens without a case, such as 3 or 20, inherit the viewport flags of the screen before
    // them. Screens that stop the menu music do so here, after the general start above, so the
    // order of the two matters.
    switch (screen) {
    case 1:
        clear = visible = depth = 1;
        break;
    case 2:
        setup_->RevertChoices();
        break;
    case 4:
        depth = 0;
        visible = 1;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case 5:
        depth = 0;
        visible = 1;
        clear = 0;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        // Reaching this screen cancels a start request that Update has not sent yet; otherwise the
        // fight would start on a following frame.
        startPending_ = false;
        break;
    case 7:
    case 19:
        depth = 1;
        visible = 1;
        break;
    case 18:
        depth = 0;
        visible = 1;
        clear = 0;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case 25:
        visible = clear = 1;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        // The StopMusic call above has already lowered this flag, so showing the screen twice in a
        // row starts the track afresh.
        if (!gameOverMusicOn_) {
            StartMusic(kSoundGameOver, gameOverMusicOn_);
        }
        break;
    case 28:
        visible = 1;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case 29:
        depth = visible = 1;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case 30:
        depth = 0;
        visible = 1;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    default:
        break;
    }
    if (viewport_) {
        if (clear >= 0) {
            viewport_->SetClearFlag(clear == 1);
        }
        if (visible >= 0) {
            viewport_->SetVisible(visible == 1);
        }
        if (depth >= 0) {
            viewport_->SetDepthTestFlag(depth == 1);
        }
    }

    std::unique_ptr<GScreenDirector> director = MakeDirector(screen);
    std::string error;
    if (!director) {
        error = "Unable create Screen Director";
    } else {
        // Set before building, so GetScreen names the screen that was tried even if BuildScreen
        // fails. A number without a director leaves the previous value.
        currentScreen_ = screen;
        director_ = std::move(director);
        // Has to follow DropDirector, which takes the old subscription with it. Without this line
        // the new screen's actions would never reach OnAction.
        Observe(kEventGUIAction);
        if (!director_->BuildScreen()) {
            // The text is copied before the reset, because the director that supplied it is
            // destroyed on the next line.
            error = director_->GetError();
            director_.reset();
        } else {
            director_->OnScreenReady();
            return true;
        }
    }
    plat::DebugPrintf("GGameUI: screen %d: %s\n", static_cast<int>(screen), error.c_str());
    if (!screenFailed_) {
        // The menus cannot go on without their screens: tell the player the
        // game data is broken and end the program.
        screenFailed_ = true;
        GSystem* system = application_ ? application_->GetSystem() : nullptr;
        if (system) {
            system->ShowError(1, 1, 5);
            system->Quit();
        }
    }
    return false;
}

// While ready_ is false, events are discarded rather than queued, so input during a transition has
// no later effect. An event with the action id but another type is ignored by the cast.
void GGameUI::Notify(const GEvent& event)
{
    if (!ready_) {
        return;
    }
    switch (event.GetId()) {
    case kEventInput:
    case kEventInputAction:
        if (director_) {
            director_->ProcessInput(event);
        }
        break;
    case kEventGUIAction:
        if (const auto* action = dynamic_cast<const GUIActionEvent*>(&event)) {
            OnAction(*action);
        }
        break;
    default:
        break;
    }
}

// Most choices are only recorded. A director raises actions from inside its own ProcessInput, and
// changing the screen at that point would destroy it in the middle of the call; Update acts later,
// outside it.
void GGameUI::OnAction(const GUIActionEvent& action)
{
    switch (static_cast<std::int16_t>(action.action)) {
    case UIA_START_FIGHT:
        // The set-up is copied now so that the players are filled before Update sends the start
        // event. Mode 0 and a start coming from screen 30 skip the copy and leave the player
        // set-ups as they are.
        if (setup_->gameMode != 0 && setup_->lastScreen != 30) {
            ApplySetupToFight();
        }
        startPending_ = true;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case UIA_RESUME_FIGHT:
        resumePending_ = true;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case UIA_SHOW_HELP:
        helpPending_ = true;
        break;
    case UIA_LEAVE_FIGHT:
        leavePending_ = true;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case UIA_EXIT_APP:
        exitPending_ = true;
        break;
    case UIA_RESTART_FIGHT:
        restartPending_ = true;
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        break;
    case UIA_RETURN:
        // Update serves screen requests before start requests, so without this test a return after
        // a start would load the main menu first and start the fight a frame later.
        if (!startPending_) {
            screenPending_ = true;
            pendingScreen_ = 1;
        }
        break;
    case UIA_LOAD_SCREEN:
        screenPending_ = true;
        pendingScreen_ = static_cast<std::int16_t>(action.param);
        break;
    case UIA_RESET_SETUP:
        modePending_ = true;
        break;
    case UIA_LEARN_PASS:
        // The values are kept in members because the action event no longer exists when Update
        // sends the pass.
        pendingPassValue_ = action.value;
        pendingPassName_ = action.text;
        learnPending_ = true;
        break;
    case UIA_SET_RESOLUTION:
        // Handled at once, unlike the requests around it; no flag is set and Update takes no part.
        pendingResolution_ = action.extra;
        PostSetResolution();
        break;
    case UIA_APPLY_SOUND:
        soundPending_ = true;
        break;
    case UIA_APPLY_SETTINGS:
        ApplySettings();
        break;
    default:
        break;
    }
}

// The order of the branches is the priority. If a mode reset and a screen load are both pending,
// the mode event goes out this frame and the screen follows on the next, so the application knows
// the mode before the screen is built. Requests not reached keep their flags.
bool GGameUI::Update()
{
    if (modePending_) {
        PostSelectMode();
        modePending_ = false;
    } else if (screenPending_) {
        // Lowered before the call, so a screen requested while the new one is being set up stays
        // pending for the next frame instead of being erased.
        screenPending_ = false;
        SetScreen(static_cast<std::uint16_t>(pendingScreen_));
    } else if (helpPending_) {
        PostShowHelp();
        helpPending_ = false;
    } else if (soundPending_) {
        // The track is stopped, the new settings are sent and only then is it loaded again, so it
        // restarts under the new values. If music was switched off it stays stopped.
        StopMusic(kSoundMenuMusic, menuMusicOn_);
        PostSoundSettings();
        if (setup_->sounds[GGameSetup::kEdited].musicOn) {
            StartMusic(kSoundMenuMusic, menuMusicOn_);
        }
        soundPending_ = false;
    } else if (learnPending_) {
        learnPending_ = false;
        PostLearnPass();
        HideViewport();
    } else if (exitPending_ && ready_) {
        ready_ = false;
        PostRequest(UIR_EXIT_APP);
        exitPending_ = false;
        HideViewport();
    } else if (leavePending_ && ready_) {
        ready_ = false;
        PostRequest(UIR_LEAVE_FIGHT);
        leavePending_ = false;
        HideViewport();
    } else if (startPending_ && ready_) {
        ready_ = false;
        PostStartFight();
        startPending_ = false;
        HideViewport();
        // The start path drops the director after its event, while PostRequest drops it before.
        // Resuming does not drop it at all; it lives until the next SetScreen.
        DropDirector();
    } else if (resumePending_ && ready_) {
        ready_ = false;
        PostResumeFight();
        resumePending_ = false;
        HideViewport();
    } else if (restartPending_ && ready_) {
        ready_ = false;
        PostRequest(UIR_RESTART_FIGHT);
        restartPending_ = false;
        HideViewport();
    }
    return true;
}

// The rules are cleared before the event is sent, so rules a receiver enters while handling it
// would not be wiped afterwards.
void GGameUI::PostStartFight()
{
    ClearInput();
    SendEvent(GUIEvent(this, UIR_START_FIGHT));
}

void GGameUI::PostResumeFight()
{
    ClearInput();
    SendEvent(GUIEvent(this, UIR_RESUME_FIGHT));
}

// Unlike a fight transition, help leaves ready_ and the director alone. Input stays unbound until
// the next SetScreen.
void GGameUI::PostShowHelp()
{
    ClearInput();
    SendEvent(GUIEvent(this, UIR_SHOW_HELP));
}

void GGameUI::PostRequest(std::int32_t request)
{
    DropDirector();
    ClearInput();
    SendEvent(GUIEvent(this, request));
}

// The mode is read when the event is sent, so it is the set-up's value in that frame, not the one
// at the time of the action.
void GGameUI::PostSelectMode()
{
    GUIEvent event(this, UIR_SELECT_MODE);
    event.mode = GameModeOfSetup(setup_->gameMode);
    SendEvent(event);
}

void GGameUI::PostSetResolution()
{
    GUIEvent event(this, UIR_SET_RESOLUTION);
    // A choice outside 0 to 3 is sent as 0, so 4 and -1 both ask for the first resolution.
    event.resolution = pendingResolution_ >= 0 && pendingResolution_ <= 3 ? pendingResolution_ : 0;
    SendEvent(event);
    if (!config_) {
        return;
    }
    // Rows hold height first, then width: index 1 gives a height of 600 and a width of 800. The
    // index is read back from the configuration after the event, so the context follows what is
    // configured there, not what was asked for. An index outside the table changes nothing.
    static constexpr float kSizes[4][2] = {{480, 640}, {600, 800}, {768, 1024}, {1024, 1200}};
    const std::int32_t index = config_->GetScreenResolution();
    if (index >= 0 && index <= 3) {
        context_.screenHeight = kSizes[index][0];
        context_.screenWidth = kSizes[index][1];
        setup_->videos[GGameSetup::kEdited].resolution = GGameSetup::ResolutionName(index);
    }
}

void GGameUI::PostSoundSettings()
{
    // Sends the edited record, so the player hears the values before they are committed;
    // ApplySettings writes the committed one.
    const GSetupSound& sound = setup_->sounds[GGameSetup::kEdited];
    GUIEvent event(this, UIR_APPLY_SOUND);
    event.effectsOn = sound.effectsOn != 0;
    event.effectsVolume = sound.effectsVolume;
    event.musicOn = sound.musicOn != 0;
    event.musicVolume = sound.musicVolume;
    SendEvent(event);
}

void GGameUI::PostLearnPass()
{
    ClearInput();
    GUIEvent event(this, UIR_LEARN_PASS);
    event.passValue = SchoolPassOfRow(pendingPassValue_);
    event.passName = pendingPassName_;
    SendEvent(event);
}

// Without player 1 only the configuration is saved. Player 2 is optional, and every use of it is
// guarded.
void GGameUI::ApplySetupToFight()
{
    GPlayerSetup* player1 = players_[0];
    GPlayerSetup* player2 = players_[1];
    if (!player1) {
        ApplySettings();
        return;
    }
    const GGameSetup& setup = *setup_;
    constexpr int kCommitted = GGameSetup::kCommitted;
    // Only mode 4 has two toreros; the second record lies kPlayer2 places after the committed one.
    // In other modes player 2's torero is left untouched.
    if (setup.gameMode == 4) {
        player1->SetPlayerCount(2);
        CopyTorero(player1, setup.toreros[kCommitted]);
        if (player2) {
            player2->SetPlayerCount(2);
            CopyTorero(player2, setup.toreros[kCommitted + GGameSetup::kPlayer2]);
        }
    } else {
        player1->SetPlayerCount(1);
        CopyTorero(player1, setup.toreros[kCommitted]);
    }

    const GSetupBull& bull = setup.bulls[kCommitted];
    if (setup.bullChanged) {
        CopyBullLooks(player1, bull);
    } else {
        // The random bull is drawn once, for player 1, and copied to player 2 below. Drawing
        // separately could give the two different bulls.
        player1->RandomBull();
    }
    if (player2) {
        player2->SetBullName(player1->GetBullName());
        player2->SetBullWeight(player1->GetBullWeight());
        player2->SetBreeder(player1->GetBreeder());
        if (setup.bullChanged) {
            CopyBullLooks(player2, bull);
        } else {
            player2->SetBullSkin(player1->GetBullSkin());
            player2->SetBullQuality(player1->GetBullQuality());
            player2->SetBullHornWeights(player1->GetBullHornWeights());
            player2->SetBullComplexion(player1->GetBullComplexion());
        }
    }

    const std::string& ring = setup.bullrings[kCommitted].file;
    player1->SetBullRingFile(ring);
    if (player2) {
        player2->SetBullRingFile(ring);
    }
    player1->SetBullFile("MO_Bull_01.grf");
    player1->SetToreroFile("MO_Torero_01.grf");
    // Upper-casing makes the match independent of the case of the file name, and needs
    // kRingBarcelona itself to be upper case. The swap must come after SetBullRingFile above,
    // which would otherwise overwrite it.
    if (setup.gameMode == 2 && Upper(player1->GetBullRingFile()) == kRingBarcelona) {
        player1->SetBullRingFile(kRingPeru);
    }
    ApplySettings();
}

// Writes the committed records only, so edits not yet committed never reach the saved file.
// Returns false without a configuration, otherwise the result of saving.
bool GGameUI::ApplySettings()
{
    if (!config_) {
        return false;
    }
    constexpr int kCommitted = GGameSetup::kCommitted;
    const GSetupVideo& video = setup_->videos[kCommitted];
    // The seven flags are split between two calls and are not in index order. All parameters are
    // bool, so the compiler would not notice a swap.
    config_->SetGraphicsFeatures(video.flags[1] != 0, video.flags[2] != 0, video.flags[3] != 0, video.flags[6] != 0);
    config_->SetGameFeatures(video.flags[0] != 0, video.flags[4] != 0, video.flags[5] != 0);
    config_->SetScreenResolution(GGameSetup::ResolutionIndex(video.resolution));
    const GSetupSound& sound = setup_->sounds[kCommitted];
    config_->SetSound(sound.effectsOn != 0, sound.effectsVolume, sound.musicOn != 0, sound.musicVolume);
    const GSetupKeys& keys = setup_->keys[kCommitted];
    // The menu's slot order differs from the configuration's key order, so each name goes through
    // kKeySlotToConfig; the table needs an entry for all 13 slots.
    for (int slot = 0; slot < 13; ++slot) {
        config_->SetKeyName(GGameSetup::kKeySlotToConfig[slot], keys.names[slot]);
    }
    return config_->Save();
}

// The pointers are borrowed, not owned, and are used later when a fight is started, so both
// objects must stay alive until they are replaced here.
bool GGameUI::SetPlayerSetups(GPlayerSetup* player1, GPlayerSetup* player2)
{
    players_[0] = player1;
    players_[1] = player2;
    return true;
}

bool GGameUI::SetLearnCategory(std::int32_t category)
{
    learnCategory_ = category;
    return true;
}

// Stores the results as text: two ears and a tail become "2" and "1". A null card counts as "0",
// "0" and no lap, so old results do not linger.
bool GGameUI::SetManoAManoResult(GScoreCard* player1, GScoreCard* player2)
{
    auto store = [](GScoreCard* card, std::string& ears, std::string& tail, bool& lap) {
        ears = card ? std::to_string(card->Ears()) : "0";
        tail = card ? std::to_string(card->EarnsTail() ? 1 : 0) : "0";
        lap = card ? card->EarnsLap() : false;
    };
    store(player1, setup_->player1Ears, setup_->player1Tail, setup_->player1Lap);
    store(player2, setup_->player2Ears, setup_->player2Tail, setup_->player2Lap);
    return true;
}
