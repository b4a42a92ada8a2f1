#pragma once
// Counts the calls that reach the OpenGL driver through plat::gl while it
// lives: every entry of the table is wrapped, and the originals come back
// when the counter goes. Make the context current first (the table is filled
// then). One counter at a time.
#include <array>
#include <string_view>

#include "platform/glapi.h"

namespace testkit {

class GLCallCounter {
public:
    GLCallCounter();
    ~GLCallCounter();
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    // Calls of one entry point by its GL name ("glDepthFunc").
    int Count(std::string_view name) const;
    // Calls of every entry point together.
    int Total() const;
    void Reset();

private:
    plat::GLApi saved_;
};

}  // namespace testkit
