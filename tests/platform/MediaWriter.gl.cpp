// Movies written through FFmpeg come back through the player: size, length,
// sound track and colours; the same input gives the same bytes; a format out
// of range writes nothing.
#include "platform/media_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/media.h"
#include "testkit/AviBytes.h"
#include "testkit/DebugCapture.h"
#include "testkit/FakeClock.h"
#include "testkit/HeadlessGL.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kWidth = 64, kHeight = 32;
// One colour per picture, far enough apart that a picture shown too early or too late cannot pass
// for its neighbour within the tolerance of 6.
constexpr uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xE0B878};

class MediaWriter : public ::testing::Test {
protected:
    // A factory that returns null keeps playback silent, so no sound device is needed. The
    // destructor takes it away again, as it is shared by the whole program.
    MediaWriter() { plat::SetMediaAudioFactory([] { return std::unique_ptr<plat::MediaAudioOut>(); }); }
    ~MediaWriter() override { plat::SetMediaAudioFactory(nullptr); }

    // Each picture is filled with a single colour chosen by its index, so any pixel read back
    // later tells which picture is on show.
    bool Write(const std::string& path, const plat::MovieFormat& format, std::span<const int16_t> sound)
    {
        return plat::WriteMovie(path, format, [](int index, plat::Surface& picture) {
            std::fill(picture.pixels.begin(), picture.pixels.end(), kColours[index % 4]);
        }, sound);
    }

    testkit::TempDir dir;
    // 25 pictures a second and 4 pictures: 4 * 40 ms is the 160 ms that the player must report.
    plat::MovieFormat format{kWidth, kHeight, 25, 4};
    // 1764 frames at 44.1 kHz fill one 40 ms picture, so the sound is as long as the four
    // pictures.
    std::vector<int16_t> sound = testkit::PcmRamp(4 * 1764);
};

TEST_F(MediaWriter, PicturesAndSoundComeBackThroughThePlayer)
{
    // Declared first so that the context outlives the movie, whose drawing and ReleaseGL need it.
    testkit::HeadlessContext gl(kWidth, kHeight);
    ASSERT_TRUE(gl.Ok());
    testkit::FakeClock clock;
    const std::string path = dir.File("Intro.AVI");
    ASSERT_TRUE(Write(path, format, sound));
    std::unique_ptr<plat::MediaPlayer> movie = plat::MediaPlayer::Open(path);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Width(), kWidth);
    EXPECT_EQ(movie->Height(), kHeight);
    EXPECT_TRUE(movie->HasAudio());
    EXPECT_EQ(movie->DurationMs(), 160u);
    movie->Run();
    for (const uint32_t colour : kColours) {
        // Splits 0xRRGGBB into channels; 0xE0B878 becomes 224, 184, 120.
        const testkit::Rgba expected{int(colour >> 16), int(colour >> 8 & 0xFF), int(colour & 0xFF), 255};
        // The decoder runs ahead on its own thread; draw until its picture is due.
        for (int i = 0; i < 5000 && !testkit::PixelNear(testkit::ReadPixel(kWidth / 2, kHeight / 2), expected, 6); ++i) {
            // Drawn again on each try, because a newly decoded picture reaches the framebuffer
            // only through Draw. The clock does not move here, so the loop cannot skip to a later
            // picture.
            movie->Draw(0, 0, kWidth, kHeight, kWidth, kHeight);
        }
        EXPECT_TRUE(testkit::PixelNear(testkit::ReadPixel(kWidth / 2, kHeight / 2), expected, 6)) << std::hex << colour;
        // A second pixel close to the corner shows that the picture fills the view and not just
        // its middle.
        EXPECT_TRUE(testkit::PixelNear(testkit::ReadPixel(1, 1), expected, 6)) << std::hex << colour;
        // One picture length. The fourth step reaches 160 ms, the end that is waited for after the
        // loop.
        clock.Advance(40);
    }
    int32_t code = 0;
    EXPECT_TRUE(movie->WaitForCompletion(1000, code));
    EXPECT_EQ(code, plat::EC_COMPLETE);
    // Done while the context still exists.
    movie->ReleaseGL();
}

// Equal bytes mean that neither the path nor the moment of writing may find its way into the file.
TEST_F(MediaWriter, TheSameMovieGivesTheSameBytesAndASilentOneHasNoSoundTrack)
{
    ASSERT_TRUE(Write(dir.File("a.avi"), format, sound));
    ASSERT_TRUE(Write(dir.File("b.avi"), format, sound));
    EXPECT_EQ(testkit::ReadBytes(dir.File("a.avi")), testkit::ReadBytes(dir.File("b.avi")));
    // An empty span asks for a movie without a sound track, not for one with an empty track.
    ASSERT_TRUE(Write(dir.File("silent.avi"), format, {}));
    std::unique_ptr<plat::MediaPlayer> movie = plat::MediaPlayer::Open(dir.File("silent.avi"));
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->HasAudio());
}

// The rows start from the valid 64x32 format with 25 pictures a second and 4 pictures, and spoil
// the size, a count, the sound or the path. A refused movie must leave no file behind, which is
// why most rows can share one name.
TEST_F(MediaWriter, AFormatOutOfRangeOrAnUnwritablePlaceWritesNothing)
{
    struct Case {
        const char* what;
        plat::MovieFormat format;
        // Counts single values, not stereo frames: 3 is one frame and a half and must be refused,
        // while 0 means no sound.
        size_t soundValues;
        const char* file;
    };
    const Case cases[] = {
        {"odd width", {kWidth + 1, kHeight, 25, 4}, 0, "a.avi"},
        {"too small", {8, 8, 25, 4}, 0, "a.avi"},
        {"too large", {8192, kHeight, 25, 4}, 0, "a.avi"},
        {"no pictures", {kWidth, kHeight, 25, 0}, 0, "a.avi"},
        {"no rate", {kWidth, kHeight, 0, 4}, 0, "a.avi"},
        {"half a sample frame", {kWidth, kHeight, 25, 4}, 3, "a.avi"},
        {"no such folder", {kWidth, kHeight, 25, 4}, 0, "none/a.avi"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so that every refusal has to log its own message.
        testkit::DebugCapture debug;
        const std::vector<int16_t> some(c.soundValues, 1);
        EXPECT_FALSE(Write(dir.File(c.file), c.format, some)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.File(c.file))) << c.what;
        EXPECT_TRUE(debug.Contains("not written")) << c.what;
    }
}

}  // namespace
