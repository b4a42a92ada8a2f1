#pragma once
// Root of every engine object that is shared: a reference count that starts
// at 1 (the creator's reference) and destroys the object when the last
// reference is released. The count is atomic because graphs are read on the
// loader's worker thread while the main thread holds other references.
#include <atomic>
#include <cstdint>

class j4RefClass {
public:
    j4RefClass() = default;
    j4RefClass(const j4RefClass&) = delete;
    j4RefClass& operator=(const j4RefClass&) = delete;

    // Takes one more reference; returns the object.
    virtual j4RefClass* AddRef();

    // Drops one reference and destroys the object when it was the last.
    // Returns the new count: 0 means the object is gone (callers clear a
    // static pointer to a shared object on 0).
    std::int32_t Release();

    std::int32_t GetRefCount() const { return refCount_.load(std::memory_order_relaxed); }

protected:
    // Only Release destroys a shared object.
    virtual ~j4RefClass() = default;

private:
    std::atomic<std::int32_t> refCount_{1};
};
