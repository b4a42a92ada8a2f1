#pragma once
// Auto-reset events: what the mixer signals at a buffer's notification
// positions and when a buffer stops, and what a streaming thread waits on.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace plat {

class AudioEvent {
public:
    AudioEvent() = default;
    AudioEvent(const AudioEvent&) = delete;
    AudioEvent& operator=(const AudioEvent&) = delete;

    // Signals the event; it stays signalled until one wait takes it.
    void Set();
    // Takes the signal when there is one.
    bool TryTake();

private:
    friend std::size_t WaitForAudioEvents(std::span<AudioEvent* const> events);
    struct Waiter {
        std::mutex mutex;
        std::condition_variable wake;
        bool woken = false;
    };

    std::mutex mutex_;
    bool signalled_ = false;
    std::vector<Waiter*> waiters_;
};

// Blocks until one of the events is signalled, takes that signal and returns
// its index (the lowest when several are signalled).
std::size_t WaitForAudioEvents(std::span<AudioEvent* const> events);

}  // namespace plat
