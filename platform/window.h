#pragma once
// Windows: an SDL2 window with its OpenGL context (RGBA8, depth 24,
// stencil 8, double-buffered), registered with the message queue under its
// window procedure. Full screen takes the display mode of exactly the
// requested size when the display has one; otherwise the window becomes a
// borderless window of that size at (0,0). Main thread only.
#include <cstdint>
#include <vector>

#include "platform/msgqueue.h"

namespace plat {

struct WindowParams {
    WindowId parent = WindowId::None;  // a child is placed relative to its parent
    int x = 0;
    int y = 0;
    int width = 640;
    int height = 480;
    bool fullScreen = false;
    bool show = true;
    WindowProc proc = nullptr;
    void* createParam = nullptr;  // handed to the procedure with WM_NCCREATE (lParam)
};

// Starts SDL video (and leaves it up); false when the system has none.
bool StartVideo();
// Whether the video driver shows windows to a user (not SDL's offscreen or
// dummy driver, which SDL falls back to on a machine without a display).
bool VideoHasDisplay();

// Opens the window; WindowId::None when SDL video or the window cannot be
// made (a debugger line says why). The procedure receives WM_NCCREATE and
// WM_CREATE before this returns.
WindowId CreateWindow(const WindowParams& params);
// Sends WM_DESTROY, then closes the window and its GL context. False for a
// window that does not exist (also when it was closed already).
bool DestroyWindow(WindowId window);
bool IsWindow(WindowId window);
// SDL's id of the window (0 when there is none), for matching SDL events.
uint32_t SdlWindowIdOf(WindowId window);

// Moves and resizes; with show the window is also shown.
bool SetWindowPos(WindowId window, int x, int y, int width, int height, bool show);
// A full-screen window of another size: the same rule as at creation.
bool SetFullScreenSize(WindowId window, int width, int height);
bool IsFullScreenMode(WindowId window);  // true only when the display mode changed

enum class ShowCommand { Hide, Show, Restore, ShowMaximized, Minimize };
// Returns whether the window was visible before.
bool ShowWindow(WindowId window, ShowCommand command);
bool IsWindowVisible(WindowId window);
bool SetForegroundWindow(WindowId window);
bool SetFocus(WindowId window);
bool GetClientSize(WindowId window, int& width, int& height);

// The cursor display counter: the cursor shows while it is 0 or more.
// Returns the counter after the step.
int ShowCursor(bool show);
int CursorCounter();

// OpenGL of a window.
bool HasGLContext(WindowId window);
bool MakeCurrent(WindowId window);
bool SwapBuffers(WindowId window);
void* GetGLProcAddress(const char* name);
// Reads width x height RGBA bytes from (0,0) of the current frame buffer,
// rows bottom-up as OpenGL returns them.
bool ReadPixels(WindowId window, int width, int height, std::vector<uint8_t>& rgba);

// Closes every window and SDL video (program exit).
void ShutdownVideo();

}  // namespace plat
