/*
 * Feeds GWaveFile with WAVE files assembled chunk by chunk by WaveBuilder and written to a
 * temporary folder. Load runs in two modes: with false it puts all samples into the GSoundData,
 * with true it leaves them in the file for Read to fetch in pieces. The refusal cases run both
 * modes and also look for the reason in the captured debugger output.
 */
#include "framework/GWaveFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/GSoundData.h"
#include "testkit/DebugCapture.h"
#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"

namespace {

using testkit::WaveBuilder;

TEST(GWaveFile, LoadsEveryPcmLayoutWhole)
{
    // Twelve bytes are whole frames in each layout below: 12 of 8-bit mono, 6 of two bytes, or 3
    // of 16-bit stereo.
    const std::vector<std::uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint32_t rate;
        bool is16, stereo;
    };
    // RIFF pads a chunk of odd length to an even offset. The chunks of three bytes and one byte
    // therefore make the reader lose its place, and miss the data, if it skips only the stated
    // length.
    const Case cases[] = {
        {"8-bit mono", WaveBuilder().Pcm(1, 11025, 8).Data(samples).Bytes(), 11025, false, false},
        {"8-bit stereo", WaveBuilder().Pcm(2, 22050, 8).Data(samples).Bytes(), 22050, false, true},
        {"16-bit mono", WaveBuilder().Pcm(1, 44100, 16).Data(samples).Bytes(), 44100, true, false},
        {"16-bit stereo", WaveBuilder().Pcm(2, 48000, 16).Data(samples).Bytes(), 48000, true, true},
        {"odd chunks and a LIST before the data",
         WaveBuilder().Chunk("junk", {1, 2, 3}).Pcm(2, 44100, 16).InfoList("Ole").Chunk("odd ", {9}).Data(samples).Bytes(),
         44100, true, true},
        {"extensible PCM", WaveBuilder().Extensible(2, 44100, 16).Data(samples).Bytes(), 44100, true, true},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("s.wav", c.file);
        GWaveFile wave;
        GSoundData data;
        ASSERT_TRUE(wave.Load(path.c_str(), false, data));
        EXPECT_EQ(data.SamplesPerSec(), c.rate);
        EXPECT_EQ(data.Is16Bit(), c.is16);
        EXPECT_EQ(data.IsWide(), c.is16);
        EXPECT_EQ(data.IsStereo(), c.stereo);
        ASSERT_EQ(data.Length(), samples.size());
        ASSERT_NE(data.Samples(), nullptr);
        EXPECT_EQ(std::memcmp(data.Samples(), samples.data(), samples.size()), 0);
        EXPECT_EQ(wave.DataSize(), samples.size());
        // The division drops the fraction: 12 bytes at 11025 bytes per second give 12000 / 11025 =
        // 1 ms, and the faster layouts give 0.
        EXPECT_EQ(wave.DurationMs(), samples.size() * 1000 / wave.Format().avgBytesPerSec);
    }
}

TEST(GWaveFile, StreamsInPiecesAndRewinds)
{
    testkit::TempDir dir;
    // 1000 frames of two channels with two bytes each.
    const auto samples = testkit::Samples16(testkit::Ramp16(1000, 2));  // 4000 bytes
    const std::string path = dir.Write("m.wav", WaveBuilder().Pcm(2, 44100, 16).InfoList("x").Data(samples).Bytes());
    GWaveFile wave;
    GSoundData data;
    ASSERT_TRUE(wave.Load(path.c_str(), true, data));
    EXPECT_EQ(data.Samples(), nullptr);
    // When streaming, Length is the size for three seconds of play, 3 × 176400 = 529200 bytes, and
    // not the 4000 bytes in the file.
    EXPECT_EQ(data.Length(), 3u * 176400);  // three seconds
    // 4000 × 1000 / 176400 is 22.6, cut to 22; the duration still comes from the file's data and
    // not from Length.
    EXPECT_EQ(wave.DurationMs(), 22u);

    std::vector<std::uint8_t> got(4096);
    EXPECT_EQ(wave.Read(got.data(), 1000), 1000u);
    EXPECT_EQ(wave.Read(got.data() + 1000, 4096), 3000u);  // only what is left
    // This read aims at the start of the buffer, so the comparison below would also show a read at
    // the end that wrote something.
    EXPECT_EQ(wave.Read(got.data(), 16), 0u);
    got.resize(4000);
    EXPECT_EQ(got, samples);
    EXPECT_EQ(wave.BytesRead(), 4000u);
    // Rewinding goes back to the first sample, not to the start of the file, so the next four
    // bytes are samples and not the RIFF header.
    ASSERT_TRUE(wave.Rewind());
    std::uint8_t first[4];
    EXPECT_EQ(wave.Read(first, 4), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 4), std::vector<std::uint8_t>(samples.begin(), samples.begin() + 4));
}

