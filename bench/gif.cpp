// GIF decoding, ours against giflib, on one 512 × 512 image.
#include <gif_lib.h>

#include <cstring>

#include "bench/Ratio.h"
#include "framework/GGifDecoder.h"
#include "framework/GImage.h"
#include "framework/GImageList.h"
#include "testkit/ImageBytes.h"
#include "testkit/MemoryFile.h"

namespace {

// Decodes one generated 512 x 512 image with DecodeGifLzw and with giflib. The same indices are
// encoded twice, as a bare LZW stream for our decoder and as a complete file that giflib reads
// through a memory callback; both are built once and kept. A third benchmark loads that file
// through GImageList and stays outside the ratio.
constexpr int kSize = 512;

// Bands and noise, so that the code table fills and clears several times.
testkit::Bytes Indices()
{
    testkit::Bytes indices(kSize * kSize);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = (seed >> 16) % 4;
            // Bands differ by 7 and the noise adds 0 to 3. At x = 40, y = 20 with noise 3 the
            // index is (2 + 2) * 7 + 3 = 31; larger sums wrap at 256.
            indices[static_cast<std::size_t>(y * kSize + x)] = static_cast<std::uint8_t>(((x / 16 + y / 8) * 7 + noise) & 0xFF);
        }
    }
    return indices;
}

const testkit::Bytes& Lzw()
{
    static const testkit::Bytes lzw = testkit::GifLzw(Indices(), 8);
    return lzw;
}

const testkit::Bytes& File()
{
    static const testkit::Bytes file = testkit::GifBuilder(kSize, kSize).Image(0, 0, kSize, kSize, Indices(), 8).Build();
    return file;
}

void Ours(benchmark::State& state)
{
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        // The 8 has to match the value the stream was encoded with in Lzw().
        DecodeGifLzw(Lzw(), 8, kSize, kSize, false, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Ours);

// A read position over bytes it does not own.
struct Reader {
    const testkit::Bytes* bytes;
    std::size_t at;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int n)
{
    auto* r = static_cast<Reader*>(gif->UserData);
    // Near the end the read is cut short: with 10 bytes left, a request for 100 returns 10, and
    // the next one returns 0.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), r->bytes->size() - r->at);
    std::memcpy(out, r->bytes->data() + r->at, take);
    r->at += take;
    return static_cast<int>(take);
}

void Giflib(benchmark::State& state)
{
    for (auto _ : state) {
        // Reading advances the position, so each iteration needs a fresh reader. giflib keeps its
        // address as UserData, so it must live until the file is closed.
        Reader reader{&File(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        // Frees the decoded raster too, so the pixels have to be used before this.
        DGifCloseFile(gif, &error);
    }
}
BENCHMARK(Giflib);

// The whole load as the game does it: frames of RGBA pixels with mipmaps.
void OursLoadGifWithFrames(benchmark::State& state)
{
    for (auto _ : state) {
        testkit::MemoryFile file(File().data(), File().size());
        GImageList frames;
        frames.LoadGif(&file);
        frames.DeleteAll();
    }
}
BENCHMARK(OursLoadGifWithFrames);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {{"GIF 512x512 decoding, ours / giflib", "Ours", "Giflib"}});
}
