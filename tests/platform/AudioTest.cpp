/*
 * Checks buffers, mixing, notifications and 3D sound by filling small buffers and pulling the mix
 * by hand, a given number of frames at a time. The fixture holds the null output and a device; its
 * helpers make a format, fill a buffer through Lock and Unlock, and read the playing flag. Because
 * the mix moves on only when a test pulls, samples, cursors and events can be compared exactly.
 * Notification positions must be set before Play, since a playing buffer refuses them. Two tests
 * stand outside the fixture: one runs the real-time output, the other waits on events alone.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "testkit/NullAudio.h"

namespace {

using plat::AudioResult;

// The helpers' default. A control has to be requested when the buffer is made, or its setter
// answers ControlUnavailable.
constexpr std::uint32_t kAllControls = plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRLPAN |
                                       plat::DSBCAPS_CTRLFREQUENCY | plat::DSBCAPS_CTRLPOSITIONNOTIFY;

// Derives the dependent fields: 16-bit stereo has 2 x 16 / 8 = 4 bytes per frame, and the byte
// rate is four times the sample rate. The default rate is the mixer's own, so samples come out
// without resampling.
plat::WaveFormat Format(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = plat::kMixRate)
{
    plat::WaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

class Audio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(plat::AudioDevice::Create(device_), AudioResult::Ok); }

    // A buffer holding `bytes`, filled through Lock and Unlock.
    std::unique_ptr<plat::AudioBuffer> Make(const plat::WaveFormat& format, const std::vector<std::uint8_t>& bytes,
                                            std::uint32_t flags = kAllControls)
    {
        std::unique_ptr<plat::AudioBuffer> b;
        plat::AudioBufferDesc desc{flags, static_cast<std::uint32_t>(bytes.size()), format};
        EXPECT_EQ(device_->CreateBuffer(desc, b), AudioResult::Ok);
        // EXPECT does not leave the function, so a failed creation has to return here before Lock
        // would use the null pointer.
        if (!b) {
            return b;
        }
        void* p = nullptr;
        std::uint32_t n = 0;
        // With this flag the zero offset and size are not used. The region starts at byte 0 and so
        // cannot wrap, which is why no second one is asked for.
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER), AudioResult::Ok);
        std::memcpy(p, bytes.data(), n);
        EXPECT_EQ(b->Unlock(p, n, nullptr, 0), AudioResult::Ok);
        return b;
    }

    std::unique_ptr<plat::AudioBuffer> Mono16(const std::vector<std::int16_t>& samples,
                                              std::uint32_t flags = kAllControls,
                                              std::uint32_t rate = plat::kMixRate)
    {
        // Two bytes per sample, so sample i begins at byte 2 x i. Cursor and notification offsets
        // in the tests count these bytes.
        std::vector<std::uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return Make(Format(1, 16, rate), bytes, flags);
    }

    static bool Playing(const plat::AudioBuffer& b)
    {
        std::uint32_t status = 0;
        b.GetStatus(status);
        return status & plat::DSBSTATUS_PLAYING;
    }

    // Declared before the device, so the null output exists before SetUp creates the device and is
    // still there when the device is destroyed.
    testkit::NullAudio null_;
    std::unique_ptr<plat::AudioDevice> device_;
};

TEST_F(Audio, PlaysEachFormatSampleExactlyThenStopsWithSilence)
{
    struct Case {
        const char* what;
        plat::WaveFormat format;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> expected;  // interleaved stereo, then two frames of silence
    };
    // 16-bit bytes are little-endian: 0x34, 0x12 is 0x1234. 8-bit samples are unsigned around 0x80
    // and scaled by 256: 0xFF gives 127 x 256 = 32512 and 0x7F gives -256. Mono samples appear in
    // both channels.
    const Case cases[] = {
        {"16-bit stereo", Format(2, 16), {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F},
         {1, -1, -32768, 32767, 0, 0, 0, 0}},
        {"16-bit mono", Format(1, 16), {0x34, 0x12, 0x00, 0xC0}, {0x1234, 0x1234, -16384, -16384, 0, 0, 0, 0}},
        {"8-bit stereo", Format(2, 8), {0x80, 0x00, 0xFF, 0x81}, {0, -32768, 32512, 256, 0, 0, 0, 0}},
        {"8-bit mono", Format(1, 8), {0x00, 0x80, 0x7F, 0xC0},
         {-32768, -32768, 0, 0, -256, -256, 16384, 16384, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::AudioEvent stopped;
        auto b = Make(c.format, c.bytes);
        // This offset stands for no byte position; it asks for a signal when the buffer stops,
        // whether at its end or through Stop.
        const plat::AudioNotify stop{plat::DSBPN_OFFSETSTOP, &stopped};
        ASSERT_EQ(b->SetNotificationPositions({&stop, 1}), AudioResult::Ok);
        ASSERT_EQ(b->Play(0), AudioResult::Ok);
        // Two values make a frame, so eight expected values pull four frames: two of sound and two
        // of silence.
        EXPECT_EQ(testkit::NullAudio::Pull(c.expected.size() / 2), c.expected);
        EXPECT_FALSE(Playing(*b));
        EXPECT_TRUE(stopped.TryTake());
        // Starts at a value that cannot be right, so a call that writes nothing does not pass as
        // 0.
        std::uint32_t cursor = 99;
        b->GetCurrentPosition(&cursor, nullptr);
        EXPECT_EQ(cursor, 0u);  // a finished sound plays again from its start
    }
}

TEST_F(Audio, LoopsFromThePlayCursorAndSignalsPositionsAsTheyPass)
{
    // The samples start at bytes 0, 2, 4 and 6. The mark at 3 is therefore the last byte of the
    // 20, and the mark at 7 the last byte of the 40.
    auto b = Mono16({10, 20, 30, 40});
    plat::AudioEvent atSecond, atLast, stopped;
    const plat::AudioNotify marks[] = {{3, &atSecond}, {7, &atLast}, {plat::DSBPN_OFFSETSTOP, &stopped}};
    ASSERT_EQ(b->SetNotificationPositions(marks), AudioResult::Ok);
    // Byte 4 is the start of the 30, so playback begins with the third sample.
    ASSERT_EQ(b->SetCurrentPosition(4), AudioResult::Ok);
    ASSERT_EQ(b->Play(plat::DSBPLAY_LOOPING), AudioResult::Ok);
    EXPECT_EQ(b->SetNotificationPositions(marks), AudioResult::InvalidCall);  // not while playing

    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{30, 30}));
    EXPECT_FALSE(atSecond.TryTake());
    EXPECT_FALSE(atLast.TryTake());  // the cursor is at byte 6, short of 7
    // Three frames take the cursor from 6 to the end, round to 0 and on to 4, over byte 7 first
    // and byte 3 after the wrap.
    EXPECT_EQ(testkit::NullAudio::Pull(3), (std::vector<std::int16_t>{40, 40, 10, 10, 20, 20}));
    EXPECT_TRUE(atLast.TryTake());
    EXPECT_TRUE(atSecond.TryTake());  // reached again after the wrap
    std::uint32_t cursor = 0;
    b->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 4u);
    std::uint32_t status = 0;
    b->GetStatus(status);
    EXPECT_EQ(status, plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);

    // Stop signals the event but leaves the cursor at byte 4.
    b->Stop();
    EXPECT_TRUE(stopped.TryTake());
    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{0, 0}));
    // Played without the looping flag this time, so 30 and 40 are followed by silence instead of
    // 10.
    b->Play(0);  // resumes where it stopped
    EXPECT_EQ(testkit::NullAudio::Pull(3), (std::vector<std::int16_t>{30, 30, 40, 40, 0, 0}));
}

TEST_F(Audio, VolumePanAndMasterVolumeScaleBySamplesInDecibels)
{
    struct Case {
        const char* what;
        std::int32_t volume, pan, master;
        double left, right;  // expected gains
    };
    // Volume and pan count hundredths of a decibel: -2000 is -20 dB, a gain of 10^(-20/20) = 0.1.
    // Pan lowers only the side it moves away from. Buffer and master volume add up: -600 and -600
    // make -12 dB, or 10^(-0.6), about 0.251.
    const Case cases[] = {
        {"full", 0, 0, 0, 1, 1},
        {"-20 dB", -2000, 0, 0, 0.1, 0.1},
        {"pan right attenuates only the left", 0, 2000, 0, 0.1, 1},
        {"pan left attenuates only the right", 0, -600, 0, 1, std::pow(10, -0.3)},
        {"hard left", 0, plat::DSBPAN_LEFT, 0, 1, 0},
        {"master volume", -600, 0, -600, std::pow(10, -0.6), std::pow(10, -0.6)},
        {"minimum is silence", plat::DSBVOLUME_MIN, 0, 0, 0, 0},
    };
    // The primary buffer carries the master volume, which acts on every voice of the mix.
    std::unique_ptr<plat::AudioPrimaryBuffer> primary;
    ASSERT_EQ(device_->CreatePrimaryBuffer(plat::DSBCAPS_PRIMARYBUFFER | plat::DSBCAPS_CTRLVOLUME, primary),
              AudioResult::Ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and destroyed at its end, so the second frame, which is not
        // pulled, cannot sound in the next case.
        auto b = Mono16({20000, 20000});
        ASSERT_EQ(b->SetVolume(c.volume), AudioResult::Ok);
        ASSERT_EQ(b->SetPan(c.pan), AudioResult::Ok);
        ASSERT_EQ(primary->SetVolume(c.master), AudioResult::Ok);
        b->Play(0);
        const auto out = testkit::NullAudio::Pull(1);
        // A difference of 1 is allowed for rounding, since most of these gains do not give whole
        // samples.
        EXPECT_NEAR(out[0], 20000 * c.left, 1.0);
        EXPECT_NEAR(out[1], 20000 * c.right, 1.0);
    }
    // Back to full volume, or the last case's master setting would scale the sums below.
    primary->SetVolume(0);

    // Voices add up and the sum is clipped, not wrapped.
    auto a = Mono16({30000, -30000}), b = Mono16({30000, -30000});
    // 30000 + 30000 = 60000 is held at 32767; wrapped to 16 bits it would come out as -5536.
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(testkit::NullAudio::Pull(2), (std::vector<std::int16_t>{32767, 32767, -32768, -32768}));
}

TEST_F(Audio, FrequencyChangesResampleLinearly)
{
    auto b = Mono16({0, 1000, 2000, 3000});
    // At half the mixer's rate each output frame advances half a sample, so every second frame is
    // the mean of its neighbours, such as 500 between 0 and 1000. The last sample has no successor
    // and is repeated.
    ASSERT_EQ(b->SetFrequency(plat::kMixRate / 2), AudioResult::Ok);
    b->Play(0);
    EXPECT_EQ(testkit::NullAudio::Pull(8),
              (std::vector<std::int16_t>{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500, 3000,
                                         3000, 3000, 3000}));
    EXPECT_FALSE(Playing(*b));  // at the end after exactly eight frames

    // Twice the rate skips every other frame; 0 restores the sound's own rate.
    auto fast = Mono16({0, 1000, 2000, 3000}, kAllControls, 22050);
    std::uint32_t f = 0;
    fast->GetFrequency(f);
    EXPECT_EQ(f, 22050u);
    // The new rate replaces the buffer's own 22050 and does not multiply it. Each output frame now
    // advances two samples: positions 0 and 2 are heard, and position 4 is already the end.
    ASSERT_EQ(fast->SetFrequency(88200), AudioResult::Ok);
    fast->Play(0);
    EXPECT_EQ(testkit::NullAudio::Pull(3), (std::vector<std::int16_t>{0, 0, 2000, 2000, 0, 0}));
    ASSERT_EQ(fast->SetFrequency(plat::DSBFREQUENCY_ORIGINAL), AudioResult::Ok);
    fast->GetFrequency(f);
    EXPECT_EQ(f, 22050u);
}

TEST_F(Audio, ThreeDSourcesFallOffWithInverseDistance)
{
    auto b = Mono16({16000, 16000, 16000}, plat::DSBCAPS_CTRL3D);
    std::unique_ptr<plat::Audio3DBuffer> source;
    ASSERT_EQ(b->Get3DBuffer(source), AudioResult::Ok);
    std::unique_ptr<plat::AudioPrimaryBuffer> primary;
    ASSERT_EQ(device_->CreatePrimaryBuffer(plat::DSBCAPS_PRIMARYBUFFER | plat::DSBCAPS_CTRL3D, primary),
              AudioResult::Ok);
    std::unique_ptr<plat::AudioListener> listener;
    ASSERT_EQ(primary->GetListener(listener), AudioResult::Ok);

    listener->SetPosition({1, 0, 0});
    // Listener and source share x and y, so the distance is just the 4 along z and both channels
    // stay equal.
    source->SetPosition({1, 0, 4});  // four units away, minimum distance 1
    // Looping keeps the sound going: the buffer holds three frames, and the four pulls below take
    // one each.
    b->Play(plat::DSBPLAY_LOOPING);
    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{4000, 4000}));
    // The factor acts as an exponent: (1/4)^2 = 1/16, and 16000 / 16 = 1000.
    listener->SetRolloffFactor(2.0f);
    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{1000, 1000}));
    source->SetMode(plat::DS3DMODE_DISABLE);
    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{16000, 16000}));
    source->SetMode(plat::DS3DMODE_NORMAL);
    // The rolloff factor is still 2 here, so without the limit a distance of 0.5 would raise the
    // gain to 4.
    source->SetPosition({1, 0, 0.5f});  // inside the minimum distance: full gain
    EXPECT_EQ(testkit::NullAudio::Pull(1), (std::vector<std::int16_t>{16000, 16000}));
    plat::AudioVector at;
    // The position comes back as it was set, not moved out to the minimum distance.
    source->GetPosition(at);
    EXPECT_EQ(at.z, 0.5f);
}

TEST_F(Audio, RefusesWhatTheBufferWasNotMadeFor)
{
    // Flags of 0 request no control at all, so each setter refuses even a value that is within
    // range.
    auto plain = Mono16({1, 2, 3, 4}, 0);
    EXPECT_EQ(plain->SetVolume(-100), AudioResult::ControlUnavailable);
    EXPECT_EQ(plain->SetPan(100), AudioResult::ControlUnavailable);
    EXPECT_EQ(plain->SetFrequency(8000), AudioResult::ControlUnavailable);
    plat::AudioEvent e;
    const plat::AudioNotify n{0, &e};
    EXPECT_EQ(plain->SetNotificationPositions({&n, 1}), AudioResult::ControlUnavailable);
    std::unique_ptr<plat::Audio3DBuffer> source;
    EXPECT_EQ(plain->Get3DBuffer(source), AudioResult::NoInterface);

    // This buffer has all the controls, so what is refused now is the value. Volume runs from
    // -10000 to 0 and pan from -10000 to 10000. The buffer has 8 bytes, so offset 8 is one past
    // the last.
    auto full = Mono16({1, 2, 3, 4});
    EXPECT_EQ(full->SetVolume(1), AudioResult::InvalidArg);
    EXPECT_EQ(full->SetVolume(-10001), AudioResult::InvalidArg);
    EXPECT_EQ(full->SetPan(10001), AudioResult::InvalidArg);
    EXPECT_EQ(full->SetFrequency(99), AudioResult::InvalidArg);
    EXPECT_EQ(full->SetCurrentPosition(8), AudioResult::InvalidArg);
    const plat::AudioNotify past{8, &e};
    EXPECT_EQ(full->SetNotificationPositions({&past, 1}), AudioResult::InvalidArg);

    struct Case {
        const char* what;
        plat::AudioBufferDesc desc;
        AudioResult expected;
    };
    plat::WaveFormat adpcm = Format(1, 16);
    // The other fields still describe valid 16-bit mono; only the format tag says that the data is
    // not PCM.
    adpcm.formatTag = 2;
    plat::WaveFormat badAlign = Format(2, 16);
    // Two channels of 16 bits need 4 bytes per frame, so 2 contradicts the other fields.
    badAlign.blockAlign = 2;
    const Case cases[] = {
        {"24-bit", {0, 64, Format(1, 24)}, AudioResult::InvalidArg},
        {"three channels", {0, 64, Format(3, 16)}, AudioResult::InvalidArg},
        {"not PCM", {0, 64, adpcm}, AudioResult::InvalidArg},
        {"block align", {0, 64, badAlign}, AudioResult::InvalidArg},
        {"rate too low", {0, 64, Format(1, 16, 50)}, AudioResult::InvalidArg},
        {"too small", {0, 2, Format(1, 16)}, AudioResult::InvalidArg},
        {"too big", {0, plat::DSBSIZE_MAX + 1, Format(1, 16)}, AudioResult::InvalidArg},
        {"hardware", {plat::DSBCAPS_LOCHARDWARE, 64, Format(1, 16)}, AudioResult::ControlUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<plat::AudioBuffer> b;
        EXPECT_EQ(device_->CreateBuffer(c.desc, b), c.expected);
        // A refused request must leave the caller's pointer empty.
        EXPECT_FALSE(b);
    }
}

TEST_F(Audio, LockGivesTwoRegionsAcrossTheEnd)
{
    auto b = Mono16({1, 2, 3, 4});
    void *p1, *p2;
    std::uint32_t n1, n2;
    // Four bytes from offset 6 of an 8-byte buffer: bytes 6 and 7 form the first region, bytes 0
    // and 1 the second.
    ASSERT_EQ(b->Lock(6, 4, &p1, &n1, &p2, &n2, 0), AudioResult::Ok);
    ASSERT_EQ(n1, 2u);
    ASSERT_EQ(n2, 2u);
    EXPECT_EQ(*static_cast<std::int16_t*>(p1), 4);  // the bytes already there
    EXPECT_EQ(*static_cast<std::int16_t*>(p2), 1);
    // The refused call must leave the pointers alone, because the two writes below still go
    // through them.
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2, 0), AudioResult::InvalidArg);  // one lock at a time
    *static_cast<std::int16_t*>(p1) = 40;
    *static_cast<std::int16_t*>(p2) = 10;
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), AudioResult::Ok);
    // The lock is already gone, so a second Unlock has nothing to give back.
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), AudioResult::InvalidArg);
    b->Play(0);
    EXPECT_EQ(testkit::NullAudio::Pull(4), (std::vector<std::int16_t>{10, 10, 2, 2, 3, 3, 40, 40}));
}

// A serve runs after each pull's mix, sees what the mix signalled and may
// use its buffer; answering false withdraws it, as does the buffer's end.
TEST_F(Audio, PullsServeTheirBuffersAfterMixing)
{
    auto b = Mono16({10, 20, 30, 40});
    plat::AudioEvent passed;
    const plat::AudioNotify mark{3, &passed};
    ASSERT_EQ(b->SetNotificationPositions({&mark, 1}), AudioResult::Ok);
    std::vector<int> seen;  // per serve: 1 when the mark had passed
    int serves = 3;
    // Each pull moves the cursor one sample, or two bytes. The first ends at byte 2, before the
    // mark; the second reaches 4 and passes it; the third finds the event already taken. The count
    // is then 0, so the callback answers false and the fourth pull no longer calls it.
    ASSERT_TRUE(b->ServeOnPull([&] {
        seen.push_back(passed.TryTake() ? 1 : 0);
        std::uint32_t cursor = 0;
        b->GetCurrentPosition(&cursor, nullptr);  // no lock is held
        return --serves > 0;
    }));
    ASSERT_EQ(b->Play(plat::DSBPLAY_LOOPING), AudioResult::Ok);
    for (int i = 0; i < 4; ++i) {
        testkit::NullAudio::Pull(1);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));

    int calls = 0;
    ASSERT_TRUE(b->ServeOnPull([&] { return ++calls > 0; }));
    // The callback would count a call and stay registered, so a count of 0 after the next pull
    // shows that it went with the buffer.
    b.reset();
    testkit::NullAudio::Pull(1);
    EXPECT_EQ(calls, 0);
}

TEST(AudioDevice, TheSoundCardOutputKeepsTimeEvenWithoutACard)
{
    // Whether a card opens or the silent sink stands in, the mix is consumed
    // in real time: a short sound ends and says so.
    plat::SelectAudioOutput(plat::AudioOutput::Device);
    std::unique_ptr<plat::AudioDevice> device;
    ASSERT_EQ(plat::AudioDevice::Create(device), AudioResult::Ok);
    std::unique_ptr<plat::AudioBuffer> b;
    // 64 bytes are 32 frames, a very short sound. Its content is never written, as only the time
    // it takes matters here.
    ASSERT_EQ(device->CreateBuffer({plat::DSBCAPS_CTRLPOSITIONNOTIFY, 64, Format(1, 16)}, b), AudioResult::Ok);
    plat::AudioEvent stopped;
    const plat::AudioNotify stop{plat::DSBPN_OFFSETSTOP, &stopped};
    ASSERT_EQ(b->SetNotificationPositions({&stop, 1}), AudioResult::Ok);
    // Nothing pulls a real-time output: its streams refill on their own.
    EXPECT_FALSE(b->ServeOnPull([] { return true; }));
    b->Play(0);
    plat::AudioEvent* events[] = {&stopped};
    // Blocks until the stop is signalled and returns that event's index in the array, here the
    // only one.
    EXPECT_EQ(plat::WaitForAudioEvents(events), 0u);
}

TEST(AudioEvent, WaitTakesTheFirstSignalledEvent)
{
    plat::AudioEvent a, b;
    plat::AudioEvent* both[] = {&a, &b};
    // The later event in the array is set first, to show that the place in the array decides and
    // not the order of signalling. Each wait takes a single event, so b is left for the second
    // call.
    b.Set();
    a.Set();
    EXPECT_EQ(plat::WaitForAudioEvents(both), 0u);
    EXPECT_EQ(plat::WaitForAudioEvents(both), 1u);
    EXPECT_FALSE(a.TryTake());  // auto-reset

    // The thread may set the event before or after the wait begins; both work, because an event
    // stays signalled until it is taken. The join keeps b alive for as long as the thread uses it.
    std::thread setter([&] { b.Set(); });
    EXPECT_EQ(plat::WaitForAudioEvents(both), 1u);
    setter.join();
}

}  // namespace
