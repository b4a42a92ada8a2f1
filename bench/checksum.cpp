// The 16-bit save-file checksum against zlib's crc32, over 1 MB.
#include <zlib.h>

#include <vector>

#include "bench/Ratio.h"
#include "framework/GChecksum16.h"

namespace {

// Times GChecksum16 and zlib's crc32 over the same 1 MB of pseudo-random bytes. The buffer is
// built once, on the first call, from a fixed seed, so both benchmarks and every run see identical
// input.
const std::vector<unsigned char>& Data()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(1 << 20);
        std::uint32_t seed = 99;
        for (auto& b : d) {
            // Unsigned arithmetic wraps at 32 bits by design; the top byte is used because the low
            // bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(seed >> 24);
        }
        return d;
    }();
    return data;
}

void Checksum16(benchmark::State& state)
{
    for (auto _ : state) {
        // A new object each time, so no sum carries over from the previous iteration.
        GChecksum16 sum;
        sum.AddBytes(Data().data(), Data().size());
        benchmark::DoNotOptimize(sum.Get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Data().size()));
}
BENCHMARK(Checksum16);

void ZlibCrc32(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, Data().data(), static_cast<uInt>(Data().size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Data().size()));
}
BENCHMARK(ZlibCrc32);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {{"checksum over 1 MB, GChecksum16 / zlib crc32", "Checksum16", "ZlibCrc32"}});
}
