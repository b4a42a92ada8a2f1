// The movie reader over any bytes: opened, played to its end on a clock that
// jumps ahead, stopped, and played again from the start.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include "fuzz/FuzzSupport.h"
#include "platform/clock.h"
#include "platform/media.h"

namespace {

void PlayThrough(plat::MediaPlayer& movie, uint32_t& now)
{
    movie.Run();
    int32_t code = 0;
    for (int turn = 0; turn < 200 && !movie.WaitForCompletion(0, code); ++turn) {
        now += 500;
        std::this_thread::yield();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silent = [] {
        plat::SetMediaAudioFactory([] { return std::unique_ptr<plat::MediaAudioOut>(); });
        return true;
    }();
    (void)silent;
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string path = fuzz::ScratchFile("movie.avi", data, size);
    uint32_t now = 1;
    plat::SetTickSource([&now] { return now; });
    if (auto movie = plat::MediaPlayer::Open(path)) {
        PlayThrough(*movie, now);
        movie->Stop();
        PlayThrough(*movie, now);
    }
    plat::SetTickSource(nullptr);
    std::remove(path.c_str());
    return 0;
}
