/*
 * Drives Core::Mix from one of three places: SDL's audio callback, a timed thread that discards
 * the result, or the caller of PullNullAudio. MakeOutput chooses among them, falling back from SDL
 * to the silent thread when opening fails. Null outputs register their cores in a shared list for
 * as long as they live, and PullNullAudio walks that list under its mutex. The destructors end
 * mixing before they return, so a core must outlive its output.
 */
#include "platform/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_core.h"
#include "platform/debug.h"

namespace plat {
namespace audio_detail {
namespace {

// Frames per mixing period: about 23 ms at 44.1 kHz.
constexpr std::uint32_t kPeriodFrames = 1024;

std::atomic<AudioOutput>& Selected()
{
    static std::atomic<AudioOutput> selected{AudioOutput::Device};
    return selected;
}

// The cores on the null sink.
struct NullSink {
    std::mutex mutex;
    std::vector<Core*> cores;
};

NullSink& TheNullSink()
{
    static NullSink sink;
    return sink;
}

class NullOutput final : public Output {
public:
    explicit NullOutput(Core& core) : core_(core)
    {
        std::lock_guard lock(TheNullSink().mutex);
        TheNullSink().cores.push_back(&core_);
    }
    // Taking the sink's mutex waits for a pull in progress, so the core is not removed while it is
    // being mixed or served.
    ~NullOutput() override
    {
        std::lock_guard lock(TheNullSink().mutex);
        auto& cores = TheNullSink().cores;
        cores.erase(std::find(cores.begin(), cores.end(), &core_));
    }
    bool IsDevice() const override { return false; }
    bool IsPulled() const override { return true; }

private:
    Core& core_;
};

// Consumes the mix in real time without playing it, so that sounds still
// end, streams still advance and their notifications still come.
class SilentOutput final : public Output {
public:
    explicit SilentOutput(Core& core) : core_(core), thread_([this] { Run(); }) {}
    ~SilentOutput() override
    {
        {
            // Set under the mutex so that the thread cannot miss the wake between testing stop_
            // and going to sleep.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    bool IsDevice() const override { return false; }

private:
    void Run()
    {
        std::vector<std::int16_t> scratch(kPeriodFrames * kMixChannels);
        // 1024 frames at 44100 Hz come to 23219 microseconds.
        const auto period = std::chrono::microseconds(std::uint64_t{kPeriodFrames} * 1'000'000 / kMixRate);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        while (!stop_) {
            // Mixing runs unlocked, so the destructor can set stop_ meanwhile; the thread then
            // leaves after the current period.
            lock.unlock();
            core_.Mix(scratch.data(), kPeriodFrames);
            lock.lock();
            // Deadlines follow from the previous deadline, not from the current time, so mixing
            // time adds no drift and late periods are caught up without sleeping.
            next += period;
            wake_.wait_until(lock, next, [this] { return stop_; });
        }
    }

    Core& core_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    // Declared last because the thread starts during construction and uses the members above at
    // once.
    std::thread thread_;
};

class SdlOutput final : public Output {
public:
    // Returns null on failure, with the audio subsystem released again if it had been started.
    static std::unique_ptr<Output> Open(Core& core)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            DebugPrintf("Audio: no audio driver (%s)\n", SDL_GetError());
            return nullptr;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kMixChannels);
        want.samples = kPeriodFrames;
        want.callback = &SdlOutput::Callback;
        want.userdata = &core;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device takes.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            DebugPrintf("Audio: no audio device (%s)\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        // SDL opens devices paused, so callbacks start here. One may run before the SdlOutput
        // exists, which is why userdata is the core.
        SDL_PauseAudioDevice(device, 0);
        return std::unique_ptr<Output>(new SdlOutput(device));
    }
    ~SdlOutput() override
    {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool IsDevice() const override { return true; }

private:
    explicit SdlOutput(SDL_AudioDeviceID device) : device_(device) {}
    // SDL gives the length in bytes, and a stereo 16-bit frame takes 4, so 4096 bytes are 1024
    // frames.
    static void Callback(void* userdata, Uint8* stream, int len)
    {
        static_cast<Core*>(userdata)->Mix(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(len) / (2 * kMixChannels));
    }

    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<Output> MakeOutput(AudioOutput output, Core& core)
{
    if (output == AudioOutput::Null) {
        return std::make_unique<NullOutput>(core);
    }
    if (auto sdl = SdlOutput::Open(core)) {
        return sdl;
    }
    DebugOutput("Audio: playing silently\n");
    return std::make_unique<SilentOutput>(core);
}

}  // namespace audio_detail

void SelectAudioOutput(AudioOutput output)
{
    audio_detail::Selected().store(output);
}

AudioOutput SelectedAudioOutput()
{
    return audio_detail::Selected().load();
}

void PullNullAudio(std::span<std::int16_t> out)
{
    const std::size_t frames = out.size() / kMixChannels;
    // Covers the case of no cores, and an odd last sample that belongs to no whole frame.
    std::fill(out.begin(), out.end(), std::int16_t{0});
    auto& sink = audio_detail::TheNullSink();
    std::lock_guard lock(sink.mutex);
    std::vector<std::int16_t> one;
    bool first = true;
    // The first core mixes straight into `out`; later ones go through `one` and are added with
    // saturation, so 30000 + 10000 gives 32767.
    for (audio_detail::Core* core : sink.cores) {
        if (first) {
            core->Mix(out.data(), frames);
            first = false;
            continue;
        }
        one.resize(frames * kMixChannels);
        core->Mix(one.data(), frames);
        for (std::size_t i = 0; i < one.size(); ++i) {
            out[i] = static_cast<std::int16_t>(std::clamp(int{out[i]} + int{one[i]}, -32768, 32767));
        }
    }
    // What the mix signalled is dealt with before the pull returns: a
    // stream's refill and its end fall on the same pull in every run.
    for (audio_detail::Core* core : sink.cores) {
        core->RunServices();
    }
}

}  // namespace plat
