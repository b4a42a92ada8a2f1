/*
 * Runs the application from start-up to shutdown around a state machine with a single event slot,
 * pending_. Start-up builds the data path, config, fonts, window, renderer, sound, input, game
 * modes and UI in an order where later parts take pointers to earlier ones. While running, Notify
 * and OnRequest write an event into pending_; the next UpdateFlow feeds it to the machine and
 * enters the resulting state, and with an empty slot it runs the current state instead. Shutdown
 * releases the users of shared objects before the objects themselves, guided by flags and pointers
 * that record how far start-up came.
 */
#include "game/shell/VOvadErizur.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <thread>

#include "engine/render/j4GLDevice.h"
#include "engine/render/j4Renderer.h"
#include "engine/render/j4RendererFactory.h"
#include "framework/GFontManager.h"
#include "framework/GIniFile.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GPlatformFactory.h"
#include "framework/GSoundManager.h"
#include "framework/GSystem.h"
#include "framework/GWindow.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "game/shell/GGameModes.h"
#include "game/shell/GGameRoadTriumph.h"
#include "game/shell/GGameSounds.h"
#include "game/shell/GJ4CutScene.h"
#include "game/shell/GJ4Renderer.h"
#include "game/shell/GJ4Scene.h"
#include "game/shell/GJ4Viewport.h"
#include "game/shell/GMediaFile.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/paths.h"
#include "platform/rand15.h"

namespace {

// A face name the fonts are registered under, and its file inside the Fonts data folder.
struct FontFile {
    const char* face;
    const char* file;
};
constexpr FontFile kFonts[] = {
    {"Times New Roman", "GTF_TIMES.TTF"},
    {"Lucida Console", "GTF_LUCON.TTF"},
    {"Vogue-Normal Ex", "GTF_VOGUEN2.TTF"},
    {"Silvus", "GTF_SILVUS__.TTF"},
};

// One state of the flow: the capacity its GFSMState is built with and its event-to-target pairs.
// Capacity is written by hand and equals the number of pairs, so adding a pair means raising it
// too.
struct FlowRow {
    std::int32_t state;
    std::int32_t capacity;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
};

// Takes a snapshot of the config's sound values; later config changes do not reach it, so callers
// build a new one each time.
GSoundSettings SettingsOf(const GGameConfig& config)
{
    GSoundSettings settings;
    settings.fxOn = config.IsFxSoundOn();
    settings.fxVolume = config.GetFxVolume();
    settings.musicOn = config.IsMusicOn();
    settings.musicVolume = config.GetMusicVolume();
    return settings;
}

}  // namespace

// Returns null when the memory for the object cannot be had. The parts are moved in, and their
// factories are called later, during OnInit.
VOvadErizur* CreateGameApplication(GGameParts parts)
{
    return new (std::nothrow) VOvadErizur(std::move(parts));
}

VOvadErizur::VOvadErizur(GGameParts parts) : GGameFSM(FS_START), parts_(std::move(parts))
{
    // Both functions must work in microseconds. The counter is divided by ten to get there, so 250
    // counts read as 25.
    paceClock_ = [] { return static_cast<std::int64_t>(plat::PerformanceCounter() / 10); };
    paceSleep_ = [](std::int64_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); };
}

VOvadErizur::~VOvadErizur() = default;

// The pair reaches the renderer in InitGraphics, so a replacement has to be set before OnInit.
void VOvadErizur::SetFramePacing(std::function<std::int64_t()> clockMicros,
                                 std::function<void(std::int64_t)> sleepMicros)
{
    paceClock_ = std::move(clockMicros);
    paceSleep_ = std::move(sleepMicros);
}

// Null for an index out of range, and also for a slot that is not filled yet or was emptied by
// OnShutdown.
GGameMode* VOvadErizur::GetGameMode(int index) const
{
    return (index >= 0 && index < kGameModeCount) ? modes_[index].get() : nullptr;
}

// Before InitGraphics and after OnShutdown the list is empty, so any index gives null.
GJ4Viewport* VOvadErizur::GetViewport(int index) const
{
    return (index >= 0 && static_cast<std::size_t>(index) < viewports_.size()) ? viewports_[index] : nullptr;
}

// ---- start-up -------------------------------------------------------------------

