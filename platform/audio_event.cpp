/*
 * Set latches a flag and wakes the registered waiters, while WaitForAudioEvents registers one
 * Waiter on its stack with the events, then alternates between scanning with TryTake and sleeping
 * until a scan takes a signal.
 */
#include "platform/audio_event.h"

#include <algorithm>

namespace plat {

void AudioEvent::Set()
{
    std::lock_guard lock(mutex_);
    signalled_ = true;
    for (Waiter* w : waiters_) {
        std::lock_guard wlock(w->mutex);
        w->woken = true;
        w->wake.notify_one();
    }
}

bool AudioEvent::TryTake()
{
    std::lock_guard lock(mutex_);
    const bool was = signalled_;
    signalled_ = false;
    return was;
}

std::size_t WaitForAudioEvents(std::span<AudioEvent* const> events)
{
    AudioEvent::Waiter waiter;
    // Registering comes before the first scan, so a Set that lands between the two still marks the
    // waiter as woken.
    for (AudioEvent* e : events) {
        std::lock_guard lock(e->mutex_);
        e->waiters_.push_back(&waiter);
    }
    std::size_t found = events.size();
    while (found == events.size()) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->TryTake()) {
                found = i;
                break;
            }
        }
        if (found == events.size()) {
            // A Set between the scan and here has already marked us woken.
            std::unique_lock wlock(waiter.mutex);
            waiter.wake.wait(wlock, [&] { return waiter.woken; });
            waiter.woken = false;
        }
    }
    // The waiter dies with this call, so the events must drop their pointers to it first.
    for (AudioEvent* e : events) {
        std::lock_guard lock(e->mutex_);
        e->waiters_.erase(std::find(e->waiters_.begin(), e->waiters_.end(), &waiter));
    }
    return found;
}

}  // namespace plat
