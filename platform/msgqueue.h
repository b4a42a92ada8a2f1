#pragma once
// The message queue: window procedures, posted messages, the quit message,
// and thread and window timers. Each thread has its own queue; a window's
// messages go to the queue of the thread that registered it. A thread that
// owns SDL windows translates SDL's events into the window messages below
// whenever it peeks. Timers run on plat::TickCount, so tests drive them with
// an injected clock.
#include <cstdint>

namespace plat {

// A window as the queue knows it; None is "no window" (thread messages).
enum class WindowId : uint32_t { None = 0 };

// Message ids the classes handle (the values of the original system).
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_NCCREATE = 0x0081;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE states (low word of wParam).
inline constexpr uintptr_t WA_INACTIVE = 0;
inline constexpr uintptr_t WA_ACTIVE = 1;
inline constexpr uintptr_t WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands.
inline constexpr uintptr_t SC_SCREENSAVE = 0xF140;
inline constexpr uintptr_t SC_MONITORPOWER = 0xF170;

// WM_SIZE kinds.
inline constexpr uintptr_t SIZE_RESTORED = 0;
inline constexpr uintptr_t SIZE_MINIMIZED = 1;

// WM_MOUSEMOVE key-state flags.
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// Two signed 16-bit values packed as in a message's lParam.
inline constexpr intptr_t MakeLParam(int low, int high)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
inline constexpr int LowWord(uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
inline constexpr int HighWord(uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }

struct Message {
    WindowId window = WindowId::None;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
};

using WindowProc = intptr_t (*)(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
using TimerProc = void (*)(WindowId window, uint32_t message, uintptr_t timerId, uint32_t time);

// Window procedures. The window module registers each window it opens;
// a procedure-only window (no SDL window) is what headless tests use.
WindowId RegisterWindowProc(WindowProc proc);
void UnregisterWindowProc(WindowId window);
bool IsWindowRegistered(WindowId window);
bool SetWindowUserData(WindowId window, void* data);
void* GetWindowUserData(WindowId window);

// Calls the window's procedure at once; 0 for an unknown window.
intptr_t SendMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a message for the window's thread (WindowId::None: this thread).
// False for an unknown window.
bool PostMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The next peek that finds no posted message returns WM_QUIT with the code.
void PostQuitMessage(int exitCode);

// Takes the next message of this thread: posted messages first, then the
// quit message, then one due timer. False when none waits.
bool PeekMessage(Message& out, bool remove);
// Character translation has nothing to do: keys are polled, not messaged.
bool TranslateMessage(const Message& message);
// WM_TIMER with a timer procedure runs that procedure (only while the timer
// still exists); any other message goes to its window's procedure.
intptr_t DispatchMessage(const Message& message);
// What a window procedure leaves unhandled: WM_CLOSE destroys the window.
intptr_t DefWindowProc(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Periodic timers of this thread. With WindowId::None the id argument is
// ignored and a fresh id returned; with a window, the timer (window, id) is
// created or replaced and id returned. 0 on failure.
uintptr_t SetTimer(WindowId window, uintptr_t id, uint32_t periodMs, TimerProc proc);
bool KillTimer(WindowId window, uintptr_t id);

// Routes SDL events of the SDL window with this id to the window.
void BindSdlWindow(WindowId window, uint32_t sdlWindowId);

// Forgets this thread's messages, quit flag and timers (test set-up).
void ResetMessageQueue();

}  // namespace plat