bool VOvadErizur::OnInit()
{
    // A seedClock_ that returns a fixed value makes the random sequence repeatable; without one
    // the wall clock seeds it.
    plat::SeedRand15(seedClock_ ? seedClock_() : static_cast<std::uint32_t>(std::time(nullptr)));

    if (!GetSystem()) {
        return false;
    }
    dataPath_ = std::make_unique<GDataPath>(*GetSystem());

    // The config comes before the graphics, because InitGraphics takes the screen resolution from
    // it.
    config_ = std::make_unique<GGameConfig>(dataPath_.get());
    config_->Load();

    // An empty path leaves iniFile_ null, and the modes are then handed that null.
    const std::string iniPath = dataPath_->MakeDataPath("RIREZI.INI");
    if (!iniPath.empty()) {
        iniFile_ = std::make_unique<GIniFile>(iniPath.c_str(), true);
    }

    GFontManager* fonts = GetFontManager();
    if (!fonts) {
        return false;
    }
    // Set before the loop, so that when a later font fails OnShutdown still removes those already
    // added.
    fontsAdded_ = true;
    for (const FontFile& font : kFonts) {
        const std::string path = dataPath_->MakeDataPath("Fonts\\") + font.file;
        if (!fonts->AddFontFile(font.face, path.c_str())) {
            plat::DebugPrintf("VOvadErizur: the font \"%s\" cannot be read from %s\n", font.face, path.c_str());
            return false;
        }
    }

    // The window has to exist before the sounds and the input devices, which are both given
    // window_.
    if (!InitGraphics()) {
        return false;
    }
    // The sound render's kind follows the mode value, so it is set first.
    SetMode(2);
    LoadSounds();

    GInputDeviceManager* devices = GetInputDeviceManager();
    if (!devices || !devices->Init(window_)) {
        return false;
    }
    // This flag and the two below are set right after their step succeeds, so OnShutdown undoes
    // exactly the steps that were done.
    devicesInitialised_ = true;
    GInputLogic* logic = GetInputLogic();
    if (!logic || !logic->ListenToInput()) {
        return false;
    }
    listening_ = true;
    if (!logic->RegisterActionEvent()) {
        return false;
    }
    actionEventRegistered_ = true;

    // Needs the renderer and viewports from InitGraphics and the config objects above, all of
    // which are passed to each mode.
    if (!CreateGameModes()) {
        return false;
    }
    if (!parts_.makeGameUI) {
        return false;
    }
    gameUI_ = parts_.makeGameUI(GetViewport(kViewportGUI), dataPath_.get(), this, config_.get());
    if (!gameUI_) {
        return false;
    }
    // The modes were created before the UI existed, so they get the pointer now.
    for (int kind = GM_INTERNATIONAL; kind <= GM_ROAD_TRIUMPH; ++kind) {
        modes_[kind]->SetGameUI(gameUI_.get());
    }
    observingUI_ = Observe(kEventGameUI);
    if (!BuildFlowFSM()) {
        return false;
    }
    // The machine stands in FS_START; the first UpdateFlow turns this event into FS_INTRO, and
    // that state posts FE_MENU in turn.
    pending_ = FE_INTRO;
    return true;
}

bool VOvadErizur::InitGraphics()
{
    const std::int32_t index = config_ ? config_->GetScreenResolution() : 0;
    // An index outside 0 to 3 falls back to the first resolution for creating the window.
    const int* size = kResolutions[(index >= 0 && index < 4) ? index : 0];
    window_ = GetWindow();
    if (!window_) {
        return false;
    }
    window_->Create(nullptr, kWindowModeFullScreen, 0, 0, size[0], size[1], "Quarvel Application", true);
    // Recorded before the GetDC test, so a window without a drawing context is still destroyed at
    // shutdown.
    windowCreated_ = true;
    if (window_->GetDC() == plat::WindowId::None) {
        return false;
    }
    gameRenderer_.reset(new (std::nothrow) GJ4Renderer);
    if (!gameRenderer_) {
        return false;
    }
    // CreateRenderDevice may return null, and that is passed on as it is: Init's result decides
    // whether start-up goes on. The game renderer gets a raw pointer, so engineRenderer_ must
    // outlive it.
    engineRenderer_ = CreateRenderDevice();
    if (!gameRenderer_->Init(engineRenderer_.get(), window_, GetBaseTime(), 32, 24, 8, 1)) {
        return false;
    }
    gameRenderer_->SetFramePacing(paceClock_, paceSleep_);
    // Stays detached until FS_MENU is first entered. The intro plays in this window before that,
    // and PlayIntro gives PlayMediaFile no renderer to detach.
    gameRenderer_->AttachToWindow(false);
    // Each viewport starts hidden with a scene of its own. The pointers in viewports_ are not
    // owned; they go back through RemoveViewport at shutdown.
    for (int i = 0; i < kViewportCount; ++i) {
        GJ4Scene* scene = gameRenderer_->AddScene(true);
        GJ4Viewport* viewport = gameRenderer_->AddViewport();
        if (!scene || !viewport) {
            return false;
        }
        viewports_.push_back(viewport);
        viewport->scene = scene;
        viewport->SetVisible(false);
        viewport->SetDepthTestFlag(true);
        viewport->SetClearFlag(true);
    }
    // The inset shows the game's scene instead of its own. Its own scene is removed first, since
    // overwriting the pointer would lose the only handle kept on it.
    gameRenderer_->RemoveScene(viewports_[kViewportInset]->scene);
    viewports_[kViewportInset]->scene = viewports_[kViewportGame]->scene;
    // Comes last because it refuses to work until the window and the full set of viewports exist.
    // It lays out the rectangles and shows the GUI viewport; a failed resize does not fail
    // start-up.
    SetResolution(index);
    return true;
}

