#pragma once
// The movie player interface: a renderable of the window (it draws the movie
// and handles the movie's notifications each frame) and an observer of the
// window's video notifications and of input (for skipping). A player plays
// one file: it is opened, played, optionally paused or stopped, and closed.
#include <cstdint>

#include "framework/GObserver.h"
#include "framework/GWindow.h"

class GInputDeviceManager;

// Play flags; the game passes all three.
inline constexpr uint32_t kVideoCentred = 0x1;    // native size, centred; otherwise the whole window
inline constexpr uint32_t kVideoBlocking = 0x2;   // Play returns when the movie is over, then closes
inline constexpr uint32_t kVideoSkippable = 0x4;  // blocking: any input button ends it

class GVideo : public GWindowAble, public GObserver {
public:
    GVideo() = default;
    ~GVideo() override = default;

    // Subscribes, attaches to the window and opens the file; false (with
    // everything undone) when the file is missing or cannot be decoded.
    virtual bool Open(const char* path, GWindow* window, GInputDeviceManager* inputManager) = 0;
    // False when not open, already playing, or without a window.
    virtual bool Play(uint32_t flags) = 0;
    // When playing; always true.
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    // False when already closed.
    virtual bool Close() = 0;
};
