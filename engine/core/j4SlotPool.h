#pragma once
// Slots of one size for the small records graphs make by the hundred
// thousand (list entries, connection records). The heap scatters such
// records among the nodes, and a graph read after another was freed gets
// them back one cold line apart; here they lie side by side in 64 KiB blocks,
// and a freed slot is the next one handed out on its thread.
//
// Each thread keeps its own free slots (a record freed on another thread
// than made it stays there); a thread that ends hands its free slots to the
// next thread that runs out. Blocks are never given back: a freed graph's
// records wait for the next graph instead of returning to the system.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define J4_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define J4_POOL_ASAN 1
#endif
#endif

// Under AddressSanitizer a free slot is poisoned, so that touching a freed
// record is still caught.
#if defined(J4_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define J4_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define J4_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define J4_POOL_POISON(p, n) ((void)(p), (void)(n))
#define J4_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <std::size_t Size>
class j4SlotPool {
    static_assert(Size >= sizeof(void*) && Size % alignof(void*) == 0, "a free slot holds a pointer");

public:
    // A slot of Size bytes, or null when memory runs out.
    static void* Allocate() noexcept
    {
        Cache& cache = Local();
        if (!cache.free) {
            if (cache.bump != cache.end) {
                void* slot = cache.bump;
                cache.bump += Size;
                J4_POOL_UNPOISON(slot, Size);
                return slot;
            }
            if (!Refill(cache)) {
                return nullptr;
            }
            if (!cache.free) {
                return Allocate();  // a fresh block
            }
        }
        Slot* slot = cache.free;
        J4_POOL_UNPOISON(slot, Size);
        cache.free = slot->next;
        return slot;
    }

    // Gives back a slot Allocate handed out (on any thread).
    static void Release(void* slot) noexcept
    {
        if (!slot) {
            return;
        }
        Cache& cache = Local();
        auto* free = static_cast<Slot*>(slot);
        free->next = cache.free;
        cache.free = free;
        J4_POOL_POISON(slot, Size);
    }

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kSlotsPerBlock = kBlockBytes / Size;

    struct Slot {
        Slot* next;
    };

    // What every thread shares: the free slots of threads that ended, and
    // every block (kept for the program's life).
    struct Shared {
        std::mutex mutex;
        Slot* orphans = nullptr;
        std::vector<void*> blocks;
    };

    struct Cache {
        Slot* free = nullptr;
        char* bump = nullptr;
        char* end = nullptr;
        ~Cache()
        {
            // The rest of the block becomes free slots too.
            for (; bump != end; bump += Size) {
                auto* slot = reinterpret_cast<Slot*>(bump);
                J4_POOL_UNPOISON(slot, Size);
                slot->next = free;
                free = slot;
                J4_POOL_POISON(slot, Size);
            }
            if (!free) {
                return;
            }
            Slot* last = free;
            for (;;) {
                J4_POOL_UNPOISON(last, Size);
                Slot* next = last->next;
                if (!next) {
                    break;
                }
                J4_POOL_POISON(last, Size);
                last = next;
            }
            Shared& shared = Common();
            std::lock_guard lock(shared.mutex);
            last->next = shared.orphans;
            J4_POOL_POISON(last, Size);
            shared.orphans = free;
            free = nullptr;
        }
    };

    static Cache& Local() noexcept
    {
        thread_local Cache cache;
        return cache;
    }

    // Never destroyed: threads may end after the program's statics are gone.
    static Shared& Common() noexcept
    {
        static Shared* shared = new Shared;
        return *shared;
    }

    // Takes the orphaned slots, or else a new block; false when memory runs
    // out.
    static bool Refill(Cache& cache) noexcept
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        if (shared.orphans) {
            cache.free = shared.orphans;
            shared.orphans = nullptr;
            return true;
        }
        char* block = static_cast<char*>(::operator new(kBlockBytes, std::nothrow));
        if (!block) {
            return false;
        }
        try {
            shared.blocks.push_back(block);
        } catch (...) {
            ::operator delete(block);
            return false;
        }
        J4_POOL_POISON(block, kBlockBytes);
        cache.bump = block;
        cache.end = block + kSlotsPerBlock * Size;
        return true;
    }
};

// Class-wide operator new and delete that take the class's objects from its
// pool (objects of a derived class of another size use the heap).
#define J4_POOLED_CLASS(Class)                                                                  \
    static void* operator new(std::size_t size)                                                 \
    {                                                                                           \
        void* p = operator new(size, std::nothrow);                                             \
        if (!p) {                                                                               \
            throw std::bad_alloc();                                                             \
        }                                                                                       \
        return p;                                                                               \
    }                                                                                           \
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept                 \
    {                                                                                           \
        static_assert(alignof(Class) <= alignof(void*), "slots are aligned for pointers");      \
        return size == sizeof(Class) ? j4SlotPool<sizeof(Class)>::Allocate()                    \
                                     : ::operator new(size, std::nothrow);                      \
    }                                                                                           \
    static void operator delete(void* p, std::size_t size) noexcept                            \
    {                                                                                           \
        if (size == sizeof(Class)) {                                                            \
            j4SlotPool<sizeof(Class)>::Release(p);                                              \
        } else {                                                                                \
            ::operator delete(p);                                                               \
        }                                                                                       \
    }                                                                                           \
    static void operator delete(void* p, const std::nothrow_t&) noexcept                       \
    {                                                                                           \
        operator delete(p, sizeof(Class));                                                      \
    }