// Brings up a temporary device to learn the card class, then lets the factory pick the renderer of
// that class. The vendor and renderer strings are copied over while the probe is still alive. Null
// when the probe or the factory fails.
std::unique_ptr<j4Renderer> VOvadErizur::CreateRenderDevice()
{
    j4GLDevice probe;
    std::string cardClass;
    if (!probe.Init(0, cardClass)) {
        return nullptr;
    }
    std::unique_ptr<j4Renderer> renderer = CreateRenderer(cardClass.c_str());
    if (renderer) {
        renderer->SetDriverStrings(probe.Vendor().c_str(), probe.RendererName().c_str());
    }
    return renderer;
}

// Resizes the window and lays the viewports out again. False for a bad index, before anything is
// touched, or when the resize failed; in the latter case the layout is still redone for the size
// the window then has.
bool VOvadErizur::SetResolution(std::int32_t index)
{
    if (index < 0 || index >= 4 || !window_ || viewports_.size() < static_cast<std::size_t>(kViewportCount)) {
        return false;
    }
    viewports_[kViewportGUI]->SetVisible(false);
    int oldWidth = 0, oldHeight = 0;
    window_->GetSize(oldWidth, oldHeight);
    const bool resized = window_->SetSize(kResolutions[index][0], kResolutions[index][1]);
    if (!resized) {
        window_->SetSize(oldWidth, oldHeight);
    }
    // The size is asked for again rather than taken from kResolutions, so the viewports fit what
    // the window really has, including after a failed resize.
    int width = 0, height = 0;
    window_->GetSize(width, height);
    for (GJ4Viewport* viewport : viewports_) {
        viewport->x = 0;
        viewport->y = 0;
        viewport->width = width;
        viewport->height = height;
    }
    // The inset is a fifth of the window each way, 20 pixels from the right edge, with its top at
    // half height. In a 640x480 window it is 128x96 at x = 640 - 128 - 20 = 492, y = 240.
    GJ4Viewport* inset = viewports_[kViewportInset];
    inset->width = width / 5;
    inset->height = height / 5;
    inset->x = width - width / 5 - 20;
    inset->y = viewports_[kViewportGame]->height / 2;
    viewports_[kViewportGUI]->SetVisible(true);
    window_->RenderAttached();
    return resized;
}

// Without a config the loader gets a null settings pointer, not the default values. The result is
// true whether or not a sound render came back; soundRender_ tells, and OnShutdown hands it back
// to the platform factory.
bool VOvadErizur::LoadSounds()
{
    GSoundSettings settings;
    if (config_) {
        settings = SettingsOf(*config_);
    }
    soundRender_ = LoadGameSounds(GetPlatformFactory(), static_cast<int>(GetMode()), GetSoundManager(), window_,
                                  dataPath_.get(), config_ ? &settings : nullptr);
    return true;
}

