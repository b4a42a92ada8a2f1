#pragma once
// GJ4Renderer: the game's renderer. The window renders it once per tick; it
// owns the frame order: it pauses the scenes no visible viewport shows,
// advances the loaded scenes, lets the registered renderables act at five
// points of the frame, draws each visible viewport's scene through its
// shadow scene graph, fades the screen and swaps the buffers.
//
// It owns its scenes, viewports and fader; the engine renderer, the window,
// the base time and the renderables stay their owners'. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/GBase.h"
#include "framework/GWindow.h"

class GBaseTime;
class GJ4Fader;
class GJ4Rendererable;
class GJ4Scene;
class GJ4Viewport;
class j4Renderer;

class GJ4Renderer : public GWindowAble, public GBase {
public:
    // Notification numbers of NotifyRenderables.
    enum Notification : std::int32_t {
        kOnFrame = 1,
        kOnPreRender = 2,
        kOnPostRender = 3,
        kOnBeginFrame = 4,
        kOnEndFrame = 5,
    };

    GJ4Renderer();
    ~GJ4Renderer() override;
    GJ4Renderer(const GJ4Renderer&) = delete;
    GJ4Renderer& operator=(const GJ4Renderer&) = delete;

    // Attaches to the window, starts the engine renderer on it (colorBits,
    // depthBits, stencilBits, reserved go to its Init unchanged), sets its
    // first state, makes the first viewport (the window's size) showing the
    // first scene and the fader. False for a null renderer or window
    // (nothing stored) or when the first scene or the fader could not be
    // made.
    bool Init(j4Renderer* renderer, GWindow* window, GBaseTime* baseTime, std::int32_t colorBits,
              std::int32_t depthBits, std::int32_t stencilBits, std::int32_t reserved);
    // Detaches from the window and releases the engine renderer's context
    // (when initialised); deletes the scenes, viewports and fader.
    void Release();
    // One frame; draws nothing without a window or an engine renderer.
    void Render() override;
    // Attaches to (or detaches from) the window; false without a window.
    bool AttachToWindow(bool attach);

    // A new scene, appended; with withClock and a base time it gets a clock.
    GJ4Scene* AddScene(bool withClock);
    // A new viewport with the defaults, appended.
    GJ4Viewport* AddViewport();
    // Deletes the first entry equal to the argument; nothing when unlisted.
    void RemoveScene(GJ4Scene* scene);
    void RemoveViewport(GJ4Viewport* viewport);
    // True when a visible viewport shows scene; false for null.
    bool IsSceneShown(GJ4Scene* scene) const;

    // Appends renderable unless listed (registration order is notification
    // order). Registered during a notification, it is first called on the
    // next one.
    bool RegisterRenderable(GJ4Rendererable* renderable);
    // Takes renderable off the list, keeping the order of the rest. During a
    // notification its entry is nulled (it is not called again) and the
    // list closes up after the notification.
    bool UnregisterRenderable(GJ4Rendererable* renderable);
    // Calls notification which (Notification) on every renderable in list
    // order; false when the list is empty.
    bool NotifyRenderables(std::int32_t which, GJ4Viewport* viewport);

    GJ4Fader* GetFader() const { return fader_.get(); }
    j4Renderer* GetEngineRenderer() const { return renderer_; }
    GWindow* GetWindow() const { return window_; }
    bool IsInitialised() const { return initialised_; }
    const std::vector<std::unique_ptr<GJ4Scene>>& Scenes() const { return scenes_; }
    const std::vector<std::unique_ptr<GJ4Viewport>>& Viewports() const { return viewports_; }
    std::size_t RenderableCount() const;

    // Exclusive mode (the background loader's): while a viewport is set, a
    // frame draws only that viewport, advances only its scene and calls no
    // renderable, so a loader thread may fill the other scenes and the
    // renderable list meanwhile. Null leaves the mode.
    void SetExclusiveViewport(GJ4Viewport* viewport) { exclusive_ = viewport; }
    GJ4Viewport* GetExclusiveViewport() const { return exclusive_; }

    bool swapBuffers = true;

private:
    void DrawViewport(GJ4Viewport* viewport);

    j4Renderer* renderer_ = nullptr;
    std::vector<GJ4Rendererable*> renderables_;
    GWindow* window_ = nullptr;
    bool initialised_ = false;
    std::unique_ptr<GJ4Fader> fader_;
    std::vector<std::unique_ptr<GJ4Scene>> scenes_;
    std::vector<std::unique_ptr<GJ4Viewport>> viewports_;
    GBaseTime* baseTime_ = nullptr;
    // Notifications running; while above 0 the renderable list only grows
    // at its end and loses entries by nulling.
    int notifying_ = 0;
    bool compact_ = false;
    GJ4Viewport* exclusive_ = nullptr;
    void RenderExclusive();
};
