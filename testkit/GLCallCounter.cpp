/*
 * Replaces the non-null pointers of the plat::gl table with generated wrappers that bump a slot of
 * one shared array and then call the driver. The constructor saves the table before it installs
 * them, the destructor copies the saved table back, and the queries read the array. A wrapper is a
 * plain function with no object behind it, so the counts and driver pointers are static.
 */
#include "testkit/GLCallCounter.h"

#include <cassert>
#include <string>

#include <gtest/gtest.h>

namespace testkit {
namespace {

std::array<int, plat::kGLFunctionCount> g_counts{};
bool g_active = false;

// Entry indices in table order.
enum Entry : int {
#define TESTKIT_GL_ENTRY(ret, name, params) k##name,
    PLAT_GL_FUNCTIONS(TESTKIT_GL_ENTRY)
#undef TESTKIT_GL_ENTRY
};

// One wrapper per entry: counts, then calls the driver's function.
template <int Index, class Fn>
struct Wrap;

// Index is part of the type, so two entries with the same signature still get their own original
// pointer and count slot.
template <int Index, class R, class... Args>
struct Wrap<Index, R(GLAPIENTRY*)(Args...)> {
    static inline R(GLAPIENTRY* original)(Args...) = nullptr;
    static R GLAPIENTRY Call(Args... args)
    {
        ++g_counts[Index];
        return original(args...);
    }
};

}  // namespace

GLCallCounter::GLCallCounter() : saved_(plat::gl)
{
    assert(!g_active && "one GLCallCounter at a time");
    g_active = true;
    g_counts.fill(0);
#define TESTKIT_GL_WRAP(ret, name, params)                                 \
    if (plat::gl.name) {                                                   \
        using W = Wrap<k##name, decltype(plat::GLApi::name)>;              \
        W::original = plat::gl.name;                                       \
        plat::gl.name = &W::Call;                                          \
    }
    PLAT_GL_FUNCTIONS(TESTKIT_GL_WRAP)
#undef TESTKIT_GL_WRAP
}

GLCallCounter::~GLCallCounter()
{
    plat::gl = saved_;
    g_active = false;
}

int GLCallCounter::Count(std::string_view name) const
{
    for (int i = 0; i < plat::kGLFunctionCount; ++i) {
        if (name == plat::GLFunctionName(i))
            return g_counts[static_cast<size_t>(i)];
    }
    // A misspelt name fails the running test, so it cannot pass for an entry that was called zero
    // times.
    ADD_FAILURE() << "no GL entry point named " << name;
    return -1;
}

int GLCallCounter::Total() const
{
    int total = 0;
    for (int count : g_counts)
        total += count;
    return total;
}

void GLCallCounter::Reset()
{
    g_counts.fill(0);
}

}  // namespace testkit
