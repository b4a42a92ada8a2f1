#pragma once
// A hash table in one flat array (open addressing, linear probing, at most
// four fifths full), for the indexes a graph keeps per node: ids to nodes,
// nodes to list entries. A look-up touches one or two neighbouring slots
// instead of following the chains of a node-based map, and adding an entry
// allocates nothing until the table grows. The zero key (id 0, the null pointer) marks a free slot
// and cannot be stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// Starts bringing the line at address into the cache. The empty asm keeps
// the compiler from dropping the prefetch as an effect-free statement, which
// GCC does with addresses it computes from loads.
inline void j4Prefetch(const void* address)
{
    asm volatile("" : "+r"(address));
    __builtin_prefetch(address);
}

template <typename Key, typename Value>
class j4FlatTable {
    static_assert(std::is_integral_v<Key> || std::is_pointer_v<Key>, "keys are ids or pointers");

public:
    j4FlatTable() = default;
    j4FlatTable(const j4FlatTable&) = delete;
    j4FlatTable& operator=(const j4FlatTable&) = delete;

    std::size_t Size() const { return size_; }

    // The value filed under key, or null.
    Value* Find(Key key)
    {
        if (size_ == 0 || key == Key{}) {
            return nullptr;
        }
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                return &slots_[i].value;
            }
            if (slots_[i].key == Key{}) {
                return nullptr;
            }
        }
    }
    const Value* Find(Key key) const { return const_cast<j4FlatTable*>(this)->Find(key); }

    // Starts bringing key's slot into the cache for a look-up soon after.
    void Prefetch(Key key) const
    {
        if (capacity_ != 0) {
            j4Prefetch(&slots_[Home(key)]);
        }
    }

    // The value filed under key, made from init when key was not there yet.
    // key must not be the zero key.
    Value& Insert(Key key, const Value& init)
    {
        if ((size_ + 1) * 5 > capacity_ * 4) {
            Grow(capacity_ ? capacity_ * 2 : 16);
        }
        std::size_t i = Home(key);
        for (; slots_[i].key != Key{}; i = (i + 1) & mask_) {
            if (slots_[i].key == key) {
                return slots_[i].value;
            }
        }
        slots_[i].key = key;
        slots_[i].value = init;
        ++size_;
        return slots_[i].value;
    }

    // Forgets key; false when it was not there.
    bool Erase(Key key)
    {
        if (size_ == 0 || key == Key{}) {
            return false;
        }
        std::size_t i = Home(key);
        for (; slots_[i].key != key; i = (i + 1) & mask_) {
            if (slots_[i].key == Key{}) {
                return false;
            }
        }
        // Moves later entries of the run back into the hole, so that every
        // look-up still ends at the first free slot (no tombstones).
        for (std::size_t j = (i + 1) & mask_; slots_[j].key != Key{}; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            // j's entry may fill the hole when its home is not in (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --size_;
        return true;
    }

    // Room for n entries without growing.
    void Reserve(std::size_t n)
    {
        std::size_t capacity = capacity_ ? capacity_ : 16;
        while (n * 5 > capacity * 4) {
            capacity *= 2;
        }
        if (capacity != capacity_) {
            Grow(capacity);
        }
    }

    void Clear()
    {
        slots_.reset();
        capacity_ = mask_ = size_ = 0;
    }

private:
    struct Slot {
        Key key{};
        Value value{};
    };

    std::size_t Home(Key key) const
    {
        std::uint64_t bits;
        if constexpr (std::is_pointer_v<Key>) {
            bits = reinterpret_cast<std::uintptr_t>(key);
        } else {
            bits = static_cast<std::uint64_t>(key);
        }
        // Fibonacci hashing: the high bits of the product are well mixed.
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }

    void Grow(std::size_t capacity)
    {
        std::unique_ptr<Slot[]> old = std::move(slots_);
        const std::size_t oldCapacity = capacity_;
        slots_ = std::make_unique<Slot[]>(capacity);
        capacity_ = capacity;
        mask_ = capacity - 1;
        size_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].key != Key{}) {
                Insert(old[i].key, old[i].value);
            }
        }
    }

    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};
