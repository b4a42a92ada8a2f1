/*
 * Routes events from registered pairs of id and subject to their observers, either at once through
 * Notify or through a queue that each observer empties with Fetch. A source must be registered
 * before Observe or PostEvent accepts it. A queued event is one shared object with an entry per
 * observer and a count of the readers still to come; Fetch and DropQueued lower that count, which
 * shows who reads last. The maps are used without a lock, so calls from several threads must not
 * overlap.
 */
#include "framework/GEventDispatcher.h"

#include <vector>

#include "framework/GEvent.h"

GEventDispatcher& GEventDispatcher::Instance()
{
    // Never destroyed, like the subject registry, for the same reason.
    static GEventDispatcher* const instance = new GEventDispatcher();
    return *instance;
}

bool GEventDispatcher::RegisterSource(uint32_t id, GSubject* subject)
{
    if (!subject)
        return false;
    Sources& sources = sources_[id];
    // A repeated registration keeps the existing entry with its observers and serial, and returns
    // false.
    auto [it, inserted] = sources.try_emplace(subject, SourceEntry{nextSerial_, {}});
    if (inserted)
        ++nextSerial_;
    return inserted;
}

bool GEventDispatcher::UnregisterSource(uint32_t id, GSubject* subject)
{
    if (!subject)
        return false;
    auto byId = sources_.find(id);
    if (byId == sources_.end())
        return false;
    auto bySource = byId->second.find(subject);
    if (bySource == byId->second.end())
        return false;

    std::set<GObserver*>& observers = bySource->second.observers;
    // The iterator moves on before the call, because the observer may leave this set during it;
    // std::set keeps iterators to the other elements valid.
    for (auto obs = observers.begin(); obs != observers.end();) {
        GObserver* current = *obs;
        ++obs;
        current->StopObservingQueued(id, subject);
    }
    // The observers' calls never remove sources, so both iterators still hold.
    byId->second.erase(bySource);
    if (byId->second.empty())
        sources_.erase(byId);
    return true;
}

void GEventDispatcher::RemoveSubject(GSubject* subject)
{
    // The ids are collected first because UnregisterSource erases from sources_, which would break
    // a walk over that map.
    std::vector<uint32_t> ids;
    for (const auto& [id, sources] : sources_) {
        if (sources.count(subject))
            ids.push_back(id);
    }
    for (uint32_t id : ids)
        UnregisterSource(id, subject);
}

// False means that nobody got the event: it was neither delivered nor queued, and no pointer to it
// is kept here.
bool GEventDispatcher::PostEvent(GEvent* event, bool immediate)
{
    if (!event)
        return false;
    const uint32_t id = event->GetId();
    GSubject* source = event->GetSource();
    auto byId = sources_.find(id);
    if (byId == sources_.end())
        return false;
    auto bySource = byId->second.find(source);
    if (bySource == byId->second.end() || bySource->second.observers.empty())
        return false;

    if (immediate) {
        // Same re-entrant walk as the synchronous path.
        const uint64_t serial = bySource->second.serial;
        // Notify may add or remove observers and sources, so no iterator is trusted after it: the
        // source is looked up again and the walk goes on at the next higher observer address. With
        // A < B < C, if A's call removes B, C comes next; an observer added below the current one
        // misses this event.
        auto next = bySource->second.observers.begin();
        while (true) {
            GObserver* current = *next;
            current->Notify(*event);
            byId = sources_.find(id);
            if (byId == sources_.end())
                break;
            bySource = byId->second.find(source);
            // A subject unregistered and registered again during the call has a new serial, which
            // ends the walk before its new observers see this event.
            if (bySource == byId->second.end() || bySource->second.serial != serial)
                break;
            next = bySource->second.observers.upper_bound(current);
            if (next == bySource->second.observers.end())
                break;
        }
        return true;
    }

    const auto& observers = bySource->second.observers;
    for (GObserver* observer : observers)
        queue_.emplace(observer, event);
    // Three observers make three queue entries and add 3. Adding, not assigning, keeps the earlier
    // readers counted when the same event is posted again while still queued.
    remaining_[event] += static_cast<int32_t>(observers.size());
    return true;
}

bool GEventDispatcher::Observe(uint32_t id, GSubject* source, GObserver* observer)
{
    if (!source || !observer)
        return false;
    auto byId = sources_.find(id);
    if (byId == sources_.end())
        return false;
    auto bySource = byId->second.find(source);
    if (bySource == byId->second.end())
        return false;
    return bySource->second.observers.insert(observer).second;
}

// Ends future deliveries only: events already queued for the observer stay until Fetch or
// DropQueued takes them. With a given source, true doesn't tell whether the observer was in its
// set.
bool GEventDispatcher::StopObserving(uint32_t id, GSubject* source, GObserver* observer)
{
    if (!observer)
        return false;
    auto byId = sources_.find(id);
    if (byId == sources_.end())
        return false;
    if (source) {
        auto bySource = byId->second.find(source);
        if (bySource == byId->second.end())
            return false;
        bySource->second.observers.erase(observer);
        return true;
    }
    for (auto& [subject, entry] : byId->second)
        entry.observers.erase(observer);
    return true;
}

bool GEventDispatcher::Fetch(GObserver* observer, GFetchedEventList& list)
{
    auto [first, last] = queue_.equal_range(observer);
    if (first == last)
        return false;
    for (auto it = first; it != last; ++it) {
        GEvent* event = it->second;
        auto count = remaining_.find(event);
        // With two observers, the first to fetch gets the event with false and the second with
        // true, the sign that no queued reader is left. The event itself isn't deleted here.
        const int32_t left = --count->second;
        if (left == 0)
            remaining_.erase(count);
        list.push_back({event, left == 0});
    }
    queue_.erase(first, last);
    return true;
}

void GEventDispatcher::DropQueued(GObserver* observer)
{
    auto [first, last] = queue_.equal_range(observer);
    // Holds the events whose count this observer brings to 0; those with other readers stay alive.
    std::vector<GEvent*> orphans;
    for (auto it = first; it != last; ++it) {
        auto count = remaining_.find(it->second);
        if (--count->second == 0) {
            remaining_.erase(count);
            orphans.push_back(it->second);
        }
    }
    queue_.erase(first, last);
    // Deleted after the queue is consistent: a destructor may post again.
    for (GEvent* event : orphans)
        delete event;
}
