// One frame of a tercio's notice fade (a fresh copy of the 256 x 256
// picture, its alpha scaled, its mipmaps built, handed to the shape; headless
// the upload finds no texture) against a plain loop that scales the alpha
// into a reused buffer and builds the same mipmaps into reused levels.
#include <cstring>
#include <memory>
#include <vector>

#include "bench/Ratio.h"
#include "framework/GImage.h"
#include "game/corrida/GTercio.h"
#include "game/shell/GJ4Viewport.h"

namespace {

constexpr int kSide = 256;

void Paint(GImage& image)
{
    std::uint8_t* p = image.GetPixels();
    for (int i = 0; i < kSide * kSide * 4; ++i) {
        p[i] = static_cast<std::uint8_t>(i * 7 + (i >> 10));
    }
}

// A tercio with nothing but its notice.
class NoticeOnly : public GTercio {
public:
    explicit NoticeOnly(GJ4Viewport* overlay)
        : GTercio(std::vector<GJ4Viewport*>(7, overlay), nullptr, nullptr, nullptr, nullptr, nullptr)
    {
        noticeImage_ = std::make_unique<GImage>();
        noticeImage_->Create(kSide, kSide, 4, true);
        Paint(*noticeImage_);
    }
    bool InitHook1() override { return true; }
    bool Start() override { return true; }
    bool EquipTorero() override { return true; }
    bool BindInfoWindow() override { return true; }
    bool InitHook2() override { return true; }
    bool DefineCombos() override { return true; }
    bool Update() override { return true; }
    bool ReleaseHook1() override { return true; }
    bool ReleaseHook2() override { return true; }
    bool StopActorEvents() override { return true; }
    bool ReleaseHook3() override { return true; }
    bool ReleaseHook4() override { return true; }
    bool ExecuteStep(GTercioStep*, float) override { return true; }
    bool SkipSteps(float) override { return true; }
};

void NoticeFadeFrame(benchmark::State& state)
{
    GJ4Viewport overlay;
    NoticeOnly tercio(&overlay);
    for (auto _ : state) {
        tercio.ShowNotice(1);
        benchmark::DoNotOptimize(tercio.UpdateNotice());
    }
}
BENCHMARK(NoticeFadeFrame);

void PlainAlphaAndMipmaps(benchmark::State& state)
{
    GImage source;
    source.Create(kSide, kSide, 4, false);
    Paint(source);
    GImage frame;
    frame.Create(kSide, kSide, 4, false);
    std::vector<std::unique_ptr<GImage>> levels;
    for (int side = kSide / 2; side >= 1; side /= 2) {
        levels.push_back(std::make_unique<GImage>());
        levels.back()->Create(side, side, 4, false);
    }
    const float alpha = 0.05f;
    for (auto _ : state) {
        const std::uint8_t* in = source.GetPixels();
        std::uint8_t* out = frame.GetPixels();
        std::memcpy(out, in, kSide * kSide * 4);
        for (int i = 3; i < kSide * kSide * 4; i += 4) {
            out[i] = static_cast<std::uint8_t>(static_cast<float>(in[i]) * alpha);
        }
        for (auto& level : levels) {
            frame.ResizeInto(level.get());
        }
        benchmark::DoNotOptimize(levels.back()->GetPixels());
    }
}
BENCHMARK(PlainAlphaAndMipmaps);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(
        argc, argv, {{"notice fade frame, GTercio::UpdateNotice / reused buffers", "NoticeFadeFrame", "PlainAlphaAndMipmaps"}});
}
