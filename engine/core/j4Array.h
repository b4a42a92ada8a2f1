#pragma once
// j4Array: a growable array of pointers that it does not own. A push into a
// full array grows it by a tenth of its count (at least one element), so
// small arrays grow one element at a time.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

template <typename T>
class j4Array {
public:
    j4Array() = default;
    j4Array(const j4Array&) = delete;
    j4Array& operator=(const j4Array&) = delete;
    virtual ~j4Array() = default;

    int32_t Count() const { return last_ + 1; }
    int32_t Capacity() const { return capacity_; }
    T* operator[](int32_t i) const { return elements_[i]; }

    // Reallocates to exactly n entries, keeping the first min(count, n).
    // False (nothing changed) when memory runs out.
    bool SetCapacity(int32_t n)
    {
        n = std::max<int32_t>(n, 0);
        std::unique_ptr<T*[]> grown;
        if (n > 0) {
            grown.reset(new (std::nothrow) T*[static_cast<std::size_t>(n)]);
            if (!grown) {
                return false;
            }
        }
        const int32_t kept = std::min(Count(), n);
        std::copy(elements_.get(), elements_.get() + kept, grown.get());
        elements_ = std::move(grown);
        capacity_ = n;
        last_ = kept - 1;
        return true;
    }

    bool Push(T* element)
    {
        if (Count() == capacity_ && !SetCapacity(Count() + std::max<int32_t>(1, Count() / 10))) {
            return false;
        }
        elements_[++last_] = element;
        return true;
    }

    // The last element, removed; null when empty.
    T* Pop() { return last_ >= 0 ? elements_[last_--] : nullptr; }

    bool Contains(const T* element) const
    {
        return std::find(elements_.get(), elements_.get() + Count(), element) != elements_.get() + Count();
    }

    void Clear() { last_ = -1; }

private:
    std::unique_ptr<T*[]> elements_;
    int32_t last_ = -1;
    int32_t capacity_ = 0;
};
