#pragma once
// The base of the game's application: owns the platform services of one run,
// makes them through a platform factory in a fixed order, runs one frame per
// Tick and gives the services back in Shutdown. Components reach the
// services through GApplicationCommon.
#include <cstdint>

#include "framework/GBase.h"
#include "framework/GObserver.h"

class GPlatformFactory;
class GSystem;
class GBaseTime;
class GTimer;
class GWindow;
class GInputDeviceManager;
class GInputLogic;
class GSoundManager;
class GFontManager;

class GApplicationCommon {
public:
    virtual uint32_t GetMode() = 0;
    virtual GPlatformFactory* GetPlatformFactory() = 0;
    virtual GSystem* GetSystem() = 0;
    virtual GBaseTime* GetBaseTime() = 0;
    virtual GTimer* GetTimer() = 0;
    virtual GInputDeviceManager* GetInputDeviceManager() = 0;
    virtual GInputLogic* GetInputLogic() = 0;
    virtual GSoundManager* GetSoundManager() = 0;
    virtual GFontManager* GetFontManager() = 0;

protected:
    ~GApplicationCommon() = default;
};

class GApplication : public GObserver, public GApplicationCommon {
public:
    GApplication() = default;
    // Clears the pointers without freeing anything: that is Shutdown's work.
    ~GApplication() override;

    void Notify(const GEvent&) override {}
    // The game's initialisation, called last in Init.
    virtual bool OnInit() = 0;
    // true: render this frame.
    virtual bool OnUpdate() { return false; }
    virtual bool OnPostRender() { return false; }
    // false makes Shutdown destroy nothing.
    virtual bool OnShutdown() = 0;

    // Builds the services and runs OnInit; false at the first step that
    // fails, leaving what was made for Shutdown.
    bool Init(GPlatformFactory* factory, GSystem* system);
    // One frame: queued window events, input, OnUpdate, render, OnPostRender.
    void Tick();
    // OnShutdown, then the services go back in reverse order.
    bool Shutdown();

    GWindow* GetWindow() const { return window_; }
    void SetMode(uint32_t mode) { mode_ = mode; }
    // Deletes the sound manager; false when there is none.
    bool DeleteSoundManager();

    uint32_t GetMode() override { return mode_; }
    GPlatformFactory* GetPlatformFactory() override { return factory_; }
    GSystem* GetSystem() override { return system_; }
    GBaseTime* GetBaseTime() override { return baseTime_; }
    GTimer* GetTimer() override { return timer_; }
    GInputDeviceManager* GetInputDeviceManager() override { return inputDeviceManager_; }
    GInputLogic* GetInputLogic() override { return inputLogic_; }
    GSoundManager* GetSoundManager() override { return soundManager_; }
    GFontManager* GetFontManager() override { return fontManager_; }

private:
    uint32_t mode_ = 0;
    GPlatformFactory* factory_ = nullptr;
    GSystem* system_ = nullptr;
    GBaseTime* baseTime_ = nullptr;
    GTimer* timer_ = nullptr;
    GWindow* window_ = nullptr;
    GInputDeviceManager* inputDeviceManager_ = nullptr;
    GInputLogic* inputLogic_ = nullptr;
    GSoundManager* soundManager_ = nullptr;
    GFontManager* fontManager_ = nullptr;
};

// Saves the window's picture as "CAPSCR<unique>.TGA" in the system's
// temporary folder. False without a window, or when the picture cannot be
// read or written (no file is left behind then).
bool CaptureScreen(GWindow* window);
