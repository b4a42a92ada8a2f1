// Node ids against OpenSSL's MD4 on the same bytes: the names of a large
// graph (what loading and look-ups hash) and a texture's pixels (what names
// a pixel map file).
#include <openssl/md4.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/j4MD4Hasher.h"
#include "bench/Ratio.h"

namespace {

// 60,000 node names in the styles a modelling package exports: shapes,
// transforms, joints, curves, clips, materials, texture files. Lengths run
// from 5 to about 70 characters, a few past one MD4 block.
const std::vector<std::string>& GraphNames()
{
    // Built once, on the first call, and shared by the check and the benchmarks, so that each
    // hashes the same strings.
    static const std::vector<std::string> names = [] {
        const char* const patterns[] = {
            "pCube%dShape", "transform%d", "joint_L_arm_%d", "Bip01_R_Finger%d_Nub", "animCurveTU%d",
            "CLP_torero_pase_Ver\xF3nica_%d", "phong%dSG", "polySurface%d", "%08X.tga",
            "Persp_ViewPortShape_group%d_with_a_rather_long_hierarchy_path_name_suffix",
        };
        std::vector<std::string> out;
        char buffer[128];
        for (int i = 0; i < 60000; ++i) {
            // The modulus must equal the number of patterns. Multiplying by 7919 spreads the
            // numbers: i = 11 picks the second pattern and gives transform87109. The largest
            // product, 59,999 * 7919 = 475,132,081, still fits an int.
            std::snprintf(buffer, sizeof buffer, patterns[i % 10], i * 7919);
            out.emplace_back(buffer);
        }
        return out;
    }();
    return names;
}

// Folds the 16-byte digest into one 32-bit id by XORing its four words, the value NameToID must
// match. The memcpy avoids reading a byte array through a uint32_t pointer, which would break the
// aliasing rules.
uint32_t OpenSSLNodeID(const void* bytes, size_t length)
{
    unsigned char digest[MD4_DIGEST_LENGTH];
    MD4(static_cast<const unsigned char*>(bytes), length, digest);
    uint32_t words[4];
    std::memcpy(words, digest, sizeof words);  // little-endian host
    return words[0] ^ words[1] ^ words[2] ^ words[3];
}

// Stops the program at the first name whose two ids differ, since a ratio between functions with
// different results would mean nothing.
void CheckSameIds()
{
    for (const std::string& name : GraphNames()) {
        if (NameToID(name.data(), name.size()) != OpenSSLNodeID(name.data(), name.size())) {
            std::fprintf(stderr, "id mismatch for \"%s\"\n", name.c_str());
            std::abort();
        }
    }
}

// Hash is a template argument, not a run-time pointer, so the compiler may inline it into the loop
// that both sides share. The check and the byte count stay outside the timed part.
template <uint32_t (*Hash)(const void*, size_t)>
void GraphNamesBenchmark(benchmark::State& state)
{
    CheckSameIds();
    const std::vector<std::string>& names = GraphNames();
    size_t bytes = 0;
    for (const std::string& name : names) {
        bytes += name.size();
    }
    for (auto _ : state) {
        uint32_t combined = 0;
        for (const std::string& name : names) {
            // The XOR makes the result depend on each hash, so one DoNotOptimize per pass keeps
            // them all.
            combined ^= Hash(name.data(), name.size());
        }
        benchmark::DoNotOptimize(combined);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

uint32_t OurNodeID(const void* bytes, size_t length) { return NameToID(bytes, length); }

void BM_GraphNames_NameToID(benchmark::State& state) { GraphNamesBenchmark<OurNodeID>(state); }
void BM_GraphNames_OpenSSL_MD4(benchmark::State& state) { GraphNamesBenchmark<OpenSSLNodeID>(state); }
BENCHMARK(BM_GraphNames_NameToID);
BENCHMARK(BM_GraphNames_OpenSSL_MD4);

// A 256 x 256 RGBA pixel map.
const std::vector<unsigned char>& Pixels()
{
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> out(256 * 256 * 4);
        for (size_t i = 0; i < out.size(); ++i) {
            // The product comes before the shift and the cast keeps bits 24 to 31, so 32-bit and
            // 64-bit size_t give the same bytes: byte 1 is 0x9E, byte 2 is 0x3C.
            out[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
        }
        return out;
    }();
    return pixels;
}

template <uint32_t (*Hash)(const void*, size_t)>
void PixelMapBenchmark(benchmark::State& state)
{
    const std::vector<unsigned char>& pixels = Pixels();
    if (NameToID(pixels.data(), pixels.size()) != OpenSSLNodeID(pixels.data(), pixels.size())) {
        std::abort();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hash(pixels.data(), pixels.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
}

void BM_PixelMap_NameToID(benchmark::State& state) { PixelMapBenchmark<OurNodeID>(state); }
void BM_PixelMap_OpenSSL_MD4(benchmark::State& state) { PixelMapBenchmark<OpenSSLNodeID>(state); }
BENCHMARK(BM_PixelMap_NameToID);
BENCHMARK(BM_PixelMap_OpenSSL_MD4);

// The incremental form on the same names, fed in two pieces.
void BM_GraphNames_j4MD4Hasher(benchmark::State& state)
{
    const std::vector<std::string>& names = GraphNames();
    for (auto _ : state) {
        uint32_t combined = 0;
        j4MD4Hasher hasher;
        for (const std::string& name : names) {
            hasher.Init();
            hasher.Update(name.data(), name.size() / 2);
            // Takes the remainder, so odd lengths lose nothing: 13 characters split into 6 and 7.
            // A 76-character name splits into 38 and 38, and its first 64-byte block is completed
            // 26 bytes into this piece.
            hasher.Update(name.data() + name.size() / 2, name.size() - name.size() / 2);
            combined ^= hasher.FinalXor();
        }
        benchmark::DoNotOptimize(combined);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_GraphNames_j4MD4Hasher);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {
        {"ids of graph names, NameToID / OpenSSL MD4", "BM_GraphNames_NameToID", "BM_GraphNames_OpenSSL_MD4"},
        {"id of a pixel map, NameToID / OpenSSL MD4", "BM_PixelMap_NameToID", "BM_PixelMap_OpenSSL_MD4"},
        {"ids of graph names, incremental j4MD4Hasher / OpenSSL MD4", "BM_GraphNames_j4MD4Hasher", "BM_GraphNames_OpenSSL_MD4"}});
}
