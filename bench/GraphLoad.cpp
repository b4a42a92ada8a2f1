// Reading a graph file against the floors no loader can beat: a generated
// scene of transforms, each driven by two curves, written in the text and
// binary forms, then read into a graph (nodes made through the registry,
// references resolved, connections made, evaluation list built).
//
// The text floor reads the file through a fixed 1 MiB window and parses
// every number in it with std::from_chars. The binary floor reads the file
// once through the same window and makes the same nodes through the
// registry, naming each and copying its values out of the window: what any
// loader must do, without the graph's records or look-ups. Each graph
// benchmark reports its time over its floor's ("floor_ratio") and its time
// per node ("ns_per_node"); freeing a graph or the floor's nodes is not
// timed. The ratios printed at the end: each form over its floor at 10k and
// 100k nodes, and the growth from 10k to 100k nodes of each form and of its
// floor (10 means linear).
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

#include "engine/core/j4AnimationCurve.h"
#include "engine/core/j4Graph.h"
#include "engine/core/j4GraphStream.h"
#include "engine/core/j4NodeTypes.h"
#include "engine/core/j4Transform.h"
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

constexpr std::size_t kWindow = 1024 * 1024;

// The floors' window, made once: the readers allocate theirs per file.
char* Window()
{
    static const std::unique_ptr<char[]> window(new char[2 * kWindow]);
    return window.get();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsDigitStart(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+';
}

// Every number of [p, end) parsed, added to sum.
void ParseNumbers(const char* p, const char* end, double& sum)
{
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
}

// The text floor: the file through a fixed window, every number parsed. A
// word cut by the window's edge waits for the next window.
double TextFloor(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return 0.0;
    }
    char* window = Window();
    double sum = 0.0;
    std::size_t carried = 0;
    for (;;) {
        const std::size_t got = std::fread(window + carried, 1, kWindow, file);
        const char* end = window + carried + got;
        const char* limit = end;
        if (got > 0) {
            while (limit > window && !IsSpace(limit[-1])) {
                --limit;
            }
        }
        ParseNumbers(window, limit, sum);
        carried = static_cast<std::size_t>(end - limit);
        std::memmove(window, limit, carried);
        if (got == 0) {
            break;
        }
    }
    std::fclose(file);
    return sum;
}

// The binary floor's nodes, freed after the timing.
struct MadeNodes {
    std::vector<j4Base*> nodes;
    ~MadeNodes()
    {
        for (j4Base* node : nodes) {
            node->Release();
        }
    }
};

// Takes n bytes from the file through the window into out.
class WindowReader {
public:
    explicit WindowReader(std::FILE* file) : file_(file), window_(Window()) {}
    void Take(void* out, std::size_t n)
    {
        auto* to = static_cast<char*>(out);
        while (n > 0) {
            if (at_ == size_) {
                at_ = 0;
                size_ = std::fread(window_, 1, kWindow, file_);
                if (size_ == 0) {
                    std::memset(to, 0, n);
                    return;
                }
            }
            const std::size_t take = std::min(n, size_ - at_);
            std::memcpy(to, window_ + at_, take);
            at_ += take;
            to += take;
            n -= take;
        }
    }
    // Reads the rest of the file, so that the floor reads all of it.
    void Drain()
    {
        while (std::fread(window_, 1, kWindow, file_) > 0) {
        }
        at_ = size_ = 0;
    }

private:
    std::FILE* file_;
    char* window_;
    std::size_t at_ = 0;
    std::size_t size_ = 0;
};

