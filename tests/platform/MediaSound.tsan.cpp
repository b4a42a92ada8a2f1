// A movie's sound track through the platform mixer's null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/audio.h"
#include "platform/media.h"
#include "testkit/AviBytes.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"

namespace {

struct NullSound {
    NullSound() { plat::SelectAudioOutput(plat::AudioOutput::Null); }
    ~NullSound() { plat::SelectAudioOutput(plat::AudioOutput::Device); }
};

TEST(MediaSound, TheSoundTrackPlaysInOrderAndOnlyWhileTheMovieRuns)
{
    NullSound sink;
    testkit::FakeClock clock;
    testkit::TempDir dir;
    testkit::AviSpec spec;
    spec.frameColours = {0x102030, 0x405060, 0x708090};
    // No sample is 0, so silence and sound cannot be mistaken for each other.
    for (int i = 1; i <= 3 * 1764; ++i) {
        spec.pcm.push_back(static_cast<int16_t>(i));
        spec.pcm.push_back(static_cast<int16_t>(-i));
    }
    auto movie = plat::MediaPlayer::Open(dir.Write("Intro.AVI", testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->HasAudio());

    std::vector<int16_t> heard;
    auto listen = [&](int periods) {
        for (int i = 0; i < periods; ++i) {
            int32_t code = 0;
            movie->GetEvent(code);  // keeps the sound flowing
            std::vector<int16_t> out(256 * 2);
            plat::PullNullAudio(out);
            for (int16_t s : out) {
                if (s != 0) {
                    heard.push_back(s);
                }
            }
        }
    };
    listen(20);
    EXPECT_TRUE(heard.empty()) << "nothing plays before Run";

    movie->Run();
    // The decoding thread delivers as it goes; listen until all has come.
    for (int turn = 0; turn < 5000 && heard.size() < spec.pcm.size(); ++turn) {
        listen(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(heard, spec.pcm);
    listen(200);
    EXPECT_EQ(heard.size(), spec.pcm.size()) << "after the track: silence, not the old sound again";
}

}  // namespace
