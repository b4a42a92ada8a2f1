#pragma once
// Debugger output: the lines a user never sees (start-up probes, rejected
// input, physics traces). They go to stderr; tests can catch them.
#include <functional>
#include <string_view>

namespace plat {

// Writes text as it stands (callers add their own line ends, as the
// original "\r\n" and "\n" lines did).
void DebugOutput(std::string_view text);

// A trace line for whoever listens (a sink: a test, a debugging session):
// routine progress that would only clutter the console, so without a sink
// it goes nowhere.
void DebugTrace(std::string_view text);

// printf-style convenience over DebugOutput.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink (null restores stderr). Returns the previous sink.
using DebugSink = std::function<void(std::string_view)>;
DebugSink SetDebugSink(DebugSink sink);

}  // namespace plat
