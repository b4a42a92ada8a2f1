// Reading a graph file against the floor of touching the same bytes: a
// generated scene of transforms, each driven by two curves, written in the
// text and binary forms, then read into a graph (nodes made through the
// registry, references resolved, connections made, evaluation list built).
//
// The floor reads the same file into memory and parses every number in it
// with std::from_chars (text), or decodes every 32-bit word of it (binary):
// no loader can do less. Each graph benchmark reports its time over the
// floor's ("floor_ratio") and its time per node ("ns_per_node"); the node
// counts 1k, 10k and 100k with the fitted complexity show that loading grows
// linearly. The ratios printed at the end: each form over its floor at 10k
// nodes, and each size over the one ten times smaller (10 means linear).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "testkit/GraphBuilder.h"
#include "testkit/TempDir.h"
#include "bench/Ratio.h"

namespace {

// Each transform comes with two curves: a scene of n nodes has n / 3 of them.
constexpr int kNodesPerTransform = 3;

const testkit::TempDir& Folder()
{
    static const testkit::TempDir dir;
    return dir;
}

// The scene of about nodes nodes written in the form of extension (cached).
const std::string& SceneFile(int nodes, const char* extension)
{
    static std::map<std::string, std::string> files;
    const std::string key = std::to_string(nodes) + extension;
    auto it = files.find(key);
    if (it == files.end()) {
        RegisterAllNodeTypes();
        const std::string path = Folder().File("scene" + key);
        testkit::Counted<j4Graph> scene = testkit::BuildAnimatedScene(nodes / kNodesPerTransform);
        if (!testkit::SaveGraph(*scene, path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
        it = files.emplace(key, path).first;
    }
    return it->second;
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(file);
    }
    return bytes;
}

bool IsDigitStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// The text floor: the file's bytes, and every number in them parsed.
double TextFloor(const std::string& path)
{
    const std::string text = ReadFile(path);
    double sum = 0.0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (IsDigitStart(*p)) {
            float value = 0.0f;
            const auto [next, error] = std::from_chars(*p == '+' ? p + 1 : p, end, value);
            if (error == std::errc() && next > p) {
                sum += value;
                p = next;
                continue;
            }
        }
        ++p;
    }
    return sum;
}

// The binary floor: the file's bytes, and every 32-bit word of them decoded.
double BinaryFloor(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    double sum = 0.0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        float value;
        std::memcpy(&value, bytes.data() + i, sizeof value);
        sum += value == value ? value : 0.0f;
    }
    return sum;
}

testkit::Counted<j4Graph> LoadScene(const std::string& path)
{
    std::unique_ptr<j4GraphReader> reader(OpenGraphReader(path.c_str(), nullptr));
    testkit::Counted<j4Graph> graph = testkit::NewNode<j4Graph>();
    if (!reader || !graph->ReadGraph(reader.get(), 0)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    return graph;
}

// The fastest of a few runs of the floor, in seconds.
template <typename Floor>
double FloorSeconds(Floor floor, const std::string& path)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floor(path));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

template <typename Floor>
void LoadBenchmark(benchmark::State& state, const char* extension, Floor floor)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string& path = SceneFile(nodes, extension);
    const double floorSeconds = FloorSeconds(floor, path);
    std::int32_t loaded = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        testkit::Counted<j4Graph> graph = LoadScene(path);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds += took.count();
        loaded = graph->GetNodeCount();
        // Freeing the graph is not reading it.
        state.PauseTiming();
        graph = testkit::Counted<j4Graph>();
        state.ResumeTiming();
    }
    const double perLoad = seconds / static_cast<double>(state.iterations());
    state.counters["floor_ratio"] = perLoad / floorSeconds;
    state.counters["ns_per_node"] = perLoad * 1e9 / loaded;
    state.SetComplexityN(loaded);
    state.SetItemsProcessed(state.iterations() * loaded);
}

template <typename Floor>
void FloorBenchmark(benchmark::State& state, const char* extension, Floor floor)
{
    const std::string& path = SceneFile(static_cast<int>(state.range(0)), extension);
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor(path));
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadGraph_Text(benchmark::State& state) { LoadBenchmark(state, ".zna", TextFloor); }
void BM_ReadGraph_Binary(benchmark::State& state) { LoadBenchmark(state, ".znb", BinaryFloor); }
void BM_Floor_TextFromChars(benchmark::State& state) { FloorBenchmark(state, ".zna", TextFloor); }
void BM_Floor_BinaryWords(benchmark::State& state) { FloorBenchmark(state, ".znb", BinaryFloor); }

BENCHMARK(BM_ReadGraph_Text)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oN);
BENCHMARK(BM_Floor_TextFromChars)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGraph_Binary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oN);
BENCHMARK(BM_Floor_BinaryWords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(
        argc, argv,
        {{"graph text read / from_chars floor, 10k nodes", "BM_ReadGraph_Text/10000", "BM_Floor_TextFromChars/10000"},
         {"graph binary read / word floor, 10k nodes", "BM_ReadGraph_Binary/10000", "BM_Floor_BinaryWords/10000"},
         {"text read 10k / 1k nodes (10 is linear)", "BM_ReadGraph_Text/10000", "BM_ReadGraph_Text/1000"},
         {"text read 100k / 10k nodes (10 is linear)", "BM_ReadGraph_Text/100000", "BM_ReadGraph_Text/10000"},
         {"binary read 10k / 1k nodes (10 is linear)", "BM_ReadGraph_Binary/10000", "BM_ReadGraph_Binary/1000"},
         {"binary read 100k / 10k nodes (10 is linear)", "BM_ReadGraph_Binary/100000",
          "BM_ReadGraph_Binary/10000"}});
}
