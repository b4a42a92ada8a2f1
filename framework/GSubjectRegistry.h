#pragma once
// The book of the synchronous path: for each id its one source and its
// observers. One per process, made on first use and never destroyed, so it
// outlives every static subject and observer.
#include <cstdint>
#include <map>
#include <set>

#include "framework/GBase.h"

class GEvent;
class GObserver;
class GSubject;

class GSubjectRegistry : public GBase {
public:
    static GSubjectRegistry& Instance();

    bool RegisterSubject(uint32_t id, GSubject* subject);
    bool UnregisterSubject(uint32_t id, GSubject* subject);
    bool AddObserver(uint32_t id, GObserver* observer);
    bool RemoveObserver(uint32_t id, GObserver* observer);
    // Delivery; re-entrant: observers may send, subscribe, unsubscribe
    // (themselves or others) or unregister the id while it runs.
    bool Notify(const GEvent& event);
    void RemoveSubject(GSubject* subject);

    // The registered source of an id, or null.
    GSubject* SourceOf(uint32_t id) const;

private:
    GSubjectRegistry() = default;

    struct Entry {
        GSubject* source;
        uint64_t serial;  // tells a re-registered id from the one being delivered
        std::set<GObserver*> observers;
    };
    std::map<uint32_t, Entry> entries_;
    uint64_t nextSerial_ = 1;
};
