#pragma once
// The source side of the event system. A subject has no data: its address is
// what the registry (synchronous path) and the dispatcher (queued path) store.
#include <cstdint>

#include "framework/GBase.h"
#include "framework/GEvent.h"

class GSubject : public GBase {
public:
    GSubject() = default;
    GSubject(const GSubject&) = delete;
    GSubject& operator=(const GSubject&) = delete;
    // Unregisters every id of this subject on both paths; their observers
    // forget it.
    virtual ~GSubject();

    // Synchronous path: this subject becomes the one source of the id.
    bool RegisterEvent(uint32_t id);
    bool UnregisterEvent(uint32_t id);

    // Queued path: several subjects may be sources of one id.
    bool RegisterQueuedEvent(uint32_t id);
    bool UnregisterQueuedEvent(uint32_t id);
};

// Delivers the event at once to every observer of its id. False unless the
// event's source is the subject registered for the id. The event stays the
// caller's.
bool SendEvent(const GEvent& event);

// Queues the event for every observer of its (id, source); with immediate it
// is delivered at once instead and stays the caller's. When accepted for the
// queue, the queue owns it until the last reader deletes it; when refused
// (false) the caller still owns it and deletes it.
bool PostQueuedEvent(GEvent* event, bool immediate);
