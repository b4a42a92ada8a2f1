#pragma once
// The book of the queued path: sources per (id, subject), their observers, and
// one queue of events per observer. One per process, made on first use and
// never destroyed, so it outlives every static subject and observer.
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "framework/GBase.h"
#include "framework/GObserver.h"

class GEvent;
class GSubject;

class GEventDispatcher : public GBase {
public:
    static GEventDispatcher& Instance();

    bool RegisterSource(uint32_t id, GSubject* subject);
    bool UnregisterSource(uint32_t id, GSubject* subject);
    void RemoveSubject(GSubject* subject);
    bool PostEvent(GEvent* event, bool immediate);
    bool Observe(uint32_t id, GSubject* source, GObserver* observer);
    // A null source means every source of the id.
    bool StopObserving(uint32_t id, GSubject* source, GObserver* observer);
    bool Fetch(GObserver* observer, GFetchedEventList& list);

    // Drops what is still queued for an observer that goes away; counts it
    // as read, and deletes an event nobody else will read.
    void DropQueued(GObserver* observer);

private:
    GEventDispatcher() = default;

    struct SourceEntry {
        uint64_t serial;  // tells a re-registered source from the one being delivered
        std::set<GObserver*> observers;
    };
    using Sources = std::map<GSubject*, SourceEntry>;
    std::map<uint32_t, Sources> sources_;
    // Per observer, its events in posting order.
    std::multimap<GObserver*, GEvent*> queue_;
    // Readers that have not fetched each queued event yet.
    std::unordered_map<GEvent*, int32_t> remaining_;
    uint64_t nextSerial_ = 1;
};