// Builds the school and the bull fight first, because all modes share these two through raw
// pointers. An empty factory in parts_ counts as a failure. On false, whatever was already stored
// stays for OnShutdown to release.
bool VOvadErizur::CreateGameModes()
{
    school_ = parts_.makeEscuela ? parts_.makeEscuela() : nullptr;
    if (!school_) {
        return false;
    }
    bullFight_ = parts_.makeBullFight ? parts_.makeBullFight() : nullptr;
    if (!bullFight_) {
        return false;
    }
    for (int kind = 0; kind < kGameModeCount; ++kind) {
        std::unique_ptr<GGameMode> mode;
        switch (kind) {
        case GM_INTERNATIONAL:
            mode.reset(new (std::nothrow) GGameInterNational);
            break;
        case GM_ONE2ONE:
            mode.reset(new (std::nothrow) GGameOne2One);
            break;
        case GM_ROAD_TRIUMPH:
            mode.reset(new (std::nothrow) GGameRoadTriumph);
            break;
        // Any kind without a case of its own becomes a GGameSchool, so a new kind needs a case
        // here.
        default:
            mode.reset(new (std::nothrow) GGameSchool);
            break;
        }
        if (!mode) {
            return false;
        }
        // The mode is given all its collaborators before Create runs. The UI is the exception, as
        // it does not exist yet.
        mode->SetRenderer(gameRenderer_.get());
        mode->SetViewports(viewports_);
        mode->SetWindow(window_);
        mode->SetDataPath(dataPath_.get());
        mode->SetApplication(this);
        mode->SetConfig(config_.get());
        mode->SetIniFile(iniFile_.get());
        mode->SetSchool(school_.get());
        mode->SetBullFight(bullFight_.get());
        // A mode that fails is released and dropped here, since OnShutdown only sees modes that
        // reached modes_.
        if (!mode->Create()) {
            mode->Release();
            return false;
        }
        modes_[kind] = std::move(mode);
    }
    return true;
}

// Fills the machine with the states and the events each one answers. FS_QUIT appears only as a
// target: it has no row, so no transition leads out of it.
bool VOvadErizur::BuildFlowFSM()
{
    const FlowRow rows[] = {
        {FS_START, 2, {{FE_INTRO, FS_INTRO}, {FE_MENU, FS_MENU}}},
        {FS_INTRO, 1, {{FE_MENU, FS_MENU}}},
        {FS_MENU, 4, {{FE_HELP, FS_HELP}, {FE_START, FS_START_GAME}, {FE_END, FS_END_GAME}, {FE_QUIT, FS_QUIT}}},
        {FS_SETUP,
         4,
         {{FE_RESTART, FS_RESTART_GAME}, {FE_START, FS_START_GAME}, {FE_END, FS_END_GAME}, {FE_QUIT, FS_QUIT}}},
        {FS_HELP, 1, {{FE_MENU, FS_MENU}}},
        {FS_GAME_OVER, 3, {{FE_START, FS_START_GAME}, {FE_RESTART, FS_RESTART_GAME}, {FE_END, FS_END_GAME}}},
        {FS_MANO_RESULT,
         6,
         {{FE_START, FS_START_GAME},
          {FE_END, FS_END_GAME},
          {FE_GAME_OVER, FS_GAME_OVER},
          {FE_PAUSE, FS_PAUSE_MENU},
          {FE_MENU, FS_MENU},
          {FE_QUIT, FS_QUIT}}},
        {FS_NEXT_PLAYER,
         6,
         {{FE_START, FS_START_GAME},
          {FE_END, FS_END_GAME},
          {FE_GAME_OVER, FS_GAME_OVER},
          {FE_PAUSE, FS_PAUSE_MENU},
          {FE_MENU, FS_MENU},
          {FE_QUIT, FS_QUIT}}},
        {FS_PAUSE_MENU,
         4,
         {{FE_GAME_OVER, FS_GAME_OVER},
          {FE_RESTART, FS_RESTART_GAME},
          {FE_RESUME, FS_RESUME_GAME},
          {FE_END, FS_END_GAME}}},
        {FS_START_GAME,
         4,
         {{FE_GAME_OVER, FS_GAME_OVER}, {FE_PAUSE, FS_PAUSE_MENU}, {FE_END, FS_END_GAME}, {FE_MENU, FS_MENU}}},
        {FS_RESUME_GAME, 3, {{FE_GAME_OVER, FS_GAME_OVER}, {FE_PAUSE, FS_PAUSE_MENU}, {FE_END, FS_END_GAME}}},
        {FS_RESTART_GAME,
         4,
         {{FE_GAME_OVER, FS_GAME_OVER}, {FE_SETUP, FS_SETUP}, {FE_RESUME, FS_RESUME_GAME}, {FE_END, FS_END_GAME}}},
        {FS_END_GAME,
         7,
         {{FE_MANO_RESULT, FS_MANO_RESULT},
          {FE_NEXT_PLAYER, FS_NEXT_PLAYER},
          {FE_GAME_OVER, FS_GAME_OVER},
          {FE_PAUSE, FS_PAUSE_MENU},
          {FE_MENU, FS_MENU},
          {FE_START, FS_START_GAME},
          {FE_QUIT, FS_QUIT}}},
    };
    for (const FlowRow& row : rows) {
        auto state = std::unique_ptr<GFSMState>(new (std::nothrow) GFSMState(row.state, row.capacity));
        if (!state) {
            return false;
        }
        for (const auto& [event, target] : row.pairs) {
            state->AddTransition(event, target);
        }
        // The machine takes ownership of the state, so its transitions are added before this.
        AddState(std::move(state));
    }
    return true;
}

