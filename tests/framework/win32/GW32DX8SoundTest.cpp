#include "framework/win32/GW32DX8SoundRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "framework/GSoundData.h"
#include "framework/win32/GW32DX8Sound3D.h"
#include "framework/win32/GW32DX8SoundBuffer.h"
#include "testkit/DebugCapture.h"
#include "testkit/NullAudio.h"
#include "platform/msgqueue.h"
#include "testkit/FakeClock.h"
#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"

namespace {

using testkit::NullAudio;

constexpr plat::WindowId kWindow{7};

intptr_t WindowProc(plat::WindowId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

std::vector<std::int16_t> Stereo(const std::vector<std::int16_t>& mono)
{
    std::vector<std::int16_t> out;
    for (std::int16_t s : mono) {
        out.insert(out.end(), {s, s});
    }
    return out;
}

class SoundRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetMessageQueue();
        window_ = plat::RegisterWindowProc(&WindowProc);
        ASSERT_TRUE(render_.CreateListener());
        ASSERT_TRUE(render_.Init(window_));
    }
    void TearDown() override { plat::UnregisterWindowProc(window_); }

    // One check period passes; the message loop dispatches what fell due.
    // Returns how many timer messages there were.
    int PassCheckPeriod()
    {
        clock_.Advance(GW32DX8SoundRender::kOneShotCheckMs);
        int count = 0;
        plat::Message m;
        while (plat::PeekMessage(m, true)) {
            count += m.message == plat::WM_TIMER;
            plat::DispatchMessage(m);
        }
        return count;
    }

    std::string Wave(const std::string& name, const std::vector<std::uint8_t>& bytes) { return dir_.Write(name, bytes); }

    std::string Mono16(const std::string& name, const std::vector<std::int16_t>& samples, std::uint32_t rate = 44100)
    {
        return Wave(name, testkit::WaveBuilder().Pcm(1, rate, 16).Data(testkit::Samples16(samples)).Bytes());
    }

    // A buffer without volume control plays its samples unscaled.
    std::unique_ptr<GW32DX8SoundBuffer> Load(const std::string& path, std::uint32_t mask, bool streamed)
    {
        GSoundData data;
        auto b = render_.CreateSound(path.c_str(), mask, streamed, data);
        return std::unique_ptr<GW32DX8SoundBuffer>(static_cast<GW32DX8SoundBuffer*>(b.release()));
    }

    // Pulls in chunks shorter than a segment, letting the streaming thread
    // refill every segment the cursor has left before going on.
    std::vector<std::int16_t> PullStream(GW32DX8SoundBuffer& b, std::size_t frames, std::uint32_t frameBytes = 4)
    {
        std::vector<std::int16_t> out;
        while (frames) {
            const std::size_t n = std::min<std::size_t>(frames, 4096);
            const auto chunk = NullAudio::Pull(n);
            out.insert(out.end(), chunk.begin(), chunk.end());
            frames -= n;
            pulledBytes_ += n * frameBytes;
            const std::uint64_t due = pulledBytes_ / b.SegmentSize();
            while (b.RefillsDone() < due && b.IsPlaying()) {
                std::this_thread::yield();
            }
        }
        return out;
    }

    testkit::FakeClock clock_;
    NullAudio null_;
    testkit::TempDir dir_;
    plat::WindowId window_ = plat::WindowId::None;
    GW32DX8SoundRender render_;
    std::uint64_t pulledBytes_ = 0;
};