TEST(GWaveFile, RefusesWhatWouldPlayAsNoiseOrReadPastTheFile)
{
    const std::vector<std::uint8_t> samples(64, 0x40);
    auto wrongForm = WaveBuilder().Pcm(1, 44100, 16).Data(samples).Bytes();
    // Bytes 0 to 3 hold "RIFF" and 4 to 7 the size, so the form type starts at 8.
    wrongForm[8] = 'A';  // "AAVE"
    auto dataTooBig = WaveBuilder().Pcm(1, 44100, 16).Data(samples).Bytes();
    // The 64 samples end the file and the four-byte chunk size stands just before them, lowest
    // byte first. Changing that byte from 64 to 65 claims one sample too many.
    dataTooBig[dataTooBig.size() - 64 - 4] = 65;  // one byte more than there is
    std::vector<std::uint8_t> shortFmt = {1, 0, 1, 0, 0x44, 0xAC, 0, 0};
    // Stereo with 16 bits needs a block align of 2 × 2 = 4, but this format says 2; its other
    // fields agree with each other, including 176400 bytes per second.
    std::vector<std::uint8_t> badAlign = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 2, 0, 16, 0};

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* line;  // in the debugger output
    };
    const Case cases[] = {
        {"not RIFF", std::vector<std::uint8_t>{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
        {"not WAVE", wrongForm, "not a RIFF WAVE"},
        {"no format", WaveBuilder().Data(samples).Bytes(), "\"fmt \""},
        {"format cut short", WaveBuilder().Chunk("fmt ", shortFmt).Data(samples).Bytes(), "\"fmt \""},
        {"ADPCM", WaveBuilder().Format(2, 1, 44100, 4, {0xF4, 0x07}).Data(samples).Bytes(), "format 2 is not PCM"},
        {"extensible float", WaveBuilder().Extensible(2, 44100, 32, false).Data(samples).Bytes(), "not PCM"},
        {"extensible cut short", WaveBuilder().Format(0xFFFE, 1, 44100, 16, {1, 2}).Data(samples).Bytes(), "cut short"},
        {"24-bit", WaveBuilder().Pcm(1, 44100, 24).Data(samples).Bytes(), "unsupported layout"},
        {"six channels", WaveBuilder().Pcm(6, 44100, 16).Data(samples).Bytes(), "unsupported layout"},
        {"block align", WaveBuilder().Chunk("fmt ", badAlign).Data(samples).Bytes(), "unsupported layout"},
        {"no rate", WaveBuilder().Pcm(1, 0, 16).Data(samples).Bytes(), "unsupported layout"},
        {"no data", WaveBuilder().Pcm(1, 44100, 16).Bytes(), "no \"data\""},
        {"data larger than the file", dataTooBig, "does not fit"},
        {"no samples", WaveBuilder().Pcm(1, 44100, 16).Data({}).Bytes(), "does not fit"},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("bad.wav", c.file);
        // A new capture for each case keeps a line printed for an earlier file from satisfying
        // this one.
        testkit::DebugCapture debug;
        GWaveFile wave;
        GSoundData data;
        EXPECT_FALSE(wave.Load(path.c_str(), false, data));
        EXPECT_FALSE(wave.Load(path.c_str(), true, data));
        EXPECT_EQ(data.Samples(), nullptr);
        EXPECT_TRUE(debug.Contains(c.line)) << debug.Text();
    }
    GWaveFile wave;
    GSoundData data;
    EXPECT_FALSE(wave.Load(dir.File("missing.wav").c_str(), false, data));
    std::uint8_t byte[4];
    EXPECT_EQ(wave.Read(byte, 4), 0u);  // nothing open: nothing read
}

}  // namespace
