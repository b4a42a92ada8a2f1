/*
 * Text goes to one process-wide sink if set, otherwise to stderr or, for traces, nowhere. A single
 * mutex guards the sink and stays held while it runs, so a sink must not call back into these
 * functions.
 */
#include "platform/debug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace plat {
namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

DebugSink& Sink()
{
    static DebugSink sink;
    return sink;
}

}  // namespace

void DebugOutput(std::string_view text)
{
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void DebugTrace(std::string_view text)
{
    std::lock_guard lock(SinkMutex());
    if (Sink())
        Sink()(text);
}

void DebugPrintf(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass over long text needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // n leaves out the terminator: 511 characters fit, 512 take the heap path.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        DebugOutput(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    big.resize(static_cast<size_t>(n));
    DebugOutput(big);
}

DebugSink SetDebugSink(DebugSink sink)
{
    std::lock_guard lock(SinkMutex());
    DebugSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace plat