TEST_F(SoundRender, StaticBuffersPlayEachModeSampleExactly)
{
    auto b = Load(Mono16("s.wav", {1, 2, 3, 4, 5, 6}), 0, false);
    ASSERT_TRUE(b);

    b->Play(kPlayOnceFromStart);
    EXPECT_EQ(NullAudio::Pull(8), Stereo({1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_FALSE(b->IsPlaying());

    b->Play(kPlayOnce);  // from the current position: part way, then stopped
    EXPECT_EQ(NullAudio::Pull(2), Stereo({1, 2}));
    b->Stop();
    b->Play(kPlayOnce);
    EXPECT_EQ(NullAudio::Pull(5), Stereo({3, 4, 5, 6, 0}));

    b->Play(kPlayLoopFromStart);
    EXPECT_EQ(NullAudio::Pull(8), Stereo({1, 2, 3, 4, 5, 6, 1, 2}));
    b->Play(kPlayLoop);  // keeps its place
    EXPECT_EQ(NullAudio::Pull(5), Stereo({3, 4, 5, 6, 1}));
    EXPECT_TRUE(b->IsPlaying());
    b->Play(kPlayOnceFromStart);
    EXPECT_EQ(NullAudio::Pull(7), Stereo({1, 2, 3, 4, 5, 6, 0}));

    b->Play(5);  // not a mode: nothing happens
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(NullAudio::Pull(1), Stereo({0}));
}

TEST_F(SoundRender, LevelsConvertToDeviceValuesAndBack)
{
    auto b = Load(Mono16("s.wav", {1, 2, 3, 4}), 2 | 4 | 8, false);
    ASSERT_TRUE(b);
    plat::AudioBuffer& device = *b->DeviceBuffer();
    struct Case {
        float level;
        std::int32_t volume;
    };
    for (const Case& c : {Case{1.0f, -24}, Case{0.5f, -497}, Case{0.0f, -10000}, Case{-1.0f, -10000}, Case{3.0f, 0}}) {
        SCOPED_TRACE(c.level);
        b->SetVolume(c.level);
        std::int32_t volume = 1;
        device.GetVolume(volume);
        EXPECT_EQ(volume, c.volume);
    }
    b->SetVolume(0.5f);
    EXPECT_NEAR(b->GetVolume(), 0.5003f, 0.0001f);

    b->SetPan(-0.5f);
    EXPECT_FLOAT_EQ(b->GetPan(), -0.5f);
    std::int32_t pan = 0;
    device.GetPan(pan);
    EXPECT_EQ(pan, -5000);

    b->SetFrequencyScale(0.5f);
    std::uint32_t hz = 0;
    device.GetFrequency(hz);
    EXPECT_EQ(hz, 22050u);
    EXPECT_FLOAT_EQ(b->GetFrequencyScale(), 0.5f);

    // Without the control the device keeps its value; the getter answers the
    // value last set.
    auto plain = Load(Mono16("p.wav", {1, 2}), 0, false);
    plain->SetPan(0.25f);
    EXPECT_FLOAT_EQ(plain->GetPan(), 0.25f);
    EXPECT_EQ(NullAudio::Pull(1), Stereo({0}));
}

TEST_F(SoundRender, StreamedSegmentsHoldThreeSixteenthsOfASecond)
{
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t rate, segment;
    };
    for (const Case& c : {Case{2, 16, 44100, 33072}, Case{1, 8, 22050, 4134}, Case{1, 16, 11025, 4134}}) {
        SCOPED_TRACE(c.segment);
        const auto path = Wave("m.wav", testkit::WaveBuilder()
                                            .Pcm(c.channels, c.rate, c.bits)
                                            .Data(std::vector<std::uint8_t>(4000, 0x80))
                                            .Bytes());
        auto b = Load(path, 6, true);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->SegmentSize(), c.segment);
        EXPECT_EQ(b->RingSize(), 16 * c.segment);
        EXPECT_TRUE(b->CreationFlags() & plat::DSBCAPS_CTRLPOSITIONNOTIFY);
    }
}

TEST_F(SoundRender, AStreamLongerThanItsRingPlaysOutThenSilenceThenStops)
{
    const auto ramp = testkit::Ramp16(150000, 2);  // more than the ring's 132288 frames
    const auto path = Wave("long.wav", testkit::WaveBuilder().Pcm(2, 44100, 16).Data(testkit::Samples16(ramp)).Bytes());
    testkit::DebugCapture debug;
    {
        auto b = Load(path, 0, true);
        ASSERT_TRUE(b);
        b->Play(kPlayOnce);
        const auto out = PullStream(*b, 175000);
        EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + ramp.size(), out.end(), [](std::int16_t s) { return s == 0; }));
        EXPECT_FALSE(b->IsPlaying());

        // Every mode restarts a stream from its beginning.
        pulledBytes_ = 0;
        b->Play(kPlayLoop);
        const auto again = PullStream(*b, 3);
        EXPECT_EQ(again, std::vector<std::int16_t>(ramp.begin(), ramp.begin() + 6));
    }
    EXPECT_TRUE(debug.Contains("Done\n"));  // the first stream's thread saw the stop
}

