#pragma once
// The game's application. For now it opens the game's window, brings up the
// input device manager and the input logic, and tears them down again; the
// game's flow, modes and scenes grow on it.
#include "framework/GApplication.h"

class VOvadErizur : public GApplication {
public:
    // Until the user configuration exists the window has this size.
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;

    VOvadErizur() = default;
    ~VOvadErizur() override;

    bool OnInit() override;
    bool OnUpdate() override;
    bool OnShutdown() override;
    // The front end's requests (0x80000) arrive here.
    void Notify(const GEvent& event) override;

private:
    // What OnInit brought up, so that OnShutdown withdraws exactly that.
    bool devicesInitialised_ = false;
    bool listening_ = false;
    bool actionEventRegistered_ = false;
};

// Allocates the game's application; null when it cannot be made.
GApplication* CreateGameApplication();
