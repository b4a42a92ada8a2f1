/*
 * Keeps a table of open windows, each an SDL window with its OpenGL context when one could be
 * made, and lets callers reach them by the WindowId that registering the window procedure returns.
 * CreateWindow starts video on demand, fills the record, ties SDL's id to the WindowId and then
 * sends the creation messages; DestroyWindow sends WM_DESTROY and takes these steps back. The
 * calls in between look the record up first and return false or 0 for an id without one. The
 * cursor counter belongs to no window and is kept even while video is down.
 */
#include "platform/window.h"

#include <SDL.h>

#include <cstring>
#include <unordered_map>

#include "platform/debug.h"

namespace plat {
namespace {

// The record owns both handles until DestroyWindow frees them. gl stays null for a window made
// without OpenGL, so it is checked before use.
struct PlatWindow {
    SDL_Window* sdl = nullptr;
    SDL_GLContext gl = nullptr;
    bool modeChanged = false;  // full screen in a display mode of its own
    // Set before WM_DESTROY goes out, so that a DestroyWindow call made by the procedure for the
    // same window returns false instead of freeing it twice.
    bool destroying = false;
};

// The map is made on first use and never freed, so it remains usable while static objects are
// destroyed at exit. References to its elements survive insertions; CreateWindow relies on this
// when the procedure opens further windows.
std::unordered_map<uint32_t, PlatWindow>& Records()
{
    static auto* records = new std::unordered_map<uint32_t, PlatWindow>();
    return *records;
}

PlatWindow* Find(WindowId window)
{
    auto it = Records().find(static_cast<uint32_t>(window));
    return it == Records().end() ? nullptr : &it->second;
}

int g_cursorCounter = 0;

bool VideoUp()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Once video is up this returns at once. The hints are set before SDL_InitSubSystem because SDL
// reads the signal hint while it starts.
bool EnsureVideo()
{
    if (VideoUp())
        return true;
    // The program reads no environment for its behaviour: the hints it
    // needs are set here. Ctrl-C ends the process as usual, and a
    // full-screen window stays up when it loses the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        DebugPrintf("Couldn't start video: %s\n", SDL_GetError());
        return false;
    }
    // ShowCursor may have counted while video was down and SDL could not be told, so the counter
    // is applied here.
    SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

// A display mode of exactly this size, if the window's display has one.
bool FindExactMode(SDL_Window* window, int width, int height, SDL_DisplayMode& out)
{
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0)
        display = 0;
    const int count = SDL_GetNumDisplayModes(display);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height)
            continue;
        // Prefer 32 bits per pixel, as the game asks for.
        if (!found || SDL_BITSPERPIXEL(mode.format) > SDL_BITSPERPIXEL(out.format))
            out = mode;
        found = true;
    }
    return found;
}

// Full screen at width x height: the display's own mode of that size, else
// a borderless window of that size at (0,0).
void MakeFullScreen(PlatWindow& record, int width, int height)
{
    SDL_DisplayMode mode;
    // The mode is stored before the switch, since SDL_WINDOW_FULLSCREEN uses the window's stored
    // mode. If any step fails, the borderless form below takes over.
    if (FindExactMode(record.sdl, width, height, mode) && SDL_SetWindowDisplayMode(record.sdl, &mode) == 0 &&
        SDL_SetWindowFullscreen(record.sdl, SDL_WINDOW_FULLSCREEN) == 0) {
        record.modeChanged = true;
        return;
    }
    // An earlier call may have left the window in a real display mode. That ends first, because a
    // size or position set during full screen applies only to the windowed state.
    if (record.modeChanged)
        SDL_SetWindowFullscreen(record.sdl, 0);
    record.modeChanged = false;
    SDL_SetWindowBordered(record.sdl, SDL_FALSE);
    SDL_SetWindowSize(record.sdl, width, height);
    SDL_SetWindowPosition(record.sdl, 0, 0);
}

// Must run before SDL_CreateWindow, which picks the window's pixel format from these values; an
// existing window does not change with them.
void SetGLAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// A new window shows black until something draws into it.
void ClearToBlack(PlatWindow& record)
{
    if (!record.gl || SDL_GL_MakeCurrent(record.sdl, record.gl) != 0)
        return;
    using ClearColorFn = void (*)(float, float, float, float);
    using ClearFn = void (*)(unsigned);
    // Looked up only after the context is current, as some platforms find GL functions only then.
    auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear)
        return;
    constexpr unsigned kColorBufferBit = 0x00004000;
    clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    clear(kColorBufferBit);
    SDL_GL_SwapWindow(record.sdl);
}

}  // namespace

