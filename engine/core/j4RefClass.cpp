/*
 * Counts references atomically; Release orders its decrement so that the deleting thread sees
 * writes made before other releases.
 */
#include "engine/core/j4RefClass.h"

j4RefClass* j4RefClass::AddRef()
{
    refCount_.fetch_add(1, std::memory_order_relaxed);
    return this;
}

std::int32_t j4RefClass::Release()
{
    const std::int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        delete this;
    }
    return count;
}
