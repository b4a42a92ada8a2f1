#pragma once
// The platform-neutral window: source of the queued window events, the list
// of objects drawn into it every frame, a parent and its child windows.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/GBase.h"
#include "framework/GEvent.h"
#include "framework/GSubject.h"
#include "platform/msgqueue.h"

class GImage;

// Whatever a window draws each frame (the game's renderer, the video player).
class GWindowAble {
public:
    virtual ~GWindowAble() = default;
    virtual void Render() = 0;
};

// A window event on the queued path. flag: for kEventWindowActivate 1 when
// activated and 0 when deactivated; 0 for the other ids.
class GWindowEvent : public GEvent {
public:
    GWindowEvent(GSubject* window, uint32_t id, uint32_t flag) : GEvent(window, id), flag_(flag) {}
    uint32_t GetFlag() const { return flag_; }

private:
    uint32_t flag_;
};

// Window modes: 2 is full screen; any other value an ordinary window.
inline constexpr uint32_t kWindowModeFullScreen = 2;

class GWindow : public GSubject {
public:
    // Registers the window as queued source of its five event ids.
    GWindow();
    ~GWindow() override;

    virtual bool Create(GWindow* parent, uint32_t mode, int x, int y, int width, int height, const char* title,
                        bool show) = 0;
    virtual bool Destroy() = 0;
    virtual uint32_t GetMode() = 0;
    virtual bool SetMode(uint32_t mode) = 0;
    virtual plat::WindowId GetHandle() = 0;
    virtual bool SetHandle(plat::WindowId handle) = 0;
    // The drawable the renderer draws into; none before creation.
    virtual plat::WindowId GetDC() { return plat::WindowId::None; }
    virtual bool GetTitle(std::string& title) = 0;
    virtual bool SetTitle(const char* title) = 0;
    virtual bool GetPosition(int& x, int& y) = 0;
    virtual bool SetPosition(int x, int y) = 0;
    virtual bool GetSize(int& width, int& height) = 0;
    virtual bool SetSize(int width, int height) = 0;
    virtual GWindow* GetParent() { return parent_; }
    // Stores the parent; the base reports false.
    virtual bool SetParent(GWindow* window)
    {
        parent_ = window;
        return false;
    }
    virtual bool ShowCursor(bool show) = 0;
    virtual bool SetHidden(bool hide) = 0;
    virtual bool SetMaximized(bool maximize) = 0;
    // Minimises the window (true) or restores it (false); false when there
    // is no window to change.
    virtual bool Minimize(bool) { return false; }
    virtual bool DrawText(int x, int y, const char* text, uint32_t colour) = 0;
    // A 32-bit RGBA copy of the client area; false until images exist.
    virtual bool CaptureToImage(GImage* image);

    bool AddChildWindow(GWindow* window);
    bool RemoveChildWindow(GWindow* window);
    std::vector<GWindowAble*> GetRenderables() const { return renderables_; }
    bool AttachRenderable(GWindowAble* renderable);
    bool DetachRenderable(GWindowAble* renderable);
    // The window's own renderables in attachment order, then those of each
    // child window (one level deep). Always true.
    bool RenderAttached();

    const std::vector<GWindow*>& GetChildWindows() const { return children_; }

private:
    std::vector<GWindowAble*> renderables_;
    GWindow* parent_ = nullptr;
    std::vector<GWindow*> children_;
};
