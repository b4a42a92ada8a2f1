// The game's data set: each family and the whole set built on one core,
// with the bytes and files written (goal: the whole set under 10 s and
// 40 MB); and the data set's GIF encoder against giflib's on the same frames
// (goal: ratio at most 1.5).
#include <gif_lib.h>

#include <cstring>
#include <filesystem>

#include "bench/Ratio.h"
#include "gamedata/GameData.h"
#include "gamedata/GifEncoder.h"
#include "testkit/TempDir.h"
#include "tools/tables/GameDataOptions.h"

namespace {

namespace fs = std::filesystem;

// Walks the tree below root and counts regular files only, so folders add nothing. The root must
// exist, as the iterator throws otherwise. A megabyte is 1024 * 1024 bytes here: 41,943,040 bytes
// show as 40.
void CountWritten(benchmark::State& state, const fs::path& root)
{
    double bytes = 0, files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            bytes += static_cast<double>(entry.file_size());
            files += 1;
        }
    }
    state.counters["MB"] = bytes / (1024.0 * 1024.0);
    state.counters["files"] = files;
}

void Family(benchmark::State& state)
{
    const gamedata::Family& family = gamedata::Families()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(family.name);
    testkit::TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass builds into a tree that is not there yet, with the deletion off the clock. On
        // the first pass there is nothing to delete, which remove_all accepts.
        fs::remove_all(dir.Path() / "Data");
        state.ResumeTiming();
        if (!gamedata::BuildFamily(family, dir.Path() / "Data", tools::GameDataOptions()).ok) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("the family failed");
            break;
        }
    }
    // The tree was emptied before each pass, so this counts the output of the last one and not a
    // sum over all of them.
    CountWritten(state, dir.Path() / "Data");
}
// DenseRange includes both ends, hence the - 1: five families would give the arguments 0 to 4. The
// registration runs before main, so Families() has to work during static initialisation.
BENCHMARK(Family)->DenseRange(0, static_cast<int>(gamedata::Families().size()) - 1)->Unit(benchmark::kMillisecond);

void WholeSet(benchmark::State& state)
{
    testkit::TempDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir.Path() / "Data");
        state.ResumeTiming();
        if (!gamedata::BuildAll(dir.Path() / "Data", tools::GameDataOptions()).ok) {
            state.SkipWithError("the set failed");
            break;
        }
    }
    CountWritten(state, dir.Path() / "Data");
}
BENCHMARK(WholeSet)->Unit(benchmark::kMillisecond)->Iterations(3);

// Eight 128 × 128 frames of a flat animation: bands that move, a little
// noise, so that the code table fills and clears.
constexpr int kSide = 128;
constexpr int kFrames = 8;

// The frames are made on the first call and kept. The fixed seed gives the same pixels in each
// run, and both encoders read this one set.
const std::vector<gamedata::Bytes>& Frames()
{
    static const std::vector<gamedata::Bytes> frames = [] {
        std::vector<gamedata::Bytes> out;
        std::uint32_t seed = 777;
        for (int f = 0; f < kFrames; ++f) {
            gamedata::Bytes indices(kSide * kSide);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // The low bits of such a generator repeat after short periods, so the noise of
                    // 0 to 2 is taken from bit 16 upwards.
                    const int noise = (seed >> 16) % 3;
                    // Bands are 8 pixels wide and move by 4 a frame. For f = 1, x = 20, y = 40
                    // this is 24 / 8 + 40 / 16 = 5 plus noise; the largest index is 19 + 7 + 2 =
                    // 28.
                    indices[static_cast<std::size_t>(y * kSide + x)] =
                        static_cast<std::uint8_t>(((x + f * 4) / 8 + y / 16 + noise) & 0x3F);
                }
            }
            out.push_back(std::move(indices));
        }
        return out;
    }();
    return frames;
}

std::vector<gamedata::GifColour> Palette()
{
    std::vector<gamedata::GifColour> colours(256);
    for (int i = 0; i < 256; ++i) {
        // The blue value wraps at 256: entry 40 is {40, 215, 24}, since 280 - 256 = 24.
        colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                static_cast<std::uint8_t>(i * 7)};
    }
    return colours;
}

void OursEncode(benchmark::State& state)
{
    const auto palette = Palette();
    for (auto _ : state) {
        gamedata::GifBuilder gif(kSide, kSide);
        gif.GlobalPalette(palette, 8);
        for (const gamedata::Bytes& frame : Frames()) {
            gif.Image(0, 0, kSide, kSide, frame, 8);
        }
        gamedata::Bytes bytes = gif.Build();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(OursEncode);

// The output callback of giflib: UserData is the pointer given to EGifOpen, here the pass's byte
// vector. giflib takes a returned count other than n as a failed write.
int WriteMemory(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<gamedata::Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

void GiflibEncode(benchmark::State& state)
{
    const auto colours = Palette();
    std::vector<GifColorType> entries(256);
    for (int i = 0; i < 256; ++i) {
        entries[static_cast<std::size_t>(i)] = {colours[static_cast<std::size_t>(i)][0],
                                                colours[static_cast<std::size_t>(i)][1],
                                                colours[static_cast<std::size_t>(i)][2]};
    }
    for (auto _ : state) {
        gamedata::Bytes bytes;
        int error = 0;
        GifFileType* gif = EGifOpen(&bytes, WriteMemory, &error);
        // giflib copies the entries into the map, so the one array outside the loop serves all
        // passes.
        ColorMapObject* map = GifMakeMapObject(256, entries.data());
        bool ok = gif && map && EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map) == GIF_OK;
        for (const gamedata::Bytes& frame : Frames()) {
            ok = ok && EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) == GIF_OK;
            for (int y = 0; ok && y < kSide; ++y) {
                ok = EGifPutLine(gif, const_cast<GifPixelType*>(frame.data() + y * kSide), kSide) == GIF_OK;
            }
        }
        // The screen descriptor holds its own copy of the map, so this one is freed here. A null
        // map is accepted.
        GifFreeMapObject(map);
        if (gif) {
            // Closing writes the trailer and frees the handle, so bytes is complete only after it.
            // It comes before the check of ok, so a failed pass is cleaned up as well.
            EGifCloseFile(gif, &error);
        }
        if (!ok) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(GiflibEncode);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv,
                                {{"GIF encoding of 8 frames 128x128, ours / giflib", "OursEncode", "GiflibEncode"}});
}
