#pragma once
// The main of every benchmark program: runs the benchmarks as usual, then
// prints each declared comparison as a ratio of real times (ours / theirs;
// below 1 means ours is faster), from the medians when repeated.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

struct Comparison {
    const char* title;
    const char* ours;
    const char* theirs;
};

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Comparison& c : comparisons) {
        const auto ours = reporter.times.find(c.ours);
        const auto theirs = reporter.times.find(c.theirs);
        if (ours != reporter.times.end() && theirs != reporter.times.end() && theirs->second > 0) {
            std::printf("RATIO %s: %.2f (%s / %s)\n", c.title, ours->second / theirs->second, c.ours, c.theirs);
        }
    }
    return 0;
}

}  // namespace bench
