/*
 * Gives each thread a message queue with polled timers, and keeps one table for the whole process
 * that leads from a window id to its procedure and its owner's queue. A post goes through the
 * table to the owner's queue, while a send calls the procedure at once on the caller's thread. A
 * peek first turns waiting SDL events into posted messages and then picks one message, which a
 * dispatch hands to a timer or window procedure. The table's lock and a queue's lock are not held
 * together, and procedures run with neither held, so they may call back into these functions.
 */
#include "platform/msgqueue.h"

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/window.h"

namespace plat {
namespace {

// Windows never fire a timer faster than this.
constexpr uint32_t kMinimumTimerPeriod = 10;

struct Timer {
    uint32_t period;
    // The tick at which the timer was set or last taken by a removing peek; the next message is
    // due one period after it.
    uint32_t lastFired;
    TimerProc proc;
};

// One thread's queue. Posting may come from any thread; the rest is the
// owning thread's alone, but one mutex keeps every part simple and safe.
struct Queue {
    std::mutex mutex;
    std::deque<Message> posted;
    bool quitPending = false;
    int quitCode = 0;
    // Keyed by window and timer id, so two windows may use the same id.
    std::map<std::pair<WindowId, uintptr_t>, Timer> timers;
    uintptr_t nextThreadTimerId = 1;
    std::unordered_map<uint32_t, WindowId> sdlWindows;  // SDL window id -> window
};

// Queues outlive their thread's use through shared ownership: a window keeps
// its owner's queue alive for late posts.
std::shared_ptr<Queue>& ThisQueue()
{
    thread_local std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    return queue;
}

// FindWindow hands out copies of this record, so a caller can use the procedure and the queue
// after the table's lock is released, even if the window is unregistered meanwhile.
struct WindowRecord {
    WindowProc proc;
    void* userData = nullptr;
    std::shared_ptr<Queue> owner;
};

std::mutex& WindowsMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<uint32_t, WindowRecord>& Windows()
{
    // Allocated once and not deleted, so calls made while the program's static objects are
    // destroyed still find the table.
    static auto* windows = new std::unordered_map<uint32_t, WindowRecord>();
    return *windows;
}

// Guarded by WindowsMutex, like the table itself.
uint32_t g_nextWindowId = 1;

bool FindWindow(WindowId window, WindowRecord& out)
{
    std::lock_guard lock(WindowsMutex());
    auto it = Windows().find(static_cast<uint32_t>(window));
    if (it == Windows().end())
        return false;
    out = it->second;
    return true;
}

void PostTo(Queue& queue, const Message& message)
{
    std::lock_guard lock(queue.mutex);
    queue.posted.push_back(message);
}

// The two sets of bits differ, so they are mapped one by one: SDL has the middle button as 2 and
// the right as 4, the flags here have the right as 2 and the middle as 16.
uintptr_t MouseKeyFlags(uint32_t sdlButtons)
{
    uintptr_t flags = 0;
    if (sdlButtons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    return flags;
}

// SDL events of this thread's windows become the window messages the
// classes handle; everything else is left to the input devices' polling.
void PumpSdlEvents(Queue& queue)
{
    {
        std::lock_guard lock(queue.mutex);
        // A thread with no bound SDL window leaves SDL's event queue untouched.
        if (queue.sdlWindows.empty())
            return;
    }
    SDL_Event event;
    // Polling takes each event out of SDL's queue; those without a matching window message, or for
    // an unbound window, are dropped.
    while (SDL_PollEvent(&event)) {
        uint32_t sdlId = 0;
        Message message;
        if (event.type == SDL_WINDOWEVENT) {
            sdlId = event.window.windowID;
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                message.message = WM_SIZE;
                message.wParam = SIZE_RESTORED;
                // Width goes in the low half and height in the high half: 640 by 480 gives
                // 0x01E00280.
                message.lParam = MakeLParam(event.window.data1, event.window.data2);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                message.message = WM_SIZE;
                message.wParam = SIZE_MINIMIZED;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                message.message = WM_ACTIVATE;
                message.wParam = WA_ACTIVE;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                message.message = WM_ACTIVATE;
                message.wParam = WA_INACTIVE;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                message.message = WM_CLOSE;
                break;
            default:
                continue;
            }
        } else if (event.type == SDL_MOUSEMOTION) {
            sdlId = event.motion.windowID;
            message.message = WM_MOUSEMOVE;
            message.wParam = MouseKeyFlags(event.motion.state);
            message.lParam = MakeLParam(event.motion.x, event.motion.y);
        } else {
            continue;
        }
        std::lock_guard lock(queue.mutex);
        auto it = queue.sdlWindows.find(sdlId);
        if (it == queue.sdlWindows.end())
            continue;
        message.window = it->second;
        message.time = TickCount();
        queue.posted.push_back(message);
    }
}

}  // namespace

// The window belongs to the calling thread: posts to it land in that thread's queue. A null
// procedure gives None.
WindowId RegisterWindowProc(WindowProc proc)
{
    if (!proc)
        return WindowId::None;
    std::lock_guard lock(WindowsMutex());
    uint32_t id = g_nextWindowId++;
    // Zero is WindowId::None, so the counter skips it when it wraps.
    if (id == 0)
        id = g_nextWindowId++;
    Windows()[id] = WindowRecord{proc, nullptr, ThisQueue()};
    return static_cast<WindowId>(id);
}

void UnregisterWindowProc(WindowId window)
{
    // The shared pointer keeps the queue alive after the record is erased, and lets the two locks
    // be taken one after the other.
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard lock(WindowsMutex());
        auto it = Windows().find(static_cast<uint32_t>(window));
        if (it == Windows().end())
            return;
        owner = it->second.owner;
        Windows().erase(it);
    }
    // Its timers and SDL binding go with it; messages already queued for it
    // are dropped when dispatched (the window is unknown by then).
    std::lock_guard lock(owner->mutex);
    std::erase_if(owner->timers, [window](const auto& entry) { return entry.first.first == window; });
    std::erase_if(owner->sdlWindows, [window](const auto& entry) { return entry.second == window; });
}