// The binary floor: the file read once through the window, and the scene's
// nodes made through the registry, each named and given its values (a
// transform's vectors, quaternion and matrix; a curve's four key arrays)
// from the window.
void BinaryFloor(const std::string& path, int nodes, MadeNodes& made)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return;
    }
    static const j4NodeFactory makeTransform = FindNodeFactory("j4Transform");
    static const j4NodeFactory makeCurve = FindNodeFactory("j4AnimationCurve");
    WindowReader in(file);
    made.nodes.reserve(static_cast<std::size_t>(nodes));
    char name[32];
    for (int i = nodes / kNodesPerTransform - 1; i >= 0; --i) {
        for (const char* prefix : {"ry%d", "tx%d"}) {
            auto* curve = static_cast<j4AnimationCurve*>(makeCurve(0));
            curve->BindAttributeTable();
            std::snprintf(name, sizeof name, prefix, i);
            curve->SetName(name);
            curve->SetKeyCount(4);
            in.Take(curve->Keys.Times(), 4 * sizeof(float));
            in.Take(curve->Keys.Values(), 4 * sizeof(float));
            in.Take(curve->Keys.InSlopes(), 4 * sizeof(float));
            in.Take(curve->Keys.OutSlopes(), 4 * sizeof(float));
            made.nodes.push_back(curve);
        }
        auto* transform = static_cast<j4Transform*>(makeTransform(0));
        transform->BindAttributeTable();
        std::snprintf(name, sizeof name, "t%d", i);
        transform->SetName(name);
        in.Take(&transform->Translate, sizeof transform->Translate);
        in.Take(&transform->Rotate, sizeof transform->Rotate);
        in.Take(&transform->Scale, sizeof transform->Scale);
        in.Take(&transform->Quaternion, sizeof transform->Quaternion);
        in.Take(&transform->TransformMatrix, sizeof transform->TransformMatrix);
        made.nodes.push_back(transform);
    }
    in.Drain();
    std::fclose(file);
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

// One run of a form's floor, in seconds (freeing its nodes not counted).
double TextFloorSeconds(const std::string& path, int)
{
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(TextFloor(path));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BinaryFloorSeconds(const std::string& path, int nodes)
{
    MadeNodes made;
    const auto start = std::chrono::steady_clock::now();
    BinaryFloor(path, nodes, made);
    benchmark::DoNotOptimize(made.nodes.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using FloorSeconds = double (*)(const std::string& path, int nodes);

// The fastest of a few runs of the floor.
double BestFloorSeconds(FloorSeconds floor, const std::string& path, int nodes)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        best = std::min(best, floor(path, nodes));
    }
    return best;
}

void LoadBenchmark(benchmark::State& state, const char* extension, FloorSeconds floor)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string& path = SceneFile(nodes, extension);
    const double floorSeconds = BestFloorSeconds(floor, path, nodes);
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

void BM_ReadGraph_Text(benchmark::State& state) { LoadBenchmark(state, ".zna", TextFloorSeconds); }
void BM_ReadGraph_Binary(benchmark::State& state) { LoadBenchmark(state, ".znb", BinaryFloorSeconds); }

void BM_Floor_TextWindow(benchmark::State& state)
{
    const std::string& path = SceneFile(static_cast<int>(state.range(0)), ".zna");
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextFloor(path));
    }
    state.SetComplexityN(state.range(0));
}

void BM_Floor_BinaryNodes(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string& path = SceneFile(nodes, ".znb");
    for (auto _ : state) {
        auto made = std::make_unique<MadeNodes>();
        BinaryFloor(path, nodes, *made);
        benchmark::DoNotOptimize(made->nodes.data());
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(nodes);
}

BENCHMARK(BM_ReadGraph_Text)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oN);
BENCHMARK(BM_Floor_TextWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGraph_Binary)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(
    benchmark::oN);
BENCHMARK(BM_Floor_BinaryNodes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(
        argc, argv,
        {{"graph text read / text floor, 10k nodes (goal <= 3)", "BM_ReadGraph_Text/10000",
          "BM_Floor_TextWindow/10000"},
         {"graph text read / text floor, 100k nodes (goal <= 3)", "BM_ReadGraph_Text/100000",
          "BM_Floor_TextWindow/100000"},
         {"graph binary read / node floor, 10k nodes (goal <= 3)", "BM_ReadGraph_Binary/10000",
          "BM_Floor_BinaryNodes/10000"},
         {"graph binary read / node floor, 100k nodes (goal <= 3)", "BM_ReadGraph_Binary/100000",
          "BM_Floor_BinaryNodes/100000"},
         {"text read 100k / 10k nodes (goal <= 12, or 1.2 x the floor's growth)", "BM_ReadGraph_Text/100000",
          "BM_ReadGraph_Text/10000"},
         {"text floor 100k / 10k nodes", "BM_Floor_TextWindow/100000", "BM_Floor_TextWindow/10000"},
         {"binary read 100k / 10k nodes (goal <= 12, or 1.2 x the floor's growth)", "BM_ReadGraph_Binary/100000",
          "BM_ReadGraph_Binary/10000"},
         {"binary floor 100k / 10k nodes", "BM_Floor_BinaryNodes/100000", "BM_Floor_BinaryNodes/10000"}});
}
