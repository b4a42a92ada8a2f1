/*
 * Subscribes an observer on the synchronous path through the subject registry and on the queued
 * path through the event dispatcher. Accepted subscriptions are also recorded here, so the
 * destructor knows what to withdraw.
 */
#include "framework/GObserver.h"

#include "framework/GEventDispatcher.h"
#include "framework/GSubjectRegistry.h"

GObserver::~GObserver()
{
    auto& registry = GSubjectRegistry::Instance();
    // Goes to the registry directly, since StopObserving would erase from the set being walked.
    for (uint32_t id : observedIds_)
        registry.RemoveObserver(id, this);
    observedIds_.clear();

    auto& dispatcher = GEventDispatcher::Instance();
    for (const auto& [id, source] : queued_)
        dispatcher.StopObserving(id, nullptr, this);
    queued_.clear();
    dispatcher.DropQueued(this);
}

bool GObserver::Observe(uint32_t id)
{
    if (!GSubjectRegistry::Instance().AddObserver(id, this))
        return false;
    observedIds_.insert(id);
    return true;
}

bool GObserver::StopObserving(uint32_t id)
{
    if (!GSubjectRegistry::Instance().RemoveObserver(id, this))
        return false;
    observedIds_.erase(id);
    return true;
}

bool GObserver::ObserveQueued(uint32_t id, GSubject* source)
{
    if (!GEventDispatcher::Instance().Observe(id, source, this))
        return false;
    queued_.emplace(id, source);
    return true;
}

bool GObserver::StopObservingQueued(uint32_t id, GSubject* source)
{
    if (!GEventDispatcher::Instance().StopObserving(id, source, this))
        return false;
    auto [first, last] = queued_.equal_range(id);
    for (auto it = first; it != last; ++it) {
        // One id can be recorded with several sources, so only a pair with this source goes; the
        // loop must end here because erase invalidates the iterator.
        if (it->second == source) {
            queued_.erase(it);
            break;
        }
    }
    return true;
}

bool GObserver::FetchQueuedEvents(GFetchedEventList& list)
{
    return GEventDispatcher::Instance().Fetch(this, list);
}
