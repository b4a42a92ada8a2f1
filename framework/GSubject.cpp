/*
 * Forwards each call to one of two process-wide tables: the registry for events delivered at once,
 * the dispatcher for queued ones.
 */
#include "framework/GSubject.h"

#include "framework/GEventDispatcher.h"
#include "framework/GSubjectRegistry.h"

GSubject::~GSubject()
{
    // Both tables hold this subject's bare address, so it has to leave both before the memory is
    // freed.
    GSubjectRegistry::Instance().RemoveSubject(this);
    GEventDispatcher::Instance().RemoveSubject(this);
}

bool GSubject::RegisterEvent(uint32_t id)
{
    return GSubjectRegistry::Instance().RegisterSubject(id, this);
}

bool GSubject::UnregisterEvent(uint32_t id)
{
    return GSubjectRegistry::Instance().UnregisterSubject(id, this);
}

bool GSubject::RegisterQueuedEvent(uint32_t id)
{
    return GEventDispatcher::Instance().RegisterSource(id, this);
}

bool GSubject::UnregisterQueuedEvent(uint32_t id)
{
    return GEventDispatcher::Instance().UnregisterSource(id, this);
}

bool SendEvent(const GEvent& event)
{
    // Observers run inside this call, before it returns.
    return GSubjectRegistry::Instance().Notify(event);
}

bool PostQueuedEvent(GEvent* event, bool immediate)
{
    return GEventDispatcher::Instance().PostEvent(event, immediate);
}
