// Mixing 32 voices for one second of 44.1 kHz stereo, in the periods a
// sound card asks for, against OpenAL Soft rendering the same voices to its
// loopback device. The voices are what a corrida plays at once: crowd loops
// in 16-bit mono and stereo at 44.1 and 22.05 kHz, some 8-bit, panned and
// at different volumes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#ifndef RIREZI_NO_OPENAL
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#endif

#include "platform/audio.h"
#include "bench/Ratio.h"

namespace {

// Builds one fixed set of looping voices and times two mixers over it, both asked for the same
// number of stereo 16-bit periods. MakeVoices computes the sample bytes once and Voices hands the
// same vector to OurMixer and OpenALSoft, so both sides read identical data. Each benchmark
// function loads the voices into buffers and starts them looping before its timed loop, which then
// only pulls periods. main runs both and asks for their ratio.
constexpr int kVoices = 32;
constexpr std::size_t kPeriod = 1024;  // frames per sound-card request
constexpr std::size_t kSecond = 44100;

struct Voice {
    std::uint16_t channels, bits;
    std::uint32_t rate;
    float gain;  // 0..1
    float pan;   // -1..1
    std::vector<std::uint8_t> bytes;
};

// Two seconds of a noisy tone per voice.
std::vector<Voice> MakeVoices()
{
    std::vector<Voice> voices;
    // The seed is fixed and runs on from voice to voice, so the noise differs between voices but
    // is the same in every run.
    std::uint32_t seed = 12345;
    for (int v = 0; v < kVoices; ++v) {
        Voice voice;
        // The remainders spread the formats: voice 5 is mono, 8-bit at 44,100 Hz, voice 7 stereo,
        // 16-bit at 22,050 Hz. An index that is 5 modulo 8 is 1 modulo 4, so an 8-bit voice is
        // always mono.
        voice.channels = v % 4 == 3 ? 2 : 1;
        voice.bits = v % 8 == 5 ? 8 : 16;
        voice.rate = v % 3 == 1 ? 22050 : 44100;
        voice.gain = 0.3f + 0.02f * static_cast<float>(v);
        // Mono pans run from -0.8 to 0.8 in steps of 0.4. They must stay within -1..1, or the
        // square root in OpenALSoft has no real value.
        voice.pan = voice.channels == 1 ? static_cast<float>(v % 5 - 2) * 0.4f : 0.0f;
        const std::size_t frames = 2 * voice.rate;
        const std::size_t bytesPerSample = voice.bits / 8;
        voice.bytes.resize(frames * voice.channels * bytesPerSample);
        for (std::size_t i = 0; i < frames * voice.channels; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The tone reaches 0.5 and the noise 0.05, so s stays within 0.55 and neither
            // conversion below can overflow.
            const float s = 0.5f * std::sin(static_cast<float>(i) * 0.01f * static_cast<float>(v + 1)) +
                            0.1f * (static_cast<float>(seed >> 16) / 65536.0f - 0.5f);
            if (voice.bits == 16) {
                const auto q = static_cast<std::int16_t>(s * 32767.0f);
                std::memcpy(&voice.bytes[i * 2], &q, 2);
            } else {
                // 8-bit PCM is unsigned with silence at 128: s = 0.5 gives 128 + 63 = 191.
                voice.bytes[i] = static_cast<std::uint8_t>(128 + static_cast<int>(s * 127.0f));
            }
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}

const std::vector<Voice>& Voices()
{
    // Built on the first call, which both benchmarks make before their timed loops.
    static const std::vector<Voice> voices = MakeVoices();
    return voices;
}

void OurMixer(benchmark::State& state)
{
    plat::SelectAudioOutput(plat::AudioOutput::Null);
    std::unique_ptr<plat::AudioDevice> device;
    plat::AudioDevice::Create(device);
    std::vector<std::unique_ptr<plat::AudioBuffer>> buffers;
    for (const Voice& v : Voices()) {
        plat::AudioBufferDesc desc;
        desc.flags = plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRLPAN;
        desc.bytes = static_cast<std::uint32_t>(v.bytes.size());
        desc.format.channels = v.channels;
        desc.format.bitsPerSample = v.bits;
        desc.format.samplesPerSec = v.rate;
        desc.format.blockAlign = static_cast<std::uint16_t>(v.channels * v.bits / 8);
        desc.format.avgBytesPerSec = v.rate * desc.format.blockAlign;
        std::unique_ptr<plat::AudioBuffer> b;
        if (!plat::Succeeded(device->CreateBuffer(desc, b))) {
            state.SkipWithError("buffer");
            return;
        }
        void* p = nullptr;
        std::uint32_t n = 0;
        // With the entire-buffer flag the offset and size of 0 do not limit the lock, and the one
        // region has no wrapped second part, hence the null pointers.
        b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
        std::memcpy(p, v.bytes.data(), n);
        b->Unlock(p, n, nullptr, 0);
        // Volume is in hundredths of a decibel, so a linear gain of 0.5 becomes about -602. The
        // gain must be above 0 for the logarithm to be finite.
        b->SetVolume(static_cast<std::int32_t>(2000.0f * std::log10(v.gain)));
        b->SetPan(static_cast<std::int32_t>(v.pan * 3000.0f));
        b->Play(plat::DSBPLAY_LOOPING);
        buffers.push_back(std::move(b));
    }
    std::vector<std::int16_t> out(kPeriod * 2);
    for (auto _ : state) {
        // 44 periods of 1,024 frames are needed to cover 44,100, so a pass pulls 45,056 frames;
        // OpenALSoft uses the same loop.
        for (std::size_t done = 0; done < kSecond; done += kPeriod) {
            plat::PullNullAudio(out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSecond);
}
BENCHMARK(OurMixer)->Unit(benchmark::kMillisecond);

#ifndef RIREZI_NO_OPENAL
void OpenALSoft(benchmark::State& state)
{
    // The loopback calls are an extension and have to be looked up at run time; either may come
    // back null.
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device || !render) {
        state.SkipWithError("no OpenAL Soft loopback device");
        return;
    }
    // Asks for the layout that out holds, two 16-bit samples a frame at 44.1 kHz. HRTF is turned
    // off so that plain panning is timed, and the list must end with 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, static_cast<ALCint>(kSecond), ALC_MONO_SOURCES, kVoices,
                                 ALC_STEREO_SOURCES, kVoices, ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    std::vector<ALuint> buffers(kVoices), sources(kVoices);
    alGenBuffers(kVoices, buffers.data());
    alGenSources(kVoices, sources.data());
    for (int i = 0; i < kVoices; ++i) {
        const Voice& v = Voices()[static_cast<std::size_t>(i)];
        const ALenum format = v.channels == 2 ? (v.bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                              : (v.bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        alBufferData(buffers[i], format, v.bytes.data(), static_cast<ALsizei>(v.bytes.size()),
                     static_cast<ALsizei>(v.rate));
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i]));
        alSourcef(sources[i], AL_GAIN, v.gain);
        // Panned by position, as a game pans mono sources.
        alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
        // The point lies on the unit circle in front of the listener, so panning does not change
        // the distance: a pan of 0.8 gives (0.8, 0, -0.6), of length 1.
        alSource3f(sources[i], AL_POSITION, v.pan, 0.0f, -std::sqrt(1.0f - v.pan * v.pan));
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcePlay(sources[i]);
    }
    std::vector<std::int16_t> out(kPeriod * 2);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kSecond; done += kPeriod) {
            render(device, out.data(), static_cast<ALCsizei>(kPeriod));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSecond);
    // Sources go first, since a buffer still attached to a source cannot be deleted. The context
    // must likewise stop being current before it is destroyed, and be gone before the device
    // closes.
    alDeleteSources(kVoices, sources.data());
    alDeleteBuffers(kVoices, buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
BENCHMARK(OpenALSoft)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithRatios(argc, argv, {
        {"mix 32 voices for one second, our mixer / OpenAL Soft", "OurMixer", "OpenALSoft"}});
}