// ---- the flow ---------------------------------------------------------------------

bool VOvadErizur::OnUpdate()
{
    UpdateFlow();
    return true;
}

// Makes one step: with no event the current state runs, otherwise one transition is taken. The
// state just entered runs at the earliest on the next call, and only if entering it left pending_
// at 0.
bool VOvadErizur::UpdateFlow()
{
    if (pending_ == 0) {
        RunState(GetState());
        return true;
    }
    // The slot is not cleared here. EnterState has to write it, or the same event is processed
    // again on the next update.
    const std::int32_t event = pending_;
    EnterState(ProcessEvent(event));
    return true;
}

// Draws first and updates after, so a change made by Update shows on the next pass.
void VOvadErizur::DrawAndUpdateUI()
{
    if (!gameUI_) {
        return;
    }
    if (window_) {
        window_->RenderAttached();
    }
    gameUI_->Update();
}

// The per-frame work of a state. Menu screens run only the UI, a game in progress only its mode,
// and the pause menu both, the mode first so the UI works on top of it. States that merely pass on
// to another have nothing to do here.
void VOvadErizur::RunState(std::int32_t state)
{
    switch (state) {
    case FS_MENU:
    case FS_SETUP:
    case FS_MANO_RESULT:
    case FS_NEXT_PLAYER:
    case FS_GAME_OVER:
    case FS_HELP:
        DrawAndUpdateUI();
        break;
    case FS_PAUSE_MENU:
        if (GGameMode* mode = GetActiveMode()) {
            mode->Update();
        }
        DrawAndUpdateUI();
        break;
    case FS_START_GAME:
    case FS_RESUME_GAME:
        if (GGameMode* mode = GetActiveMode()) {
            mode->Update();
        }
        break;
    default:
        break;
    }
}

void VOvadErizur::ShowCursor(bool show)
{
    if (window_) {
        window_->ShowCursor(show);
    }
}

// Switches both game event subscriptions together, so that observingGame_ can stand for the pair
// when OnShutdown asks.
void VOvadErizur::ObserveGame(bool on)
{
    if (on) {
        Observe(kEventBullFight);
        Observe(kEventEscuela);
    } else {
        StopObserving(kEventBullFight);
        StopObserving(kEventEscuela);
    }
    observingGame_ = on;
}

