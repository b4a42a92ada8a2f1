#pragma once
// VOvadErizur: the game's application. It brings the game up in a fixed
// order (data paths, configuration, tuning file, fonts, window and renderer
// with eight viewports, sounds, input, the corrida, the school, the four
// game modes and the menus), runs the application flow once per frame (the
// intro, the menus, the help and the start, pause, resumption, restart and
// end of a game mode) and takes down at shutdown what it brought up.
//
// The corrida, the school and the menus sit above the shell: they come from
// the makers in GGameParts.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/GApplication.h"
#include "game/shell/GGameFSM.h"
#include "game/shell/GGameMode.h"
#include "game/shell/GGameNumbers.h"
#include "game/shell/GGameParts.h"
#include "game/shell/GJ4Rendererable.h"

class GDataPath;
class GGameConfig;
class GIniFile;
class GJ4Renderer;
class GJ4Viewport;
class GSoundRender;
class j4Renderer;

class VOvadErizur : public GApplication, public GJ4Rendererable, public GGameFSM {
public:
    explicit VOvadErizur(GGameParts parts);
    ~VOvadErizur() override;
    using GApplication::OnPostRender;
    using GJ4Rendererable::OnPostRender;

    bool OnInit() override;
    // Runs the flow; true in every state, so every frame is drawn.
    bool OnUpdate() override;
    bool OnShutdown() override;
    // Menu requests (kEventGameUI), corrida events (kEventBullFight) and
    // school events (kEventEscuela) become pending flow events.
    void Notify(const GEvent& event) override;

    bool InitGraphics();
    // Index 0..3 of the resolution table; false (nothing changed) outside
    // it, false with the previous size kept when the window refuses.
    bool SetResolution(std::int32_t index);
    // The engine renderer for the graphics card found; null when the probe
    // fails.
    virtual std::unique_ptr<j4Renderer> CreateRenderDevice();
    bool LoadSounds();
    bool CreateGameModes();
    bool BuildFlowFSM();
    // One frame of the flow: consumes the pending event, or runs the
    // current state's per-frame work.
    bool UpdateFlow();
    bool PlayIntro(GWindow* window);

    // The frame pace given to the game renderer: a clock in microseconds and
    // a sleep. Set before Init; the real ones by default.
    void SetFramePacing(std::function<std::int64_t()> clockMicros, std::function<void(std::int64_t)> sleepMicros);
    // The clock in seconds that seeds the random generator at start-up; the
    // calendar time by default. Set before Init (a replay seeds from its
    // own frame clock).
    void SetSeedClock(std::function<std::uint32_t()> seconds) { seedClock_ = std::move(seconds); }

    static constexpr int kResolutions[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1200, 1024}};

    std::int32_t GetPendingEvent() const { return pending_; }
    void SetPendingEvent(std::int32_t event) { pending_ = event; }
    std::int32_t GetModeIndex() const { return modeIndex_; }
    GGameMode* GetGameMode(int index) const;
    GGameMode* GetActiveMode() const { return GetGameMode(modeIndex_); }
    GInterfaceGameUI* GetGameUI() const { return gameUI_.get(); }
    GInterfaceBullFight* GetBullFight() const { return bullFight_.get(); }
    GInterfaceEscuela* GetSchool() const { return school_.get(); }
    GGameConfig* GetConfig() const { return config_.get(); }
    GDataPath* GetDataPath() const { return dataPath_.get(); }
    GJ4Renderer* GetGameRenderer() const { return gameRenderer_.get(); }
    GJ4Viewport* GetViewport(int index) const;
    GIniFile* GetIniFile() const { return iniFile_.get(); }
    bool IsRendererAttached() const { return rendererAttached_; }

private:
    void EnterState(std::int32_t state);
    void RunState(std::int32_t state);
    void DrawAndUpdateUI();
    void ShowCursor(bool show);
    void ObserveGame(bool on);
    void OnRequest(const GUIEvent& event);

    GGameParts parts_;
    std::int32_t pending_ = 0;
    std::unique_ptr<GDataPath> dataPath_;
    std::unique_ptr<j4Renderer> engineRenderer_;
    std::unique_ptr<GJ4Renderer> gameRenderer_;
    GWindow* window_ = nullptr;
    GSoundRender* soundRender_ = nullptr;
    std::unique_ptr<GInterfaceGameUI> gameUI_;
    std::int32_t modeIndex_ = 0;
    std::array<std::unique_ptr<GGameMode>, kGameModeCount> modes_;
    std::unique_ptr<GGameConfig> config_;
    std::unique_ptr<GIniFile> iniFile_;
    std::unique_ptr<GInterfaceEscuela> school_;
    std::unique_ptr<GInterfaceBullFight> bullFight_;
    std::vector<GJ4Viewport*> viewports_;
    // Set when the flow first attaches the renderer to the window.
    bool rendererAttached_ = false;
    std::function<std::int64_t()> paceClock_;
    std::function<void(std::int64_t)> paceSleep_;
    std::function<std::uint32_t()> seedClock_;

    // What OnInit brought up, so that OnShutdown withdraws exactly that.
    bool windowCreated_ = false;
    bool fontsAdded_ = false;
    bool devicesInitialised_ = false;
    bool listening_ = false;
    bool actionEventRegistered_ = false;
    bool observingUI_ = false;
    bool observingGame_ = false;
};

// Allocates the game's application with the makers of its parts; null when
// it cannot be made.
VOvadErizur* CreateGameApplication(GGameParts parts);
