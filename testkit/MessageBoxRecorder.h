#pragma once
// Records the message boxes shown while it lives instead of showing them.
#include <vector>

#include "platform/sys.h"

namespace testkit {

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        previous_ = plat::SetMessageBoxBackend([this](const plat::MessageBoxRequest& r) { boxes_.push_back(r); });
    }
    ~MessageBoxRecorder() { plat::SetMessageBoxBackend(std::move(previous_)); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<plat::MessageBoxRequest>& Boxes() const { return boxes_; }

private:
    std::vector<plat::MessageBoxRequest> boxes_;
    plat::MessageBoxBackend previous_;
};

}  // namespace testkit
