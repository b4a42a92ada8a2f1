// Reading a 1 MB deflated zip entry through GFileCompress against raw minizip.
#include <minizip/unzip.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Ratio.h"
#include "framework/GFileCompress.h"
#include "framework/GZipArchive.h"
#include "testkit/TempDir.h"
#include "testkit/ZipWriter.h"

namespace {

// Reads the same 1 MB deflated entry through GZipArchive and GFileCompress, and through minizip
// directly. The archive is written once into a temporary directory on the first request for its
// path. Each benchmark opens the archive outside its loop, so an iteration covers finding,
// opening, reading and closing the entry.
constexpr std::size_t kSize = 1 << 20;

const std::string& ArchivePath()
{
    // Static, so that the directory outlives this call, and declared before the path because the
    // initialiser writes the archive into it.
    static testkit::TempDir dir;
    static const std::string path = [] {
        // Text-like bytes that deflate as real data would (about 3:1).
        std::string data(kSize, '\0');
        std::uint32_t seed = 7;
        for (auto& c : data) {
            seed = seed * 1664525u + 1013904223u;
            // Only the twelve letters a to l occur, which is what makes the data compressible; a
            // top byte of 200 gives 200 % 12 = 8, the letter i.
            c = static_cast<char>('a' + (seed >> 24) % 12);
        }
        const std::string p = dir.File("pack.grf");
        testkit::WriteZip(p, {{"Misc/small.txt", "x", true, ""}, {"Graph.znb", data, true, ""}});
        return p;
    }();
    return path;
}

void OursGFileCompress(benchmark::State& state)
{
    GZipArchive zip;
    zip.Open(ArchivePath().c_str());
    std::vector<char> buffer(kSize);
    for (auto _ : state) {
        // The archive stores this entry as Graph.znb, so the benchmark relies on a lookup that
        // ignores case.
        std::unique_ptr<GFileCompress> entry(zip.OpenFile("GRAPH.ZNB"));
        if (!entry || !entry->OpenForReading() ||
            !entry->Read(buffer.data(), static_cast<std::uint32_t>(entry->GetSize()))) {
            state.SkipWithError("read failed");
            break;
        }
        entry->Close();
    }
    zip.Close();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(OursGFileCompress);

void RawMinizip(benchmark::State& state)
{
    unzFile zip = unzOpen64(ArchivePath().c_str());
    std::vector<char> buffer(kSize);
    for (auto _ : state) {
        // minizip returns the number of bytes read, so anything but the full 1 MB counts as a
        // failure. The name is spelled exactly as stored, so the match does not depend on case
        // rules.
        if (unzLocateFile(zip, "Graph.znb", 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK ||
            unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(kSize)) != static_cast<int>(kSize)) {
            state.SkipWithError("read failed");
            break;
        }
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}
BENCHMARK(RawMinizip);

}  // namespace

int main(int argc, char** argv)
{
    // The last two strings must stay equal to the registered benchmark names.
    return bench::RunWithRatios(argc, argv,
                                {{"1 MB zip entry read, GFileCompress / raw minizip", "OursGFileCompress", "RawMinizip"}});
}
