#pragma once
// The receiving side of the event system.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "framework/GBase.h"
#include "framework/GEvent.h"

class GSubject;

// One event taken from the queue. The reader that gets last == true owns the
// event and deletes it after handling; earlier readers must not touch it
// after their own handling.
struct GFetchedEvent {
    GEvent* event;
    bool last;
};
using GFetchedEventList = std::vector<GFetchedEvent>;

class GObserver : public GBase {
public:
    GObserver() = default;
    GObserver(const GObserver&) = delete;
    GObserver& operator=(const GObserver&) = delete;
    // Withdraws every subscription on both paths.
    virtual ~GObserver();

    virtual void Notify(const GEvent& event) = 0;

    // Synchronous path; Observe fails while nobody has registered the id.
    bool Observe(uint32_t id);
    bool StopObserving(uint32_t id);

    // Queued path, per (id, source); subscribing twice gives false.
    bool ObserveQueued(uint32_t id, GSubject* source);
    bool StopObservingQueued(uint32_t id, GSubject* source);
    // Appends this observer's queued events in posting order; false (and the
    // list untouched) when none wait.
    bool FetchQueuedEvents(GFetchedEventList& list);

    const std::set<uint32_t>& ObservedIds() const { return observedIds_; }
    const std::multimap<uint32_t, GSubject*>& QueuedSubscriptions() const { return queued_; }

private:
    std::set<uint32_t> observedIds_;
    std::multimap<uint32_t, GSubject*> queued_;
};