// Does the work of arriving in a state and then decides what comes next through pending_: 0 stays
// there, an event moves on at the next update. As it is written last, it replaces events posted by
// calls made on the way; the one path that leaves it alone is in FS_END_GAME.
void VOvadErizur::EnterState(std::int32_t state)
{
    GGameMode* mode = GetActiveMode();
    const auto screen = [this](std::uint16_t number) {
        if (gameUI_) {
            gameUI_->SetScreen(number);
        }
    };
    switch (state) {
    case FS_INTRO:
        ShowCursor(false);
        // Blocks until the video is over. The result is ignored, so a missing intro leads straight
        // to the menu.
        PlayIntro(window_);
        pending_ = FE_MENU;
        return;
    case FS_MENU:
        // The menu is entered many times, but the renderer is attached just once, after the intro
        // has left the window.
        if (!rendererAttached_ && gameRenderer_) {
            gameRenderer_->AttachToWindow(true);
            rendererAttached_ = true;
        }
        ShowCursor(true);
        screen(SCR_MAIN_MENU);
        pending_ = 0;
        return;
    case FS_SETUP:
        // The screen depends on the mode chosen earlier through UIR_SELECT_MODE. In school mode
        // neither branch applies and the current screen stays.
        if (modeIndex_ == GM_INTERNATIONAL || modeIndex_ == GM_ONE2ONE) {
            ShowCursor(true);
            screen(SCR_CFG_SCENE);
        } else if (modeIndex_ == GM_ROAD_TRIUMPH) {
            ShowCursor(true);
            screen(SCR_USER_NAME);
        }
        pending_ = 0;
        return;
    case FS_MANO_RESULT:
    case FS_NEXT_PLAYER:
        if (modeIndex_ == GM_ONE2ONE) {
            ShowCursor(true);
            screen(state == FS_MANO_RESULT ? SCR_MANO_RESULT : SCR_NEXT_PLAYER);
        }
        pending_ = 0;
        return;
    default:
        break;
    }

    if (state == FS_HELP) {
        // The file name is always appended, so path is empty only when dataPath_ is null. That
        // test therefore also guards the GetBase call below.
        const std::string path = dataPath_ ? dataPath_->MakeDataPath("Help\\") + "index.html" : std::string();
        if (GetSystem() && window_ && !path.empty() && !dataPath_->GetBase().empty()) {
            const std::string real = plat::ResolvePath(path);
            if (FILE* probe = std::fopen(real.c_str(), "rb")) {
                std::fclose(probe);
                // The viewer blocks the flow until it ends; the path is one
                // argument, whatever blanks its folders hold.
                window_->Minimize(true);
                GetSystem()->RunProgram("xdg-open", ("\"" + real + "\"").c_str(), true);
                window_->Minimize(false);
            } else {
                plat::DebugPrintf("VOvadErizur: no help at %s\n", path.c_str());
            }
        }
        pending_ = FE_MENU;
        return;
    }
    if (state == FS_QUIT) {
        ShowCursor(false);
        if (GetSystem()) {
            GetSystem()->Quit();
        }
        pending_ = 0;
        return;
    }
    // The states below all command the mode, so without one the flow stays put. The range test
    // relies on the numbering: a new state that commands the mode must lie between FS_PAUSE_MENU
    // and FS_END_GAME.
    if (!mode || (state < FS_PAUSE_MENU || state > FS_END_GAME)) {
        pending_ = 0;
        return;
    }

    switch (state) {
    case FS_PAUSE_MENU:
        mode->Command(GMC_PAUSE);
        ShowCursor(true);
        screen(modeIndex_ == GM_INTERNATIONAL ? SCR_INGAME_CORRIDA
               : modeIndex_ == GM_SCHOOL      ? SCR_LEARN
                                              : SCR_INGAME_MANO);
        pending_ = 0;
        return;
    case FS_GAME_OVER:
        mode->Command(GMC_PAUSE);
        ShowCursor(true);
        screen(SCR_GAME_OVER);
        pending_ = 0;
        return;
    case FS_START_GAME: {
        // The pending event is set after the mode's call: what the mode
        // posted while it started is replaced.
        bool started = false;
        // A standard exception from the mode counts as a failed start and is logged, which lets
        // the flow return to the menu.
        try {
            started = mode->Command(GMC_START);
        } catch (const std::exception& e) {
            plat::DebugPrintf("VOvadErizur: the game did not start: %s\n", e.what());
        }
        if (started) {
            ShowCursor(false);
            ObserveGame(true);
            pending_ = 0;
            return;
        }
        // Here the start did not go through because the player left from the pause menu, so no
        // error is shown.
        if (modeIndex_ == GM_ROAD_TRIUMPH && mode->WasLeftFromPause()) {
            pending_ = FE_MENU;
            return;
        }
        if (GetSystem()) {
            GetSystem()->ShowError(1, 1, 5);
        }
        pending_ = FE_MENU;
        return;
    }
    case FS_RESUME_GAME:
        ShowCursor(false);
        mode->Command(GMC_RESUME);
        pending_ = 0;
        return;
    // Finishes the running game and drops its subscriptions, then FE_SETUP leads to FS_SETUP,
    // where the player chooses again before a new start.
    case FS_RESTART_GAME:
        ShowCursor(false);
        mode->Command(GMC_FINISH);
        ObserveGame(false);
        pending_ = FE_SETUP;
        return;
    // Finishes the game and picks the next event from the result. For the modes other than
    // one-to-one, true returns to the menu and false posts FE_START, which starts the mode again.
    case FS_END_GAME: {
        const bool finished = mode->Command(GMC_FINISH);
        std::int32_t next = FE_MENU;
        switch (modeIndex_) {
        case GM_ONE2ONE:
            // An unfinished duel still has a turn to play, so the next-player screen follows. A
            // finished one shows both results, unless it was left from the pause menu.
            if (!finished) {
                next = FE_NEXT_PLAYER;
            } else if (mode->WasLeftFromPause()) {
                next = FE_MENU;
            } else {
                if (gameUI_) {
                    gameUI_->SetManoAManoResult(mode->GetPlayerResult(1), mode->GetPlayerResult(2));
                }
                next = FE_MANO_RESULT;
            }
            break;
        case GM_ROAD_TRIUMPH:
            if (mode->WasAborted() && !mode->WasLeftFromPause()) {
                // The finish aborted the corrida, whose notification has
                // already posted the game-over screen; without it the event
                // that ended the game stays and finishes it again.
                return;
            }
            next = finished ? FE_MENU : FE_START;
            break;
        default:
            next = finished ? FE_MENU : FE_START;
            break;
        }
        ShowCursor(false);
        ObserveGame(false);
        pending_ = next;
        return;
    }
    default:
        pending_ = 0;
        return;
    }
}

