/*
 * Declares paired create and destroy methods that return and take framework interfaces, so callers
 * need no platform header to use the objects.
 */
#pragma once
// The platform factory of the program: the only place that names the
// platform classes.
#include "framework/GPlatformFactory.h"

class GW32PlatformFactory : public GPlatformFactory {
public:
    GWindow* CreateWindow() override;
    bool DestroyWindow(GWindow* window) override;
    GVideo* CreateVideo() override;
    bool DestroyVideo(GVideo* video) override;
    GBaseTime* CreateBaseTime() override;
    bool DestroyBaseTime(GBaseTime* clock) override;
    GTimer* CreateTimer() override;
    bool DestroyTimer(GTimer* timer) override;
    GInputDeviceManager* CreateInputDeviceManager() override;
    bool DestroyInputDeviceManager(GInputDeviceManager* manager) override;
    // Only kSoundRenderDirectSound yields a renderer; the caller must handle null for other kinds
    // as well as for a failed allocation.
    GSoundRender* CreateSoundRender(int kind) override;
    bool DestroySoundRender(GSoundRender* render) override;
    GFontManager* CreateFontManager() override;
    bool DestroyFontManager(GFontManager* manager) override;
};