TEST_F(SoundRender, ALoopingStreamWrapsInsideASegment)
{
    const auto ramp = testkit::Ramp16(20000, 2);  // ends inside the third segment
    const auto path = Wave("loop.wav", testkit::WaveBuilder().Pcm(2, 44100, 16).Data(testkit::Samples16(ramp)).Bytes());
    auto b = Load(path, 0, true);
    ASSERT_TRUE(b);
    b->Play(kPlayLoopFromStart);
    const std::size_t frames = 150000;  // past the end of the ring
    const auto out = PullStream(*b, frames);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        wrong += out[i] != ramp[i % ramp.size()];
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(b->IsPlaying());
    b->Stop();
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(SoundRender, AShortStreamIsPaddedWithSilenceAndEnds)
{
    const auto path = Mono16("short.wav", {100, 200, 300});
    auto b = Load(path, 0, true);
    ASSERT_TRUE(b);
    b->Play(kPlayOnce);
    const auto out = PullStream(*b, 9000, 2);  // past the first segment's end
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 8), Stereo({100, 200, 300, 0}));
    EXPECT_TRUE(std::all_of(out.begin() + 6, out.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_FALSE(b->IsPlaying());
}

// On the null sink nothing waits for a streaming thread: each pull of one
// frame's samples refills every segment it finished before it returns, so a
// stream ends on the same pull in every run.
TEST_F(SoundRender, OnTheNullSinkEachPullRefillsTheStreamBeforeItReturns)
{
    const auto ramp = testkit::Ramp16(20000, 2);  // ends inside the third segment
    const auto path = Wave("tick.wav", testkit::WaveBuilder().Pcm(2, 44100, 16).Data(testkit::Samples16(ramp)).Bytes());
    testkit::DebugCapture debug;
    auto b = Load(path, 0, true);
    ASSERT_TRUE(b);
    b->Play(kPlayOnce);
    const std::uint64_t segmentFrames = b->SegmentSize() / 4;
    constexpr std::uint64_t kTick = 735;
    std::uint64_t pulled = 0;
    std::vector<std::int16_t> out;
    while (b->IsPlaying() && pulled < 40 * kTick) {
        const auto chunk = NullAudio::Pull(kTick);
        out.insert(out.end(), chunk.begin(), chunk.end());
        pulled += kTick;
        ASSERT_EQ(b->RefillsDone(), pulled / segmentFrames) << "after " << pulled << " frames";
    }
    // The refill at the end of the third segment finds every sample heard.
    EXPECT_EQ(pulled, (3 * segmentFrames + kTick - 1) / kTick * kTick);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin()));
    EXPECT_TRUE(debug.Contains("Done\n"));
}

TEST_F(SoundRender, FireAndForgetSoundsAreDeletedAtTheFirstCheckAfterTheyStop)
{
    // Six seconds of 8-bit mono: longer than one check period.
    const auto path = Wave("six.wav", testkit::WaveBuilder().Pcm(1, 11025, 8).Data(std::vector<std::uint8_t>(66150, 0xC0)).Bytes());
    GSoundData data;
    EXPECT_EQ(render_.PlayOneShot(data, path.c_str(), 1.0f, false), nullptr);
    EXPECT_EQ(render_.PlayOneShot(data, path.c_str(), 1.0f, false), nullptr);  // two overlapping copies
    EXPECT_EQ(render_.OneShotCount(), 2u);

    NullAudio::Pull(5 * 44100);
    EXPECT_EQ(PassCheckPeriod(), 2);  // 5 s: still playing, kept
    EXPECT_EQ(render_.OneShotCount(), 2u);
    NullAudio::Pull(44100 + 100);
    EXPECT_EQ(PassCheckPeriod(), 2);  // 10 s: stopped, deleted, timers killed
    EXPECT_EQ(render_.OneShotCount(), 0u);
    EXPECT_EQ(PassCheckPeriod(), 0);

    // A looping one belongs to the caller; a missing file gives nothing.
    auto looping = render_.PlayOneShot(data, path.c_str(), 0.5f, true);
    ASSERT_TRUE(looping);
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_EQ(render_.PlayOneShot(data, dir_.File("none.wav").c_str(), 1.0f, false), nullptr);
    EXPECT_EQ(render_.OneShotCount(), 0u);
    EXPECT_EQ(PassCheckPeriod(), 0);

    // A timer of an id without a buffer is killed at its first firing.
    plat::SetTimer(window_, 999999, GW32DX8SoundRender::kOneShotCheckMs, &GW32DX8SoundRender::OnTimer);
    EXPECT_EQ(PassCheckPeriod(), 1);
    EXPECT_FALSE(plat::KillTimer(window_, 999999));
}

