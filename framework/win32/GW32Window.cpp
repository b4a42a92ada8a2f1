/*
 * Wraps one platform window and turns some of its messages into queued framework events. Create
 * passes the object itself as the creation parameter, GW32WindowProc stores it with the window,
 * and later messages find their way through it to HandleMessage. Position and size are kept in
 * members, which the getters return without asking the platform. Destroy unlinks the window from
 * its parent and clears the handle, and the destructor calls it if a handle remains.
 */
#include "framework/win32/GW32Window.h"

#include "framework/GImage.h"
#include "platform/debug.h"
#include "platform/gl.h"
#include "platform/window.h"

intptr_t GW32WindowProc(plat::WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // lParam is the object pointer given to Create. It must be stored at this message, since the
    // lookup below depends on it; until then messages go to the default procedure.
    if (message == plat::WM_NCCREATE)
        plat::SetWindowUserData(window, reinterpret_cast<void*>(lParam));
    // Keeps the screen saver and monitor power-off away while the window
    // is active.
    if (message == plat::WM_SYSCOMMAND && (wParam == plat::SC_SCREENSAVE || wParam == plat::SC_MONITORPOWER))
        return 0;
    bool handled = false;
    intptr_t result = 0;
    if (auto* object = static_cast<GW32Window*>(plat::GetWindowUserData(window)))
        result = object->HandleMessage(window, message, wParam, lParam, handled);
    return handled ? result : plat::DefWindowProc(window, message, wParam, lParam);
}

GW32Window::GW32Window() = default;

GW32Window::~GW32Window()
{
    if (handle_ != plat::WindowId::None)
        Destroy();
}

bool GW32Window::Create(GWindow* parent, uint32_t mode, int x, int y, int width, int height, const char*, bool show)
{
    // A handle alone does not block creation: if its window has already gone, a new one may be
    // opened.
    if (handle_ != plat::WindowId::None && plat::IsWindow(handle_)) {
        plat::DebugOutput("GW32Window::Create: the window is open already\n");
        return false;
    }
    // Mode and geometry are stored before the window is made, so they keep the new values even
    // when creation fails.
    SetMode(mode);
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;

    plat::WindowParams params;
    params.parent = parent ? parent->GetHandle() : plat::WindowId::None;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.fullScreen = mode == kWindowModeFullScreen;
    params.show = show;
    params.proc = &GW32WindowProc;
    params.createParam = this;
    handle_ = plat::CreateWindow(params);
    if (handle_ != plat::WindowId::None && show)
        plat::SetFocus(handle_);

    if (parent) {
        SetParent(parent);
        parent->AddChildWindow(this);
    }
    return handle_ != plat::WindowId::None;
}

bool GW32Window::Destroy()
{
    if (handle_ == plat::WindowId::None)
        return false;
    if (GWindow* parent = GetParent())
        parent->RemoveChildWindow(this);
    // The window may be gone already (closed by the user); the handle is
    // cleared all the same. Leaving full screen is the platform's part.
    plat::DestroyWindow(handle_);
    // With the handle cleared, a second Destroy returns false and the destructor does nothing
    // more.
    handle_ = plat::WindowId::None;
    return true;
}

bool GW32Window::GetPosition(int& x, int& y)
{
    x = x_;
    y = y_;
    return true;
}

bool GW32Window::SetPosition(int x, int y)
{
    x_ = x;
    y_ = y;
    // The platform call takes position and size together, so the stored size is passed along
    // unchanged.
    plat::SetWindowPos(handle_, x_, y_, width_, height_, true);
    return true;
}

bool GW32Window::GetSize(int& width, int& height)
{
    width = width_;
    height = height_;
    return true;
}

bool GW32Window::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
    // In full screen only the size is passed on; the stored position plays no part.
    if (mode_ == kWindowModeFullScreen)
        return plat::SetFullScreenSize(handle_, width_, height_);
    return plat::SetWindowPos(handle_, x_, y_, width_, height_, true);
}

bool GW32Window::ShowCursor(bool show)
{
    // The counter shows the cursor while it is 0 or more; step until the
    // wanted side is reached, at least once.
    if (show) {
        // Each call steps the counter and returns its new value: from -3 the calls give -2, -1 and
        // 0, and the loop stops.
        while (plat::ShowCursor(true) < 0) {
        }
    } else {
        while (plat::ShowCursor(false) >= 0) {
        }
    }
    return true;
}

bool GW32Window::SetHidden(bool hide)
{
    if (!plat::IsWindow(handle_))
        return false;
    return plat::ShowWindow(handle_, hide ? plat::ShowCommand::Hide : plat::ShowCommand::Restore);
}

bool GW32Window::Minimize(bool minimize)
{
    if (!plat::IsWindow(handle_))
        return false;
    return plat::ShowWindow(handle_, minimize ? plat::ShowCommand::Minimize : plat::ShowCommand::Restore);
}

bool GW32Window::SetMaximized(bool maximize)
{
    if (!plat::IsWindow(handle_))
        return false;
    return plat::ShowWindow(handle_, maximize ? plat::ShowCommand::ShowMaximized : plat::ShowCommand::Minimize);
}

bool GW32Window::DrawText(int, int, const char*, uint32_t)
{
    // Text goes to a text device context that the window's owner provides;
    // no owner provides one on this platform, so nothing is drawn.
    return true;
}

bool GW32Window::CaptureToImage(GImage* image)
{
    // The image is created at the window's size before the read, so it stays allocated when the
    // read fails.
    if (!image || !image->Create(width_, height_, 4, false)) {
        return false;
    }
    if (!plat::ReadFrameBuffer(width_, height_, image->GetPixels())) {
        plat::DebugOutput("GW32Window::CaptureToImage: no GL context is current\n");
        return false;
    }
    return true;
}

intptr_t GW32Window::HandleMessage(plat::WindowId, uint32_t message, uintptr_t wParam, intptr_t, bool& handled)
{
    // Only WM_DESTROY sets this to true. The messages that become events leave it false, so the
    // default procedure still processes them.
    handled = false;
    uint32_t id = 0;
    switch (message) {
    case plat::WM_DESTROY:
        // There is no check for a parent, so destroying a child window also posts the quit
        // message.
        plat::PostQuitMessage(0);
        handled = true;
        return 0;
    case plat::WM_SIZE:
        id = kEventWindowResize;
        break;
    case plat::WM_ACTIVATE:
        id = kEventWindowActivate;
        break;
    case plat::WM_MOUSEMOVE:
        id = kEventWindowMouseMove;
        break;
    case plat::WM_USER + 10:
        id = kEventWindowVideo;
        break;
    default:
        return 0;
    }
    // With nothing attached to draw, the message is dropped here and no event is allocated.
    if (GetRenderables().empty())
        return 0;
    uint32_t flag = 0;
    if (id == kEventWindowActivate) {
        // The activation state is in the low word only; the high word tells whether the window is
        // minimized and must not enter the comparison.
        const int state = plat::LowWord(wParam);
        flag = (state == plat::WA_ACTIVE || state == plat::WA_CLICKACTIVE) ? 1 : 0;
    }
    auto* event = new GWindowEvent(this, id, flag);
    // A refused event still belongs to this method and is deleted; an accepted one must not be
    // touched again.
    if (!PostQueuedEvent(event, false))
        delete event;
    return 0;
}
