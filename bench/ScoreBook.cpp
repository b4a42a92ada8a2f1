// A player's 1,000-card score book saved and loaded, against the same bytes
// written with one fwrite and a rename, and read with one fread. The files
// live in a memory-backed folder where there is one, so that the disk's
// flush does not drown the work being compared.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Ratio.h"
#include "game/records/GRecordFiles.h"
#include "game/records/GScoreBook.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder()
{
    // Runs once, on the first call. The process id in the name keeps two runs at the same time
    // from writing into each other's files, and create_directories accepts a folder that already
    // exists.
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path dir = base / ("rirezi-bench-book-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

GScoreBook& Book()
{
    // Built once from fixed arithmetic on i, with no random input, so each run gets the same
    // cards. Every card receives 19 records: two general ones, then seven, three and seven in the
    // scores 1, 2 and 3.
    static GScoreBook book = [] {
        GScoreBook b("Ana");
        for (std::uint32_t i = 0; i < 1000; ++i) {
            // The first argument cycles through 1 to 23 and the two general records through 24 to
            // 31 and 32 to 34. Card i = 10 gets 11, 26 and 33.
            auto card = CreateScoreCard(1 + i % 23, nullptr);
            card->GetGeneralRecords().Add(24 + i % 8, 0, 0, 0, 0);
            card->GetGeneralRecords().Add(32 + i % 3, 0, 0, 0, 0);
            for (std::uint32_t p = 0; p < 6; ++p) {
                card->GetTercioScore(1)->GetRecords().Add(35 + p, 0x10, 0, 0, 0x81);
            }
            card->GetTercioScore(1)->GetRecords().Add(48, 0, 0x20, 0, 0);
            for (std::uint32_t p = 0; p < 3; ++p) {
                card->GetTercioScore(2)->GetRecords().Add(52 + p, 0, 0, 0x41, 0);
            }
            for (std::uint32_t p = 0; p < 6; ++p) {
                card->GetTercioScore(3)->GetRecords().Add(55 + p, 0x11, 0, 0, 0x82);
            }
            card->GetTercioScore(3)->GetRecords().Add(70, 0x12, 0, 0, 0x80);
            b.AddCard(std::move(card));
        }
        return b;
    }();
    return book;
}

// Both paths are set during static initialisation, so the folder is created before main starts.
// Folder() keeps its path in a function-local static, which makes the call valid that early.
const std::string kPath = (Folder() / "NS_Ana.STF").string();
const std::string kRawPath = (Folder() / "raw.STF").string();

void BookSave(benchmark::State& state)
{
    for (auto _ : state) {
        if (!Book().Save(kPath, GRecordFiles::Disk())) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // The size is read after the loop, so the lookup is not timed; multiplied by the iterations it
    // gives the throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(kPath)));
}
BENCHMARK(BookSave);

void RawWrite(benchmark::State& state)
{
    // Encoding happens once, outside the loop, so that only the file work is timed.
    const std::vector<std::uint8_t> bytes = Book().Encode();
    const std::string temp = kRawPath + ".tmp";
    for (auto _ : state) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // The temporary file is in the same folder as its target, since rename cannot move a file
        // across file systems. On POSIX it replaces the target left by the previous pass.
        std::rename(temp.c_str(), kRawPath.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(RawWrite);

void BookLoad(benchmark::State& state)
{
    // Writes its own input, so the benchmark also works when a filter leaves BookSave out.
    Book().Save(kPath, GRecordFiles::Disk());
    for (auto _ : state) {
        GScoreBook book;
        // Checking the card count as well catches a load that reports success with only part of
        // the book.
        if (!book.Load(kPath, GRecordFiles::Disk()) || book.Cards().size() != 1000) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(book.Cards().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(kPath)));
}
BENCHMARK(BookLoad);

void RawRead(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = Book().Encode();
    {
        std::FILE* f = std::fopen(kRawPath.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Allocated once at full size, so each pass reads the whole file in one call with no
    // allocation.
    std::vector<std::uint8_t> in(bytes.size());
    for (auto _ : state) {
        std::FILE* f = std::fopen(kRawPath.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(RawRead);

}  // namespace

int main(int argc, char** argv)
{
    const int result = bench::RunWithRatios(
        argc, argv,
        {{"1,000-card book saved, GScoreBook::Save / fwrite and rename", "BookSave", "RawWrite"},
         {"1,000-card book loaded, GScoreBook::Load / fread", "BookLoad", "RawRead"}});
    // The result is held in a variable so that the folder can be removed after the last benchmark
    // and before main returns.
    std::filesystem::remove_all(Folder());
    return result;
}