bool IsWindowRegistered(WindowId window)
{
    std::lock_guard lock(WindowsMutex());
    return Windows().count(static_cast<uint32_t>(window)) != 0;
}

bool SetWindowUserData(WindowId window, void* data)
{
    std::lock_guard lock(WindowsMutex());
    auto it = Windows().find(static_cast<uint32_t>(window));
    if (it == Windows().end())
        return false;
    it->second.userData = data;
    return true;
}

void* GetWindowUserData(WindowId window)
{
    std::lock_guard lock(WindowsMutex());
    auto it = Windows().find(static_cast<uint32_t>(window));
    return it == Windows().end() ? nullptr : it->second.userData;
}

intptr_t SendMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WindowRecord record;
    if (!FindWindow(window, record))
        return 0;
    return record.proc(window, message, wParam, lParam);
}

bool PostMessage(WindowId window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Message m{window, message, wParam, lParam, TickCount()};
    if (window == WindowId::None) {
        // Such a message has no procedure to go to: DispatchMessage returns 0 for it, so the
        // thread's own loop must look at it after the peek.
        PostTo(*ThisQueue(), m);
        return true;
    }
    WindowRecord record;
    if (!FindWindow(window, record))
        return false;
    PostTo(*record.owner, m);
    return true;
}

// Quitting is a flag and not a queued message, so messages posted after this call still come out
// before WM_QUIT. A second call before it is taken replaces the code.
void PostQuitMessage(int exitCode)
{
    Queue& queue = *ThisQueue();
    std::lock_guard lock(queue.mutex);
    queue.quitPending = true;
    queue.quitCode = exitCode;
}

