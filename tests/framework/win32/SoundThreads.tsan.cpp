// Sound loading threads, streaming threads and the mixing thread together:
// run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/GSoundManager.h"
#include "framework/win32/GW32DX8SoundBuffer.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "framework/GSoundData.h"
#include "testkit/DebugCapture.h"
#include "testkit/NullAudio.h"
#include "testkit/TempDir.h"
#include "testkit/WaveBuilder.h"

namespace {

constexpr plat::WindowId kWindow{9};

// Mixes continuously, as the sound card's callback would.
class AudioPump {
public:
    AudioPump()
        : thread_([this] {
              while (!stop_.load()) {
                  testkit::NullAudio::Pull(512);
              }
          })
    {
    }
    ~AudioPump()
    {
        // The flag must be set before joining, or the loop would never end; destroying a thread
        // that is still joinable would terminate the program.
        stop_.store(true);
        thread_.join();
    }

private:
    // Declared before thread_, so it is initialised before the new thread first reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(SoundThreads, BackgroundLoadsWhileTheMainThreadPlaysAndPolls)
{
    testkit::NullAudio null;
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    std::vector<std::string> files;
    // Varies channels, sample size and length: file 0 is mono 8-bit, file 1 stereo 16-bit, file 2
    // mono 16-bit, file 3 stereo 8-bit.
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir.Write("s" + std::to_string(i) + ".wav",
                                  testkit::WaveBuilder()
                                      .Pcm(1 + i % 2, 22050, i % 3 ? 16 : 8)
                                      .Data(testkit::Samples16(testkit::Ramp16(300 + 100 * i, 1)))
                                      .Bytes()));
    }
    // Sixth in the list, so ids 5, 11, 17 and so on name a file that does not exist. LoadSound is
    // still expected to return true for them: its result does not tell whether the file was found.
    files.push_back(dir.File("missing.wav"));

    GW32DX8SoundRender render;
    // Destruction runs backwards: the manager goes while mixing continues, then the pump joins its
    // thread, and only then is the renderer destroyed.
    AudioPump pump;
    {
        GSoundManager manager;
        ASSERT_TRUE(manager.AttachRenderer(&render, kWindow));
        auto registerAll = [&] {
            for (int id = 0; id < 50; ++id) {
                ASSERT_TRUE(manager.AddSound(id, files[id % files.size()].c_str(), false));
            }
        };
        registerAll();
        for (int id = 0; id < 50; ++id) {
            EXPECT_TRUE(manager.LoadSound(id, false, true, 6));
            // Meanwhile the game plays and polls whatever is loaded so far.
            const int other = (id * 7) % 50;
            // 7 and 50 share no factor, so other visits each id once, in scattered order. At id 1
            // it is 7, not yet loaded; at id 8 it is 6, whose load was already requested.
            manager.PlaySound(other, id % 4, id % 3);
            manager.IsPlaying(other);
            if (id % 10 == 0) {
                manager.PlayOneShot(other, 1, 0);
            }
            // Unloads while earlier loads may still be running. Ids 0 to 25 get no further
            // LoadSound, so the last loop also plays sounds that were registered again but not
            // requested again.
            if (id == 25) {
                manager.UnloadAll();
                registerAll();
            }
        }
        for (int id = 0; id < 50; ++id) {
            manager.PlaySound(id, 1, 1);
            manager.IsPlaying(id);
        }
        manager.StopAll();
    }
}

TEST(SoundThreads, StartingAndStoppingAStreamInALoop)
{
    testkit::NullAudio null;
    testkit::DebugCapture quiet;
    testkit::TempDir dir;
    const std::string path = dir.Write(
        "m.wav", testkit::WaveBuilder().Pcm(2, 44100, 16).Data(testkit::Samples16(testkit::Ramp16(9000, 2))).Bytes());
    GW32DX8SoundRender render;
    ASSERT_TRUE(render.CreateListener());
    ASSERT_TRUE(render.Init(kWindow));
    AudioPump pump;
    for (int round = 0; round < 40; ++round) {
        // Declared before the stream so that it outlives it.
        GSoundData data;
        std::unique_ptr<GSoundBuffer> stream = render.CreateSound(path.c_str(), 6, true, data);
        ASSERT_TRUE(stream);
        for (int i = 0; i < 5; ++i) {
            stream->Play(i % 4);
            stream->IsPlaying();
            // Stops after i = 1 and i = 3 only; the last Play, at i = 4, is left running for the
            // destructor to deal with.
            if (i % 2) {
                stream->Stop();
            }
        }
        // Deleted while it may be playing and refilling.
    }
}

}  // namespace
