#pragma once
// The parts a whole-program run on the headless back-ends needs: a host that
// finds every device, a window with a handle (so the input devices take it)
// and the platform fakes with the real input devices (on the fake input
// back-end) and, unless a run keeps their fakes, the real clock and sound
// render (on the fake clock and the null audio sink).
#include "framework/GProgramEntry.h"
#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "testkit/FakePlatform.h"

namespace testkit {

class ProbingHost : public GProgramHost {
public:
    bool ProbeVideo() override { return true; }
    bool ProbeInput() override { return true; }
    bool ProbeSound() override { return true; }
    void* LoadKillLibrary() override { return nullptr; }
    KillFunction FindKillFunction(void*) override { return nullptr; }
    void FreeKillLibrary(void*) override {}
};

class HandleWindow : public FakeWindow {
public:
    using FakeWindow::FakeWindow;
    plat::WindowId GetHandle() override { return dc; }
};

// Which of the optional real parts a run takes; the others stay fakes.
struct RealParts {
    bool clock = true;
    bool sound = true;
};

class RealPartsFactory : public FakeFactory {
public:
    explicit RealPartsFactory(Log* log, RealParts real = {}) : FakeFactory(log), log_(log), real_(real) {}
    GWindow* CreateWindow() override
    {
        auto* window = new HandleWindow(log_);
        window->dc = windowDc;
        return window;
    }
    GInputDeviceManager* CreateInputDeviceManager() override { return new GW32InputDeviceManager(); }
    bool DestroyInputDeviceManager(GInputDeviceManager* manager) override
    {
        delete manager;
        return manager != nullptr;
    }
    GBaseTime* CreateBaseTime() override
    {
        if (!real_.clock)
            return FakeFactory::CreateBaseTime();
        auto* clock = new GW32BaseTime();
        clock->Reset();
        return clock;
    }
    bool DestroyBaseTime(GBaseTime* clock) override
    {
        if (!real_.clock)
            return FakeFactory::DestroyBaseTime(clock);
        delete clock;
        return clock != nullptr;
    }
    GSoundRender* CreateSoundRender(int kind) override
    {
        if (!real_.sound)
            return FakeFactory::CreateSoundRender(kind);
        return kind == 2 ? new GW32DX8SoundRender() : nullptr;
    }
    bool DestroySoundRender(GSoundRender* render) override
    {
        if (!real_.sound)
            return FakeFactory::DestroySoundRender(render);
        delete render;
        return render != nullptr;
    }

private:
    Log* log_;
    RealParts real_;
};

}  // namespace testkit
