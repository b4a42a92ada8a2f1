#pragma once
// A handle that holds one count on an engine object; the builders and the
// test fixtures share it.
#include <utility>

namespace gamedata {

// Holds one count on an engine object.
template <class T>
class Ref {
public:
    Ref() = default;
    // Adopts the creator's count of a new object.
    explicit Ref(T* adopted) : object_(adopted) {}
    Ref(const Ref& other) : object_(other.object_)
    {
        if (object_) {
            object_->AddRef();
        }
    }
    Ref& operator=(Ref other)
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref()
    {
        if (object_) {
            object_->Release();
        }
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

}  // namespace gamedata