// False when there is no data path or the video did not open.
bool VOvadErizur::PlayIntro(GWindow* window)
{
    if (!dataPath_) {
        return false;
    }
    return PlayMediaFile(this, window, nullptr, dataPath_->GetVideosPath("Intro.AVI"), false);
}

// ---- notifications -------------------------------------------------------------------

void VOvadErizur::Notify(const GEvent& event)
{
    // Each branch checks the event's type as well as its id, so a mismatch is ignored. Handlers
    // only note the event in pending_; the transition waits for UpdateFlow, and if several arrive
    // before it the last one wins.
    switch (event.GetId()) {
    case kEventGameUI:
        if (const auto* request = dynamic_cast<const GUIEvent*>(&event)) {
            OnRequest(*request);
        }
        return;
    case kEventBullFight:
        if (const auto* fight = dynamic_cast<const GBullFightEvent*>(&event)) {
            if (fight->code == BFE_LEAVE) {
                pending_ = FE_PAUSE;
            } else if (fight->code == BFE_ABORTED) {
                pending_ = FE_GAME_OVER;
            } else if (fight->code == BFE_FINISHED) {
                pending_ = FE_END;
            }
        }
        return;
    case kEventEscuela:
        if (const auto* school = dynamic_cast<const GEscuelaGameEvent*>(&event)) {
            if (school->code == kEscuelaLessonLeft) {
                pending_ = FE_PAUSE;
                // The category is handed over now because the pause screen of the school is set
                // only when FS_PAUSE_MENU is entered.
                if (school_ && gameUI_) {
                    gameUI_->SetLearnCategory(school_->GetLearnCategory());
                }
            } else if (school->code == kEscuelaAllDone) {
                pending_ = FE_END;
            }
        }
        return;
    default:
        return;
    }
}

// Handles requests in two groups. Those in the first switch only post a flow event and work
// without a UI; those in the second act at once and are dropped when there is none.
void VOvadErizur::OnRequest(const GUIEvent& event)
{
    switch (event.request) {
    case UIR_START_FIGHT:
        pending_ = FE_START;
        return;
    case UIR_RESUME_FIGHT:
        pending_ = FE_RESUME;
        return;
    case UIR_SHOW_HELP:
        pending_ = FE_HELP;
        return;
    case UIR_LEAVE_FIGHT:
        pending_ = FE_END;
        return;
    case UIR_EXIT_APP:
        pending_ = FE_QUIT;
        return;
    case UIR_RESTART_FIGHT:
        pending_ = FE_RESTART;
        return;
    default:
        break;
    }
    if (!gameUI_) {
        return;
    }
    switch (event.request) {
    case UIR_SET_RESOLUTION:
        if (config_) {
            // The new index is stored only if the window took it. The reply in event.resolution is
            // the value in force: if index 3 fails while the config holds 1, the UI reads back 1.
            if (SetResolution(event.resolution)) {
                config_->SetScreenResolution(event.resolution);
            }
            event.resolution = config_->GetScreenResolution();
        }
        return;
    case UIR_APPLY_SOUND:
        if (config_) {
            config_->SetSound(event.effectsOn, event.effectsVolume, event.musicOn, event.musicVolume);
            // The values are read back from the config, so what is applied matches what it holds.
            const GSoundSettings settings = SettingsOf(*config_);
            ApplySoundVolumes(GetSoundManager(), &settings);
        }
        return;
    case UIR_SELECT_MODE: {
        if (event.mode < 0 || event.mode >= kGameModeCount) {
            plat::DebugPrintf("VOvadErizur: there is no game mode %d\n", event.mode);
            return;
        }
        // Kept for later: EnterState and GetActiveMode work on this choice once the start event
        // comes.
        modeIndex_ = event.mode;
        GGameMode* mode = GetActiveMode();
        if (!mode) {
            return;
        }
        if (modeIndex_ == GM_INTERNATIONAL || modeIndex_ == GM_ROAD_TRIUMPH) {
            gameUI_->SetPlayerSetups(mode->GetPlayer(1), nullptr);
        } else if (modeIndex_ == GM_ONE2ONE) {
            gameUI_->SetPlayerSetups(mode->GetPlayer(1), mode->GetPlayer(2));
        }
        return;
    }
    case UIR_LEARN_PASS:
        if (modeIndex_ == GM_SCHOOL) {
            ShowCursor(false);
            // The pass is set before FE_RESUME is posted, so the lesson resumes with it.
            if (GGameMode* school = GetGameMode(GM_SCHOOL)) {
                school->SetOption(event.passValue, event.passName.c_str());
                pending_ = FE_RESUME;
            }
        }
        return;
    default:
        return;
    }
}