bool StartVideo()
{
    return EnsureVideo();
}

bool VideoHasDisplay()
{
    const char* driver = VideoUp() ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

WindowId CreateWindow(const WindowParams& params)
{
    if (!params.proc || params.width <= 0 || params.height <= 0) {
        DebugOutput("CreateWindow: bad parameters\n");
        return WindowId::None;
    }
    if (!EnsureVideo())
        return WindowId::None;

    int x = params.x;
    int y = params.y;
    // With the parent at (100,50), a child asked for at (10,20) opens at (110,70). Without a
    // parent record the position is taken as a screen position.
    if (PlatWindow* parent = Find(params.parent)) {
        int px = 0;
        int py = 0;
        SDL_GetWindowPosition(parent->sdl, &px, &py);
        x += px;
        y += py;
    }
    if (params.fullScreen) {
        x = 0;
        y = 0;
    }

    SetGLAttributes();
    // Hidden at first, so the procedure has handled its creation messages and full screen is set
    // up before the user sees anything.
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    SDL_Window* sdl = SDL_CreateWindow("", x, y, params.width, params.height, flags | SDL_WINDOW_OPENGL);
    if (!sdl) {
        DebugPrintf("CreateWindow: no OpenGL window (%s); trying without\n", SDL_GetError());
        sdl = SDL_CreateWindow("", x, y, params.width, params.height, flags);
    }
    if (!sdl) {
        DebugPrintf("CreateWindow failed: %s\n", SDL_GetError());
        return WindowId::None;
    }

    // The record and the SDL binding are in place before the first message, so the procedure can
    // already use its id, for instance with GetClientSize.
    const WindowId id = RegisterWindowProc(params.proc);
    PlatWindow& record = Records()[static_cast<uint32_t>(id)];
    record.sdl = sdl;
    // The fallback window lacks this flag and gets no context. A failed context does not fail the
    // call either: the window is kept and HasGLContext returns false.
    if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) {
        record.gl = SDL_GL_CreateContext(sdl);
        if (!record.gl)
            DebugPrintf("CreateWindow: no OpenGL context: %s\n", SDL_GetError());
    }
    BindSdlWindow(id, SDL_GetWindowID(sdl));

    SendMessage(id, WM_NCCREATE, 0, reinterpret_cast<intptr_t>(params.createParam));
    SendMessage(id, WM_CREATE, 0, reinterpret_cast<intptr_t>(params.createParam));

    if (params.fullScreen)
        MakeFullScreen(record, params.width, params.height);
    if (params.show) {
        SDL_ShowWindow(sdl);
        SDL_RaiseWindow(sdl);
    }
    ClearToBlack(record);
    return id;
}

bool DestroyWindow(WindowId window)
{
    PlatWindow* record = Find(window);
    if (!record || record->destroying)
        return false;
    record->destroying = true;
    SendMessage(window, WM_DESTROY, 0, 0);

    record = Find(window);  // the procedure may have opened other windows
    // The context goes before its window, and a changed display mode is given back while the
    // window still exists.
    if (record->gl)
        SDL_GL_DeleteContext(record->gl);
    if (record->modeChanged)
        SDL_SetWindowFullscreen(record->sdl, 0);
    SDL_DestroyWindow(record->sdl);
    Records().erase(static_cast<uint32_t>(window));
    // Comes after WM_DESTROY, which still had to reach the procedure.
    UnregisterWindowProc(window);
    return true;
}

bool IsWindow(WindowId window)
{
    return Find(window) != nullptr;
}

uint32_t SdlWindowIdOf(WindowId window)
{
    PlatWindow* record = Find(window);
    return record ? SDL_GetWindowID(record->sdl) : 0;
}

