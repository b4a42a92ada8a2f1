#pragma once
// GJ4Viewport: which scene is drawn into which rectangle of the window,
// whether the background is cleared, whether depth testing is on in the last
// pass, and the camera it views through (null: the scene's own). It owns
// neither the scene nor the camera.
#include <cstdint>

#include "framework/GBase.h"

class GJ4Scene;
class j4Camera;

class GJ4Viewport : public GBase {
public:
    bool IsVisible() const { return visible; }
    bool SetVisible(bool on)
    {
        visible = on;
        return true;
    }
    bool GetClearFlag() const { return clearBackground; }
    bool SetClearFlag(bool on)
    {
        clearBackground = on;
        return true;
    }
    bool GetDepthTestFlag() const { return depthTest; }
    bool SetDepthTestFlag(bool on)
    {
        depthTest = on;
        return true;
    }
    j4Camera* GetCamera() const { return camera; }
    bool SetCamera(j4Camera* value)
    {
        camera = value;
        return true;
    }

    GJ4Scene* scene = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool visible = true;
    bool clearBackground = true;
    bool depthTest = true;
    j4Camera* camera = nullptr;
};
