#pragma once
// Stand-ins for the game renderer's tests: a clock family that reads one
// shared millisecond counter, and a renderable that logs its notifications.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/GBaseTime.h"
#include "game/shell/GJ4Rendererable.h"

namespace shelltest {

// Every clock made from it reads the same counter, which the test moves.
class SharedClock : public GBaseTime {
public:
    explicit SharedClock(std::uint32_t* counter) : counter_(counter) {}
    GBaseTime* CreateClock() override { return new SharedClock(counter_); }
    std::uint32_t GetMilliseconds() override { return *counter_; }

private:
    std::uint32_t* counter_;
};

class LoggingRenderable : public GJ4Rendererable {
public:
    LoggingRenderable(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    bool OnFrame() override
    {
        Note("OnFrame");
        if (onFrame) {
            onFrame();
        }
        return false;
    }
    bool OnPreRender(GJ4Viewport*) override { return Note("OnPreRender"); }
    bool OnPostRender(GJ4Viewport*) override { return Note("OnPostRender"); }
    bool OnBeginFrame() override { return Note("OnBeginFrame"); }
    bool OnEndFrame() override { return Note("OnEndFrame"); }

    std::function<void()> onFrame;

private:
    bool Note(const char* what)
    {
        log_->push_back(name_ + "." + what);
        return false;
    }
    std::string name_;
    std::vector<std::string>* log_;
};

}  // namespace shelltest
