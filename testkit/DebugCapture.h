/*
 * Installs a debug sink that appends to a string and puts the previous sink back on destruction,
 * so nested captures must end in reverse order.
 */
#pragma once
// Collects the debugger output written while it lives.
#include <string>

#include "platform/debug.h"

namespace testkit {

class DebugCapture {
public:
    DebugCapture()
    {
        previous_ = plat::SetDebugSink([this](std::string_view text) { text_.append(text); });
    }
    ~DebugCapture() { plat::SetDebugSink(std::move(previous_)); }
    // The installed lambda holds this object's address, which a copy would not share.
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::string& Text() const { return text_; }
    bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
    plat::DebugSink previous_;
};

}  // namespace testkit
