#include "framework/GSubjectRegistry.h"

#include <vector>

#include "framework/GEvent.h"
#include "framework/GObserver.h"

GSubjectRegistry& GSubjectRegistry::Instance()
{
    // Never destroyed: static observers may withdraw from it at any point of
    // program exit. Still reachable, so leak checkers stay quiet.
    static GSubjectRegistry* const instance = new GSubjectRegistry();
    return *instance;
}

bool GSubjectRegistry::RegisterSubject(uint32_t id, GSubject* subject)
{
    if (!subject)
        return false;
    auto [it, inserted] = entries_.try_emplace(id, Entry{subject, nextSerial_, {}});
    if (inserted)
        ++nextSerial_;
    return inserted;
}

bool GSubjectRegistry::UnregisterSubject(uint32_t id, GSubject* subject)
{
    if (!subject)
        return false;
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.source != subject)
        return false;
    // Every observer forgets the id; it leaves the set through RemoveObserver.
    std::set<GObserver*>& observers = it->second.observers;
    for (auto obs = observers.begin(); obs != observers.end();) {
        GObserver* current = *obs;
        ++obs;
        current->StopObserving(id);
    }
    entries_.erase(id);
    return true;
}

bool GSubjectRegistry::AddObserver(uint32_t id, GObserver* observer)
{
    auto it = entries_.find(id);
    if (it == entries_.end() || !observer)
        return false;
    it->second.observers.insert(observer);
    return true;
}

bool GSubjectRegistry::RemoveObserver(uint32_t id, GObserver* observer)
{
    auto it = entries_.find(id);
    if (it == entries_.end())
        return false;
    return it->second.observers.erase(observer) != 0;
}

bool GSubjectRegistry::Notify(const GEvent& event)
{
    GSubject* source = event.GetSource();
    const uint32_t id = event.GetId();
    if (!source)
        return false;
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.source != source)
        return false;

    // Observers may change the books from inside Notify. Each step looks the
    // entry up again and goes on after the observer just called, so one that
    // left is never called and the walk never holds a stale iterator.
    const uint64_t serial = it->second.serial;
    auto next = it->second.observers.begin();
    while (next != it->second.observers.end()) {
        GObserver* current = *next;
        current->Notify(event);
        it = entries_.find(id);
        if (it == entries_.end() || it->second.serial != serial)
            break;
        next = it->second.observers.upper_bound(current);
    }
    return true;
}

void GSubjectRegistry::RemoveSubject(GSubject* subject)
{
    std::vector<uint32_t> ids;
    for (const auto& [id, entry] : entries_) {
        if (entry.source == subject)
            ids.push_back(id);
    }
    for (uint32_t id : ids)
        UnregisterSubject(id, subject);
}

GSubject* GSubjectRegistry::SourceOf(uint32_t id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.source;
}
