/*
 * Creates the Win32 implementations behind the framework's interfaces and deletes them again.
 * Creation uses the non-throwing new, so a failed allocation reaches the caller as a null pointer
 * that has to be checked. The caller owns what it gets and returns it through the matching Destroy
 * method, all of which end in DeleteObject.
 */
#include "framework/win32/GW32PlatformFactory.h"

#include <new>

#include "framework/win32/GW32BaseTime.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/win32/GW32DX8Video.h"
#include "framework/win32/GW32FontManager.h"
#include "framework/win32/GW32FunctorTimer.h"
#include "framework/win32/GW32InputDeviceManager.h"
#include "framework/win32/GW32Window.h"

namespace {

template <class T>
bool DeleteObject(T* object)
{
    // A null pointer gives false, so the result tells whether there was an object to delete; the
    // caller's own pointer is not cleared.
    if (!object)
        return false;
    delete object;
    return true;
}

}  // namespace

GWindow* GW32PlatformFactory::CreateWindow()
{
    return new (std::nothrow) GW32Window();
}

bool GW32PlatformFactory::DestroyWindow(GWindow* window)
{
    return DeleteObject(window);
}

GVideo* GW32PlatformFactory::CreateVideo()
{
    return new (std::nothrow) GW32DX8Video();
}

bool GW32PlatformFactory::DestroyVideo(GVideo* video)
{
    return DeleteObject(video);
}

GBaseTime* GW32PlatformFactory::CreateBaseTime()
{
    auto* clock = new (std::nothrow) GW32BaseTime();
    // The clock is reset before it is handed out, so the caller need not do it; the check covers a
    // failed allocation.
    if (clock)
        clock->Reset();
    return clock;
}

bool GW32PlatformFactory::DestroyBaseTime(GBaseTime* clock)
{
    return DeleteObject(clock);
}

GTimer* GW32PlatformFactory::CreateTimer()
{
    return new (std::nothrow) GW32FunctorTimer();
}

bool GW32PlatformFactory::DestroyTimer(GTimer* timer)
{
    return DeleteObject(timer);
}

GInputDeviceManager* GW32PlatformFactory::CreateInputDeviceManager()
{
    return new (std::nothrow) GW32InputDeviceManager();
}

bool GW32PlatformFactory::DestroyInputDeviceManager(GInputDeviceManager* manager)
{
    return DeleteObject(manager);
}

GSoundRender* GW32PlatformFactory::CreateSoundRender(int kind)
{
    // An unknown kind gives null, the same result as a failed allocation.
    if (kind != kSoundRenderDirectSound)
        return nullptr;
    return new (std::nothrow) GW32DX8SoundRender();
}

bool GW32PlatformFactory::DestroySoundRender(GSoundRender* render)
{
    return DeleteObject(render);
}

GFontManager* GW32PlatformFactory::CreateFontManager()
{
    return new (std::nothrow) GW32FontManager();
}

bool GW32PlatformFactory::DestroyFontManager(GFontManager* manager)
{
    return DeleteObject(manager);
}
