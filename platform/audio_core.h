#pragma once
// Inside the mixer: the state that the buffer handles of platform/audio.h
// share with the mixing thread. Everything here is guarded by Core::mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace plat::audio_detail {

struct Voice {
    // Format, fixed at creation.
    std::uint32_t flags = 0;
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t blockAlign = 2;
    std::uint32_t baseRate = kMixRate;
    std::uint32_t frames = 0;
    std::vector<std::uint8_t> bytes;

    // Playing state.
    bool playing = false;
    bool looping = false;
    std::uint64_t position = 0;     // in frames, 32.32 fixed point
    std::uint32_t frequency = 0;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::vector<AudioNotify> notifications;  // offsets within the buffer
    std::vector<AudioEvent*> stopEvents;

    // 3D.
    std::uint32_t mode3D = DS3DMODE_NORMAL;
    AudioVector position3D;
    AudioVector velocity3D;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;

    std::uint32_t PlayCursor() const { return static_cast<std::uint32_t>(position >> 32) * blockAlign; }
};

struct ListenerState {
    AudioVector position;
    AudioVector velocity;
    AudioVector front{0, 0, 1};
    AudioVector top{0, 1, 0};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

class Output;

class Core {
public:
    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Starts sending the mix to the selected output.
    void StartOutput(AudioOutput output);
    bool HasOutputDevice() const;
    // True on the null sink, where nothing plays until a pull mixes.
    bool IsPulled() const;

    // What runs after each pull on the null sink, one per voice (an empty
    // function removes the voice's). Replacing waits for a running serve.
    void SetService(const Voice* voice, std::function<bool()> serve);
    // Runs every service once, in the order they were set; a service that
    // answers false is removed. Called by PullNullAudio after mixing.
    void RunServices();

    // Mixes `frames` stereo frames into `out` (interleaved S16). Called by
    // the output's thread, or by PullNullAudio.
    void Mix(std::int16_t* out, std::size_t frames);

    // Stops a voice and signals its stop events. Needs `mutex` held.
    static void StopLocked(Voice& voice);

    std::mutex mutex;
    std::vector<Voice*> voices;  // the attached buffers' voices
    std::int32_t masterVolume = 0;
    ListenerState listener;

private:
    void MixVoice(Voice& voice, float* accum, std::size_t frames);

    std::vector<float> accum_;
    std::unique_ptr<Output> output_;
    // Held while the services run, so that a voice's service is never
    // withdrawn halfway through; never taken inside `mutex`.
    std::mutex serviceMutex_;
    std::vector<std::pair<const Voice*, std::function<bool()>>> services_;
};

// Gain of a volume in hundredths of a decibel; DSBVOLUME_MIN and below are
// silence.
float VolumeGain(std::int32_t volume);

}  // namespace plat::audio_detail