// With remove false the message stays, and the next peek finds it again unless something with
// precedence arrives; SDL events are moved into the queue either way.
bool PeekMessage(Message& out, bool remove)
{
    Queue& queue = *ThisQueue();
    PumpSdlEvents(queue);

    std::lock_guard lock(queue.mutex);
    if (!queue.posted.empty()) {
        out = queue.posted.front();
        if (remove)
            queue.posted.pop_front();
        return true;
    }
    if (queue.quitPending) {
        out = Message{WindowId::None, WM_QUIT, static_cast<uintptr_t>(queue.quitCode), 0, TickCount()};
        if (remove)
            queue.quitPending = false;
        return true;
    }
    const uint32_t now = TickCount();
    // Goes by key order, not by how late a timer is. Missed periods merge into one message: with a
    // period of 100, last fired at 1000, a peek at 1350 fires once and the next is due at 1450.
    // Across the wrap, 0x0A minus 0xFFFFFFF0 is 26.
    for (auto& [key, timer] : queue.timers) {
        // Unsigned difference: right across the wrap of the tick count.
        if (now - timer.lastFired < timer.period)
            continue;
        // The procedure travels in lParam, where DispatchMessage compares it with the live timer;
        // with a null procedure the message goes to the window instead.
        out = Message{key.first, WM_TIMER, key.second, reinterpret_cast<intptr_t>(timer.proc), now};
        if (remove)
            timer.lastFired = now;
        return true;
    }
    return false;
}

bool TranslateMessage(const Message&)
{
    return false;
}

intptr_t DispatchMessage(const Message& message)
{
    if (message.message == WM_TIMER && message.lParam != 0) {
        // Only a procedure of a live timer is called: a posted WM_TIMER
        // cannot make us jump anywhere else.
        TimerProc proc = nullptr;
        {
            Queue& queue = *ThisQueue();
            std::lock_guard lock(queue.mutex);
            auto it = queue.timers.find({message.window, message.wParam});
            if (it != queue.timers.end() && reinterpret_cast<intptr_t>(it->second.proc) == message.lParam)
                proc = it->second.proc;
        }
        // Called after the lock is released, so the procedure may set or kill timers, its own
        // included. If the timer is gone, the message is swallowed and does not reach the window.
        if (proc)
            proc(message.window, WM_TIMER, message.wParam, TickCount());
        return 0;
    }
    if (message.window == WindowId::None)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t DefWindowProc(WindowId window, uint32_t message, uintptr_t, intptr_t)
{
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

uintptr_t SetTimer(WindowId window, uintptr_t id, uint32_t periodMs, TimerProc proc)
{
    if (window != WindowId::None && !IsWindowRegistered(window))
        return 0;
    Queue& queue = *ThisQueue();
    std::lock_guard lock(queue.mutex);
    if (window == WindowId::None) {
        // Skips zero, which means failure to the caller, and ids still in use after a wrap.
        do {
            id = queue.nextThreadTimerId++;
        } while (id == 0 || queue.timers.count({WindowId::None, id}));
    }
    const uint32_t period = periodMs < kMinimumTimerPeriod ? kMinimumTimerPeriod : periodMs;
    // Setting an existing timer again restarts its period, and the first message comes one full
    // period from now. A period of 0 has become 10.
    queue.timers[{window, id}] = Timer{period, TickCount(), proc};
    return id;
}

bool KillTimer(WindowId window, uintptr_t id)
{
    Queue& queue = *ThisQueue();
    std::lock_guard lock(queue.mutex);
    return queue.timers.erase({window, id}) != 0;
}

// The binding goes into the calling thread's queue, so this must run on the thread that peeks for
// the window.
void BindSdlWindow(WindowId window, uint32_t sdlWindowId)
{
    Queue& queue = *ThisQueue();
    std::lock_guard lock(queue.mutex);
    queue.sdlWindows[sdlWindowId] = window;
}

// SDL bindings and registered windows stay as they are.
void ResetMessageQueue()
{
    Queue& queue = *ThisQueue();
    std::lock_guard lock(queue.mutex);
    queue.posted.clear();
    queue.quitPending = false;
    queue.quitCode = 0;
    queue.timers.clear();
    queue.nextThreadTimerId = 1;
}

}  // namespace plat