TEST_F(SoundRender, MasterVolumeListenerAndSources)
{
    render_.SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(render_.GetMasterVolume(), 0.5f);

    GSoundListener* listener = render_.GetListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->GetRolloffFactor(), 1.0f);
    listener->SetPosition(0, 0, 0);
    listener->SetRolloffFactor(1.0f);
    listener->SetUserValue(42);
    EXPECT_EQ(listener->GetUserValue(), 42);

    GSoundData data;
    auto mono = Load(Mono16("src.wav", {20000, 20000, 20000, 20000}), 0, false);
    ASSERT_TRUE(mono);
    std::vector<std::uint8_t> bytes = testkit::Samples16({20000, 20000, 20000, 20000});
    auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    data.Set(44100, true, false, true, static_cast<std::uint32_t>(bytes.size()), std::move(copy));
    auto source = render_.CreateSource(data);
    ASSERT_TRUE(source);
    source->SetPosition(0, 0, 2);  // twice the minimum distance: half the gain
    float x, y, z;
    source->GetPosition(x, y, z);
    EXPECT_EQ(z, 2.0f);
    auto* buffer = static_cast<GW32DX8SoundSource*>(source.get())->Buffer();
    buffer->SetVolume(3.0f);  // 0 dB
    buffer->Play(kPlayOnce);
    const auto out = NullAudio::Pull(1);
    // Half the gain for the distance, and the master level 0.5 is -50 dB.
    EXPECT_NEAR(out[0], 20000 * 0.5 * std::pow(10.0, -2.5), 1.0);

    // A buffer without 3D control has no source.
    EXPECT_EQ(mono->CreateSource(), nullptr);
}

TEST(SoundRenderSetUp, FailsWithoutListenerOrDeviceAndRefusesBadFiles)
{
    NullAudio null;
    testkit::TempDir dir;
    GSoundData data;
    GW32DX8SoundRender render;
    EXPECT_FALSE(render.Init(kWindow));  // no listener made
    const auto path = dir.Write("s.wav", testkit::WaveBuilder().Pcm(1, 44100, 16).Data({1, 2, 3, 4}).Bytes());

    GW32DX8SoundRender fresh;
    EXPECT_EQ(fresh.CreateSound(path.c_str(), 6, false, data), nullptr);  // not initialised
    EXPECT_EQ(fresh.GetMasterVolume(), 0.0f);
    GSoundListener* listener = nullptr;
    ASSERT_TRUE(fresh.CreateListener());
    listener = fresh.GetListener();
    listener->SetPosition(1, 2, 3);  // no 3D interface yet: ignored
    float x, y, z;
    listener->GetPosition(x, y, z);
    EXPECT_EQ(x, 0.0f);
    ASSERT_TRUE(fresh.Init(kWindow));
    EXPECT_NE(fresh.CreateSound(path.c_str(), 6, false, data), nullptr);
    const auto bad = dir.Write("b.wav", testkit::WaveBuilder().Pcm(1, 44100, 24).Data({1, 2, 3}).Bytes());
    EXPECT_EQ(fresh.CreateSound(bad.c_str(), 6, false, data), nullptr);
    fresh.Shutdown();
    EXPECT_EQ(fresh.CreateSound(path.c_str(), 6, false, data), nullptr);
}

}  // namespace