// ---- shutdown ---------------------------------------------------------------------------

bool VOvadErizur::OnShutdown()
{
    // The closing screen is drawn first, while the UI, viewports and renderer still exist.
    if (gameUI_) {
        ShowCursor(false);
        gameUI_->SetScreen(SCR_EXIT_CREDITS);
        if (window_) {
            window_->RenderAttached();
        }
    }
    if (gameRenderer_) {
        gameRenderer_->AttachToWindow(false);
    }
    for (GJ4Viewport* viewport : viewports_) {
        viewport->SetVisible(false);
    }
    // The modes go before everything they point to: the UI, school, bull fight, renderer and
    // config.
    for (auto& mode : modes_) {
        if (mode) {
            mode->Release();
            mode->ClearViewports();
            mode.reset();
        }
    }
    if (gameUI_) {
        if (observingUI_) {
            StopObserving(kEventGameUI);
            observingUI_ = false;
        }
        gameUI_.reset();
    }
    if (observingGame_) {
        ObserveGame(false);
    }

    // The input is withdrawn as far as it was brought up; a failure there
    // still lets the rest go, and the shutdown then reports it.
    bool done = true;
    GInputLogic* logic = GetInputLogic();
    if (actionEventRegistered_) {
        // The call stands left of done on purpose: with done first, an earlier failure would skip
        // it through short-circuiting. The steps run in the reverse of their start-up order.
        done = logic->UnregisterActionEvent() && done;
        actionEventRegistered_ = false;
    }
    if (listening_) {
        done = logic->StopListeningToInput() && done;
        listening_ = false;
    }
    if (devicesInitialised_) {
        done = GetInputDeviceManager()->ReleaseDevices() && done;
        devicesInitialised_ = false;
    }

    if (school_) {
        school_->Stop();
        school_.reset();
    }
    if (bullFight_) {
        bullFight_->Release(true);
        bullFight_.reset();
    }
    if (soundRender_) {
        // The sound manager goes before the render, and the render is returned to the factory it
        // came from.
        DeleteSoundManager();
        GetPlatformFactory()->DestroySoundRender(soundRender_);
        soundRender_ = nullptr;
    }
    if (gameRenderer_) {
        gameRenderer_->UnregisterRenderable(this);
        // Viewports 2 and 4 share one scene: each scene goes once.
        std::set<GJ4Scene*> removed;
        // insert reports true only for a scene not met before, so the shared one is removed once.
        // Each viewport's pointer is cleared before the viewport itself goes.
        for (GJ4Viewport* viewport : viewports_) {
            if (viewport->scene && removed.insert(viewport->scene).second) {
                gameRenderer_->RemoveScene(viewport->scene);
            }
            viewport->scene = nullptr;
            gameRenderer_->RemoveViewport(viewport);
        }
        viewports_.clear();
        // The game renderer was given a raw pointer to the engine renderer, so it is destroyed
        // first.
        gameRenderer_.reset();
        engineRenderer_.reset();
    }
    GJ4CutScene::ClearClonedGraphs();
    if (windowCreated_ && window_) {
        window_->Destroy();
        windowCreated_ = false;
    }
    if (fontsAdded_ && GetFontManager()) {
        GetFontManager()->RemoveAllFonts();
        fontsAdded_ = false;
    }
    // Dropped last and in reverse order of creation, because the config was built with a pointer
    // to the data path.
    iniFile_.reset();
    config_.reset();
    dataPath_.reset();
    return done;
}
