/*
 * Creates the services of one run, drives them frame by frame and gives them back. Init stores
 * each service as soon as it is made, so Shutdown can clean up after a partial start by testing
 * each pointer. Window activation arrives through the observer queue and is handled in Tick, not
 * at the moment it happens. CaptureScreen stands apart and needs only a window.
 */
#include "framework/GApplication.h"

#include <new>
#include <string>

#include "framework/GBaseTime.h"
#include "framework/GFontManager.h"
#include "framework/GInputDeviceManager.h"
#include "framework/GInputLogic.h"
#include "framework/GPlatformFactory.h"
#include "framework/GSoundManager.h"
#include "framework/GTimer.h"
#include "framework/GWindow.h"
#include "framework/GImage.h"
#include "platform/debug.h"
#include "platform/fileio.h"
#include "platform/sys.h"

GApplication::~GApplication()
{
    factory_ = nullptr;
    system_ = nullptr;
    baseTime_ = nullptr;
    timer_ = nullptr;
    window_ = nullptr;
    inputDeviceManager_ = nullptr;
    inputLogic_ = nullptr;
    soundManager_ = nullptr;
    fontManager_ = nullptr;
}

bool GApplication::Init(GPlatformFactory* factory, GSystem* system)
{
    factory_ = factory;
    system_ = system;
    if (!factory_)
        return false;

    baseTime_ = factory_->CreateBaseTime();
    if (!baseTime_)
        return false;
    timer_ = factory_->CreateTimer();
    if (!timer_)
        return false;
    inputDeviceManager_ = factory_->CreateInputDeviceManager();
    if (!inputDeviceManager_)
        return false;
    inputLogic_ = new (std::nothrow) GInputLogic();
    if (!inputLogic_)
        return false;
    // The base time has to exist by now, since both this clock and the font manager's are created
    // from it.
    inputLogic_->SetClock(baseTime_->CreateClock());
    soundManager_ = new (std::nothrow) GSoundManager();
    if (!soundManager_)
        return false;
    window_ = factory_->CreateWindow();
    if (!window_)
        return false;
    fontManager_ = factory_->CreateFontManager();
    if (!fontManager_)
        return false;
    fontManager_->SetWindow(window_);
    fontManager_->SetClock(baseTime_->CreateClock());

    if (!ObserveQueued(kEventWindowActivate, window_))
        return false;
    // The game's own start comes last, so OnInit can use every service.
    return OnInit();
}

void GApplication::Tick()
{
    if (inputDeviceManager_) {
        GFetchedEventList fetched;
        FetchQueuedEvents(fetched);
        for (const GFetchedEvent& entry : fetched) {
            if (entry.event->GetId() == kEventWindowActivate) {
                // Activation is applied before Poll, so this frame's input is already read under
                // the new state.
                if (auto* event = dynamic_cast<const GWindowEvent*>(entry.event))
                    inputDeviceManager_->SetActive(event->GetFlag() != 0);
            }
            // An event can appear in several entries; it is deleted at the one marked last, after
            // its final use.
            if (entry.last)
                delete entry.event;
        }
        inputDeviceManager_->Poll();
    }
    // When OnUpdate returns false, both the rendering and OnPostRender are skipped for this frame.
    if (!OnUpdate())
        return;
    if (window_)
        window_->RenderAttached();
    OnPostRender();
}

bool GApplication::Shutdown()
{
    if (!OnShutdown())
        return false;
    // Each field is cleared once its object is gone, so a second Shutdown
    // gives nothing back twice.
    if (window_) {
        // Observation ends while the window still exists, because the call needs it.
        StopObservingQueued(kEventWindowActivate, window_);
        factory_->DestroyWindow(window_);
        window_ = nullptr;
    }
    if (fontManager_) {
        // The clock must be fetched and returned before its manager is destroyed, as the manager
        // is the only place here that holds the pointer. Init sets the clock right after making
        // the manager, with no exit in between.
        factory_->DestroyBaseTime(fontManager_->GetClock());
        factory_->DestroyFontManager(fontManager_);
        fontManager_ = nullptr;
    }
    DeleteSoundManager();
    if (inputLogic_) {
        delete inputLogic_;
        inputLogic_ = nullptr;
    }
    if (inputDeviceManager_) {
        factory_->DestroyInputDeviceManager(inputDeviceManager_);
        inputDeviceManager_ = nullptr;
    }
    if (timer_) {
        factory_->DestroyTimer(timer_);
        timer_ = nullptr;
    }
    // The base time goes last because the clocks came from it.
    if (baseTime_) {
        factory_->DestroyBaseTime(baseTime_);
        baseTime_ = nullptr;
    }
    return true;
}

bool GApplication::DeleteSoundManager()
{
    if (!soundManager_)
        return false;
    delete soundManager_;
    // Clearing the pointer lets the game call this early: Shutdown's own call then finds nothing
    // to delete.
    soundManager_ = nullptr;
    return true;
}

bool CaptureScreen(GWindow* window)
{
    if (!window) {
        return false;
    }
    GImage image;
    if (!window->CaptureToImage(&image)) {
        plat::DebugOutput("CaptureScreen: the window's picture cannot be read\n");
        return false;
    }
    // A new name that no other capture can take, made when it is chosen.
    std::string path;
    if (!plat::CreateUniqueFile("", "CAPSCR", ".TGA", path)) {
        return false;
    }
    if (!image.SaveTga(path.c_str())) {
        plat::DebugPrintf("CaptureScreen: cannot write %s\n", path.c_str());
        // The file already exists once its unique name is chosen, so a failed save has to remove
        // it.
        plat::RemoveFile(path.c_str());
        return false;
    }
    plat::DebugPrintf("CaptureScreen: %s\n", path.c_str());
    return true;
}
