#pragma once
// Makes and takes back every platform object, in create/destroy pairs. Each
// create returns a new object or null; each destroy deletes the object
// through its virtual destructor and returns false for null, else true.
class GWindow;
class GVideo;
class GBaseTime;
class GTimer;
class GInputDeviceManager;
class GSoundRender;
class GFontManager;

class GPlatformFactory {
public:
    virtual ~GPlatformFactory() = default;

    virtual GWindow* CreateWindow() = 0;
    virtual bool DestroyWindow(GWindow* window) = 0;
    virtual GVideo* CreateVideo() = 0;
    virtual bool DestroyVideo(GVideo* video) = 0;
    virtual GBaseTime* CreateBaseTime() = 0;
    virtual bool DestroyBaseTime(GBaseTime* clock) = 0;
    virtual GTimer* CreateTimer() = 0;
    virtual bool DestroyTimer(GTimer* timer) = 0;
    virtual GInputDeviceManager* CreateInputDeviceManager() = 0;
    virtual bool DestroyInputDeviceManager(GInputDeviceManager* manager) = 0;
    virtual GSoundRender* CreateSoundRender(int kind) = 0;
    virtual bool DestroySoundRender(GSoundRender* render) = 0;
    virtual GFontManager* CreateFontManager() = 0;
    virtual bool DestroyFontManager(GFontManager* manager) = 0;
};
