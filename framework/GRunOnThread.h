#pragma once
// RunOnThread runs one member operation of an object on a new thread. The
// thread is handed back as a GThread, which is joined (never killed): by
// Join, or at the latest when the GThread is destroyed.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

// What RunOnThread throws when the system cannot start another thread.
class GThreadStartError : public std::runtime_error {
public:
    GThreadStartError() : std::runtime_error("CreateThread failed") {}
};

class GThread {
public:
    GThread() = default;
    GThread(std::thread thread, std::shared_ptr<std::atomic<bool>> finished)
        : thread_(std::move(thread)), finished_(std::move(finished))
    {
    }
    GThread(GThread&&) = default;
    GThread& operator=(GThread&& other) noexcept
    {
        Join();
        thread_ = std::move(other.thread_);
        finished_ = std::move(other.finished_);
        return *this;
    }
    ~GThread() { Join(); }

    // Waits for the operation to return. Harmless on an empty handle.
    void Join()
    {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool Joinable() const { return thread_.joinable(); }
    // True once the operation has returned (Join then does not block).
    bool Finished() const { return !finished_ || finished_->load(std::memory_order_acquire); }

private:
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> finished_;
};

// Calls (object->*operation)(arguments...) on a new thread. Throws
// GThreadStartError when the thread cannot be started.
template <class T, class R, class... Params, class... Args>
GThread RunOnThread(T* object, R (T::*operation)(Params...), Args&&... arguments)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([object, operation, finished, ... args = std::forward<Args>(arguments)]() mutable {
            (object->*operation)(std::move(args)...);
            finished->store(true, std::memory_order_release);
        });
        return GThread(std::move(thread), std::move(finished));
    } catch (const std::system_error&) {
        throw GThreadStartError();
    }
}