bool SetWindowPos(WindowId window, int x, int y, int width, int height, bool show)
{
    PlatWindow* record = Find(window);
    if (!record || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowPosition(record->sdl, x, y);
    SDL_SetWindowSize(record->sdl, width, height);
    if (show)
        SDL_ShowWindow(record->sdl);
    return true;
}

bool SetFullScreenSize(WindowId window, int width, int height)
{
    PlatWindow* record = Find(window);
    if (!record || width <= 0 || height <= 0)
        return false;
    MakeFullScreen(*record, width, height);
    return true;
}

bool IsFullScreenMode(WindowId window)
{
    PlatWindow* record = Find(window);
    return record && record->modeChanged;
}

bool ShowWindow(WindowId window, ShowCommand command)
{
    PlatWindow* record = Find(window);
    if (!record)
        return false;
    // Read before the command changes it. A false result can mean a hidden window or an unknown
    // id.
    const bool wasVisible = (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) != 0;
    switch (command) {
    case ShowCommand::Hide:
        SDL_HideWindow(record->sdl);
        break;
    case ShowCommand::Show:
        SDL_ShowWindow(record->sdl);
        break;
    case ShowCommand::Restore:
        SDL_ShowWindow(record->sdl);
        SDL_RestoreWindow(record->sdl);
        break;
    case ShowCommand::ShowMaximized:
        SDL_ShowWindow(record->sdl);
        SDL_MaximizeWindow(record->sdl);
        break;
    case ShowCommand::Minimize:
        SDL_MinimizeWindow(record->sdl);
        break;
    }
    return wasVisible;
}

bool IsWindowVisible(WindowId window)
{
    PlatWindow* record = Find(window);
    return record && (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) != 0;
}

bool SetForegroundWindow(WindowId window)
{
    PlatWindow* record = Find(window);
    if (!record)
        return false;
    SDL_RaiseWindow(record->sdl);
    return true;
}

bool SetFocus(WindowId window)
{
    PlatWindow* record = Find(window);
    if (!record)
        return false;
    // Window managers may refuse the focus; asking is all a program can do.
    SDL_SetWindowInputFocus(record->sdl);
    return true;
}

bool GetClientSize(WindowId window, int& width, int& height)
{
    PlatWindow* record = Find(window);
    if (!record)
        return false;
    // The outputs are written only when the window exists.
    SDL_GetWindowSize(record->sdl, &width, &height);
    return true;
}

int ShowCursor(bool show)
{
    // Calls add up: from 0, two hides give -2, one show gives -1 and the cursor is still hidden,
    // and a second show brings it back at 0.
    g_cursorCounter += show ? 1 : -1;
    if (VideoUp())
        SDL_ShowCursor(g_cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCounter;
}

int CursorCounter()
{
    return g_cursorCounter;
}

bool HasGLContext(WindowId window)
{
    PlatWindow* record = Find(window);
    return record && record->gl;
}

bool MakeCurrent(WindowId window)
{
    PlatWindow* record = Find(window);
    return record && record->gl && SDL_GL_MakeCurrent(record->sdl, record->gl) == 0;
}

bool SwapBuffers(WindowId window)
{
    PlatWindow* record = Find(window);
    if (!record || !record->gl)
        return false;
    SDL_GL_SwapWindow(record->sdl);
    return true;
}

void* GetGLProcAddress(const char* name)
{
    return VideoUp() ? SDL_GL_GetProcAddress(name) : nullptr;
}

bool ReadPixels(WindowId window, int width, int height, std::vector<uint8_t>& rgba)
{
    // MakeCurrent also rejects a window without a context. The window's context stays current
    // after the call.
    if (width <= 0 || height <= 0 || !MakeCurrent(window))
        return false;
    using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using PixelStoreFn = void (*)(unsigned, int);
    auto readPixels = reinterpret_cast<ReadPixelsFn>(GetGLProcAddress("glReadPixels"));
    auto pixelStore = reinterpret_cast<PixelStoreFn>(GetGLProcAddress("glPixelStorei"));
    if (!readPixels || !pixelStore)
        return false;
    constexpr unsigned kPackAlignment = 0x0D05;
    constexpr unsigned kRgba = 0x1908;
    constexpr unsigned kUnsignedByte = 0x1401;
    // Four bytes a pixel, so 640 x 480 takes 1,228,800. The buffer is sized first because
    // glReadPixels is not told its length.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Rows must follow each other without gaps. Under an alignment of 8, a 3-pixel row of 12 bytes
    // would take 16 and the read would run past the buffer. The setting remains in the context
    // afterwards.
    pixelStore(kPackAlignment, 1);
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, rgba.data());
    return true;
}

void ShutdownVideo()
{
    // Takes the first record afresh each time, since DestroyWindow erases it and the procedure may
    // open or close others meanwhile. Video stops last because closing a window needs it.
    while (!Records().empty())
        DestroyWindow(static_cast<WindowId>(Records().begin()->first));
    if (VideoUp())
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace plat
