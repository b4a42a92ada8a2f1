#include "game/shell/VOvadErizur.h"

#include <new>

#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GWindow.h"
#include "platform/clock.h"
#include "platform/rand15.h"

GApplication* CreateGameApplication()
{
    return new (std::nothrow) VOvadErizur();
}

VOvadErizur::~VOvadErizur() = default;

bool VOvadErizur::OnInit()
{
    plat::SeedRand15(plat::TickCount());

    GWindow* window = GetWindow();
    if (!window || !window->Create(nullptr, kWindowModeFullScreen, 0, 0, kDefaultWidth, kDefaultHeight,
                                   "Quarvel Application", true))
        return false;

    GInputDeviceManager* devices = GetInputDeviceManager();
    if (!devices || !devices->Init(window))
        return false;
    devicesInitialised_ = true;

    GInputLogic* logic = GetInputLogic();
    if (!logic || !logic->ListenToInput())
        return false;
    listening_ = true;
    if (!logic->RegisterActionEvent())
        return false;
    actionEventRegistered_ = true;

    SetMode(2);
    return true;
}

bool VOvadErizur::OnUpdate()
{
    return true;
}

bool VOvadErizur::OnShutdown()
{
    // Only what OnInit brought up is withdrawn: after a failed start the
    // rest would fail and keep the services from being given back.
    bool done = true;
    GInputLogic* logic = GetInputLogic();
    if (actionEventRegistered_) {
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
    DeleteSoundManager();
    return done;
}

void VOvadErizur::Notify(const GEvent&)
{
}
