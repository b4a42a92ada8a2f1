/*
 * Plays small AVI files, built in memory and written to a temporary folder, through
 * plat::MediaPlayer and checks pictures, sound and end events. Playback time comes from a fake
 * clock that the tests move by hand, while decoding runs on a thread of its own. So a test first
 * advances the clock, then polls through Eventually until the decoder has caught up. Sound goes to
 * whatever the installed audio factory returns: nothing by default, or a RecordingOut that appends
 * to a RecordedSound owned by the test.
 */
#include "platform/media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "testkit/AviBytes.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"

namespace {

// Keeps every sample a movie plays.
struct RecordedSound {
    // Guards samples: Write and Flush change the vector under it, and a test takes it before
    // comparing.
    std::mutex mutex;
    std::vector<int16_t> samples;
    int pauses = 0;
    int resumes = 0;
    int flushes = 0;
};

// Holds only a reference, so the RecordedSound must outlive the player that owns this output.
class RecordingOut final : public plat::MediaAudioOut {
public:
    explicit RecordingOut(RecordedSound& sound) : sound_(sound) {}
    void Write(const int16_t* frames, size_t count) override
    {
        std::lock_guard lock(sound_.mutex);
        // count is in stereo frames of two values each, so 1764 frames append 3528 values.
        sound_.samples.insert(sound_.samples.end(), frames, frames + count * 2);
    }
    void Pause(bool paused) override { ++(paused ? sound_.pauses : sound_.resumes); }
    void Flush() override
    {
        std::lock_guard lock(sound_.mutex);
        // Dropping what was recorded leaves only the sound written since the last flush.
        sound_.samples.clear();
        ++sound_.flushes;
    }

private:
    RecordedSound& sound_;
};

// Waits for the decoding thread, not for time: true as soon as the
// condition holds.
bool Eventually(const std::function<bool()>& condition)
{
    // 5000 tries with a sleep of at least 1 ms each give the decoder about five seconds or more
    // before the test fails. The condition runs on the calling thread and may run many times, so
    // it has to bear repetition; a GetEvent that returns true ends the polling at once.
    for (int i = 0; i < 5000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Three pictures of 40 ms make a movie of 120 ms, the length that the clock steps in the tests are
// built on. Tests change spec before calling BuildAvi.
class Media : public ::testing::Test {
protected:
    Media()
    {
        spec.frameColours = {0xFF0000, 0x00FF00, 0x0000FF};
        // 1764 frames at 44.1 kHz last 40 ms, so the 5292 frames end together with the third
        // picture.
        spec.pcm = testkit::PcmRamp(3 * 1764);  // 40 ms of sound per picture
        plat::SetMediaAudioFactory([] { return std::unique_ptr<plat::MediaAudioOut>(); });  // silent
    }
    // The factory is global and would otherwise leak into later tests. Movies are locals of the
    // test bodies, so they are gone before it is cleared.
    ~Media() override { plat::SetMediaAudioFactory(nullptr); }

    // Each call uses the same name, so a second movie in one test replaces the first file.
    std::string WriteMovie(const std::vector<uint8_t>& bytes) { return dir.Write("Videos/Intro.AVI", bytes); }

    testkit::AviSpec spec;
    testkit::TempDir dir;
    testkit::FakeClock clock;  // the playback clock, moved by hand
};

// Open returns null for a file that is absent, for 300 bytes that are no movie, and for a movie
// cut off after its first 200 bytes.
TEST_F(Media, OpenRefusesMissingAndUndecodableFiles)
{
    testkit::DebugCapture debug;
    EXPECT_EQ(plat::MediaPlayer::Open(dir.File("Videos/None.AVI")), nullptr);
    EXPECT_EQ(plat::MediaPlayer::Open(WriteMovie(std::vector<uint8_t>(300, 0x41))), nullptr);
    std::vector<uint8_t> headerOnly = testkit::BuildAvi(spec);
    headerOnly.resize(200);
    EXPECT_EQ(plat::MediaPlayer::Open(WriteMovie(headerOnly)), nullptr);
    EXPECT_TRUE(debug.Contains("Movie"));
}

// Movie time in this test runs 0, 50, pause, 119, 120 ms, against picture changes at 40 and 80 ms
// and the end at 120 ms.
TEST_F(Media, PicturesFollowTheClockAndTheEndIsReportedOnce)
{
    auto movie = plat::MediaPlayer::Open(WriteMovie(testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Width(), 16);
    EXPECT_EQ(movie->Height(), 8);
    EXPECT_TRUE(movie->HasAudio());

    int32_t code = 0;
    clock.Advance(500);  // nothing moves before Run
    EXPECT_FALSE(movie->GetEvent(code));
    EXPECT_EQ(movie->PicturesShown(), 1u);  // the first picture stands ready

    movie->Run();
    clock.Advance(50);  // 50 ms: the second picture (40 ms) is due, the third (80 ms) not
    // The clock stands still while this polls, so the count can settle at 2 but not run past it.
    // GetEvent has to stay false, as the end is not due.
    ASSERT_TRUE(Eventually([&] { return !movie->GetEvent(code) && movie->PicturesShown() == 2; }));
    movie->Pause();
    clock.Advance(1000);  // paused time does not count
    EXPECT_FALSE(movie->GetEvent(code));
    EXPECT_EQ(movie->PicturesShown(), 2u);

    movie->Run();
    // 50 ms had been played before the pause; 69 more make 119, one short of the end.
    clock.Advance(69);  // 119 ms: the last picture shows until 120 ms
    ASSERT_TRUE(Eventually([&] { return !movie->GetEvent(code) && movie->PicturesShown() == 3; }));
    EXPECT_FALSE(movie->GetEvent(code));
    clock.Advance(1);
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    EXPECT_EQ(code, plat::EC_COMPLETE);
    // The event was taken by the successful GetEvent above, so no amount of further time brings a
    // second one.
    clock.Advance(1000);
    EXPECT_FALSE(movie->GetEvent(code));
}

TEST_F(Media, SoundTrackReachesTheOutputWhole)
{
    // Declared before the movie and so destroyed after it, because the output writes through a
    // reference to it.
    RecordedSound sound;
    plat::SetMediaAudioFactory([&] { return std::make_unique<RecordingOut>(sound); });
    auto movie = plat::MediaPlayer::Open(WriteMovie(testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(sound.pauses, 1);  // held until the movie runs
    movie->Run();
    EXPECT_EQ(sound.resumes, 1);
    // 200 ms is well past the 120 ms end, so the whole track falls due in one step.
    clock.Advance(200);
    int32_t code = 0;
    // The sound is compared only once the end is reported; before that the decoder may still have
    // samples to deliver.
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    std::lock_guard lock(sound.mutex);
    EXPECT_EQ(sound.samples, spec.pcm);
}

// A track at half the output's rate is resampled: every sample of it comes
// out, the resampler's last ones too, twice as many at 44.1 kHz.
TEST_F(Media, AResampledSoundTrackEndsWhole)
{
    spec.sampleRate = 22050;
    // 882 frames at 22050 Hz also last 40 ms, so the track still covers the three pictures.
    spec.pcm = testkit::PcmRamp(3 * 882);
    RecordedSound sound;
    plat::SetMediaAudioFactory([&] { return std::make_unique<RecordingOut>(sound); });
    auto movie = plat::MediaPlayer::Open(WriteMovie(testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    movie->Run();
    clock.Advance(200);
    int32_t code = 0;
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    std::lock_guard lock(sound.mutex);
    // Only the number is compared, since resampled values need not equal the source's. 2646 frames
    // go in and 5292 come out.
    EXPECT_EQ(sound.samples.size(), spec.pcm.size() * 2);
}

// PicturesShown keeps counting over all runs and is not reset by Stop or by a new start. That
// gives 3 and 6 after two full passes, 8 after a partial one and 11 at the end.
TEST_F(Media, StopRewindsAndRunAfterTheEndPlaysAgain)
{
    auto movie = plat::MediaPlayer::Open(WriteMovie(testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    int32_t code = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        movie->Run();
        clock.Advance(200);
        ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); })) << pass;
        EXPECT_EQ(code, plat::EC_COMPLETE);
        EXPECT_EQ(movie->PicturesShown(), 3u * pass);
    }
    movie->Run();
    // At 45 ms the pictures of 0 and 40 ms have been shown: 6 + 2 = 8.
    clock.Advance(45);
    ASSERT_TRUE(Eventually([&] { return !movie->GetEvent(code) && movie->PicturesShown() == 8; }));
    movie->Stop();
    EXPECT_FALSE(movie->IsRunning());
    movie->Run();  // from the first picture again
    clock.Advance(200);
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    // A run that went on from the stopped place would add fewer; 8 + 3 shows that all three
    // pictures came again.
    EXPECT_EQ(movie->PicturesShown(), 11u);
}

TEST_F(Media, AFileThatStopsDecodingEndsAsAnAbort)
{
    std::vector<uint8_t> bytes = testkit::BuildAvi(spec);
    // Cut the second picture's chunk down to a few bytes: the decoder
    // cannot make a picture of it.
    size_t found = 0;
    for (size_t i = 0, seen = 0; i + 8 < bytes.size(); ++i) {
        // "00db" is the id of an uncompressed picture chunk of stream 0. seen goes up only on a
        // match, because && skips the increment otherwise.
        if (std::memcmp(&bytes[i], "00db", 4) == 0 && ++seen == 2) {
            found = i;
            break;
        }
    }
    // Zero can stand for "not found", since the file begins with its RIFF header and no picture
    // chunk can be there.
    ASSERT_NE(found, 0u);
    const uint32_t tiny = 12;
    // The size field follows the four id bytes. Only this number changes; the picture's bytes stay
    // in the file.
    std::memcpy(&bytes[found + 4], &tiny, 4);

    testkit::DebugCapture debug;
    auto movie = plat::MediaPlayer::Open(WriteMovie(bytes));
    ASSERT_NE(movie, nullptr);
    movie->Run();
    // Far beyond the movie's length, so the result must come from the failed decoding and not from
    // a clock that is still short of the end.
    clock.Advance(10000);
    int32_t code = 0;
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    EXPECT_EQ(code, plat::EC_ERRORABORT);
    EXPECT_TRUE(debug.Contains("Movie stopped"));
}

TEST_F(Media, ASoundTrackNoSoundCardCouldPlayIsLeftOut)
{
    std::vector<uint8_t> bytes = testkit::BuildAvi(spec);
    // The sound format's rate: five million samples a second.
    size_t auds = 0;
    for (size_t i = 0; i + 4 < bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "auds", 4) == 0) {
            auds = i;
            break;
        }
    }
    ASSERT_NE(auds, 0u);
    // Starting at the sound stream's header passes over the "strf" chunk of the picture stream
    // before it.
    size_t strf = auds;
    while (std::memcmp(&bytes[strf], "strf", 4) != 0) {
        ++strf;
    }
    const uint32_t rate = 5000000;
    // Eight bytes of chunk id and size, then two for the format tag and two for the channel count,
    // lead to the sample rate.
    std::memcpy(&bytes[strf + 8 + 4], &rate, 4);

    testkit::DebugCapture debug;
    auto movie = plat::MediaPlayer::Open(WriteMovie(bytes));
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->HasAudio());
    EXPECT_TRUE(debug.Contains("sound cannot be decoded"));
    // Leaving the sound out must not harm the rest: all three pictures show and the movie ends
    // normally.
    movie->Run();
    clock.Advance(200);
    int32_t code = 0;
    ASSERT_TRUE(Eventually([&] { return movie->GetEvent(code); }));
    EXPECT_EQ(code, plat::EC_COMPLETE);
    EXPECT_EQ(movie->PicturesShown(), 3u);
}

// WaitForCompletion may see the end any number of times; the event stays there until GetEvent
// takes it.
TEST_F(Media, WaitForCompletionReportsTheEndWithoutTakingIt)
{
    auto movie = plat::MediaPlayer::Open(WriteMovie(testkit::BuildAvi(spec)));
    ASSERT_NE(movie, nullptr);
    int32_t code = 0;
    EXPECT_FALSE(movie->WaitForCompletion(0, code));  // not running
    movie->Run();
    clock.Advance(120);
    ASSERT_TRUE(Eventually([&] { return movie->WaitForCompletion(0, code); }));
    EXPECT_EQ(code, plat::EC_COMPLETE);
    // Cleared so that the check below proves GetEvent filled it in, and not the wait before.
    code = 0;
    EXPECT_TRUE(movie->GetEvent(code));
    EXPECT_EQ(code, plat::EC_COMPLETE);
}

}  // namespace
