#pragma once
// Sound output standing in for DirectSound 8: a device with one primary
// buffer (master volume, 3D listener) and secondary buffers (static or
// streamed rings) that our own mixer plays in float at 44.1 kHz, 16-bit
// stereo. Volumes are hundredths of a decibel (gain 10^(v/2000), -10000 is
// silence); pan attenuates only the far side; frequency changes resample
// linearly; 3D sources get an inverse-distance gain. Position notifications
// and the stop notification signal AudioEvents from the mixing thread.
//
// The mixed sound goes to the SDL audio device, or (when no device opens)
// to a silent sink that consumes it in real time, or, when the null output
// is selected (tests), to the null sink that PullNullAudio mixes on demand.
// Every object may be used from any thread; Lock and Unlock of one buffer
// come from one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/audio_event.h"

namespace plat {

// Results, with the values of the interface they stand in for.
enum class AudioResult : std::uint32_t {
    Ok = 0,
    NoInterface = 0x80004002,         // E_NOINTERFACE
    OutOfMemory = 0x8007000E,         // E_OUTOFMEMORY
    InvalidArg = 0x80070057,          // E_INVALIDARG
    ControlUnavailable = 0x8878001E,  // DSERR_CONTROLUNAVAIL
    InvalidCall = 0x88780032,         // DSERR_INVALIDCALL
};
inline bool Succeeded(AudioResult r) { return r == AudioResult::Ok; }

// Buffer capability flags.
inline constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr std::uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr std::uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr std::uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr std::uint32_t DSBCAPS_CTRL3D = 0x00000010;
inline constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr std::uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr std::uint32_t DSBCAPS_LOCDEFER = 0x00040000;

inline constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
inline constexpr std::uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFF;

inline constexpr std::int32_t DSBVOLUME_MIN = -10000;
inline constexpr std::int32_t DSBVOLUME_MAX = 0;
inline constexpr std::int32_t DSBPAN_LEFT = -10000;
inline constexpr std::int32_t DSBPAN_RIGHT = 10000;
inline constexpr std::uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr std::uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr std::uint32_t DSBFREQUENCY_MAX = 200000;
inline constexpr std::uint32_t DSBSIZE_MIN = 4;
inline constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr std::uint32_t DS3DMODE_NORMAL = 0;
inline constexpr std::uint32_t DS3DMODE_HEADRELATIVE = 1;
inline constexpr std::uint32_t DS3DMODE_DISABLE = 2;

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The output format of the mixer.
inline constexpr std::uint32_t kMixRate = 44100;
inline constexpr std::uint32_t kMixChannels = 2;

// The fixed part of a wave format (WAVEFORMATEX without cbSize).
struct WaveFormat {
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

struct AudioBufferDesc {
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
    WaveFormat format;
};

// What the device offers in hardware; the mixer is all software, so the
// hardware counts are 0.
struct AudioCaps {
    std::uint32_t maxHwMixingStaticBuffers = 0;
    std::uint32_t maxHwMixingStreamingBuffers = 0;
    std::uint32_t freeHwMixingStaticBuffers = 0;
    std::uint32_t freeHwMixingStreamingBuffers = 0;
};

struct AudioNotify {
    std::uint32_t offset = 0;  // a byte offset in the buffer, or DSBPN_OFFSETSTOP
    AudioEvent* event = nullptr;
};

struct AudioVector {
    float x = 0, y = 0, z = 0;
};

namespace audio_detail {
class Core;
struct Voice;
}  // namespace audio_detail

// The 3D listener of the primary buffer.
class AudioListener {
public:
    explicit AudioListener(std::shared_ptr<audio_detail::Core> core) : core_(std::move(core)) {}
    AudioResult SetPosition(AudioVector position);
    AudioResult SetVelocity(AudioVector velocity);
    AudioResult SetOrientation(AudioVector front, AudioVector top);
    AudioResult SetDistanceFactor(float factor);
    AudioResult SetRolloffFactor(float factor);  // 0 to 10
    AudioResult SetDopplerFactor(float factor);  // 0 to 10
    AudioResult GetPosition(AudioVector& position) const;
    AudioResult GetRolloffFactor(float& factor) const;

private:
    std::shared_ptr<audio_detail::Core> core_;
};

// The primary buffer: the device's output, its master volume and listener.
class AudioPrimaryBuffer {
public:
    AudioPrimaryBuffer(std::shared_ptr<audio_detail::Core> core, std::uint32_t flags)
        : core_(std::move(core)), flags_(flags)
    {
    }
    // The output format is fixed; a valid PCM format is accepted.
    AudioResult SetFormat(const WaveFormat& format);
    AudioResult SetVolume(std::int32_t volume);
    AudioResult GetVolume(std::int32_t& volume) const;
    AudioResult Stop() { return AudioResult::Ok; }
    // Needs DSBCAPS_CTRL3D.
    AudioResult GetListener(std::unique_ptr<AudioListener>& out);

private:
    std::shared_ptr<audio_detail::Core> core_;
    std::uint32_t flags_;
};

// The 3D side of a buffer made with DSBCAPS_CTRL3D.
class Audio3DBuffer {
public:
    explicit Audio3DBuffer(std::shared_ptr<audio_detail::Core> core,
                           std::shared_ptr<audio_detail::Voice> voice)
        : core_(std::move(core)), voice_(std::move(voice))
    {
    }
    AudioResult SetMode(std::uint32_t mode);
    AudioResult SetPosition(AudioVector position);
    AudioResult SetVelocity(AudioVector velocity);
    AudioResult SetMinDistance(float distance);
    AudioResult SetMaxDistance(float distance);
    AudioResult GetPosition(AudioVector& position) const;
    AudioResult GetVelocity(AudioVector& velocity) const;

private:
    std::shared_ptr<audio_detail::Core> core_;
    std::shared_ptr<audio_detail::Voice> voice_;
};

// A secondary buffer: the sound's bytes in its own format, played once or
// looping from its play cursor.
class AudioBuffer {
public:
    AudioBuffer(std::shared_ptr<audio_detail::Core> core, std::shared_ptr<audio_detail::Voice> voice);
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Gives up to two regions (the second when the range wraps round the
    // end) to write into; Unlock hands them back. One lock at a time.
    AudioResult Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                     void** region2, std::uint32_t* bytes2, std::uint32_t flags);
    AudioResult Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2);

    AudioResult Play(std::uint32_t flags);
    // Stops and signals the stop notification (also when already stopped).
    AudioResult Stop();
    AudioResult GetStatus(std::uint32_t& status) const;
    AudioResult SetCurrentPosition(std::uint32_t offset);
    // The play cursor; the write cursor is the same (the mixer reads the
    // bytes as it plays them).
    AudioResult GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;

    AudioResult SetVolume(std::int32_t volume);
    AudioResult GetVolume(std::int32_t& volume) const;
    AudioResult SetPan(std::int32_t pan);
    AudioResult GetPan(std::int32_t& pan) const;
    AudioResult SetFrequency(std::uint32_t frequency);
    AudioResult GetFrequency(std::uint32_t& frequency) const;

    // Needs DSBCAPS_CTRLPOSITIONNOTIFY and a stopped buffer. The events must
    // outlive the buffer or the next call.
    AudioResult SetNotificationPositions(std::span<const AudioNotify> positions);
    // Needs DSBCAPS_CTRL3D.
    AudioResult Get3DBuffer(std::unique_ptr<Audio3DBuffer>& out);

    // On the null sink: `serve` runs on the pulling thread after each
    // PullNullAudio has mixed, outside the mixer's lock, until it answers
    // false or is replaced. So a streamed sound refills its ring in step
    // with the pulls and ends on the same pull in every run. An empty
    // function withdraws it, waiting for a serve that is running. False, and
    // nothing kept, when the buffer plays in real time (the stream then
    // refills from a thread of its own).
    bool ServeOnPull(std::function<bool()> serve);

    std::uint32_t Size() const;

private:
    std::shared_ptr<audio_detail::Core> core_;
    std::shared_ptr<audio_detail::Voice> voice_;
    std::unique_ptr<std::uint8_t[]> staging_;  // the locked bytes until Unlock
    std::uint32_t lockOffset_ = 0;
    std::uint32_t lockBytes_ = 0;
    bool locked_ = false;
};

class AudioDevice {
public:
    // A device on the selected output. Fails only when memory runs out:
    // without a sound card the device plays into a silent sink.
    static AudioResult Create(std::unique_ptr<AudioDevice>& out);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioResult GetCaps(AudioCaps& caps) const;
    AudioResult CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<AudioPrimaryBuffer>& out);
    // A secondary buffer of a PCM format (8 or 16 bits, 1 or 2 channels,
    // DSBFREQUENCY_MIN to DSBFREQUENCY_MAX samples per second) holding
    // DSBSIZE_MIN to DSBSIZE_MAX bytes of silence.
    AudioResult CreateBuffer(const AudioBufferDesc& desc, std::unique_ptr<AudioBuffer>& out);
    // True when the sound reaches a real audio device.
    bool HasOutputDevice() const;

private:
    explicit AudioDevice(std::shared_ptr<audio_detail::Core> core) : core_(std::move(core)) {}
    std::shared_ptr<audio_detail::Core> core_;
};

// Where devices created from now on send their sound.
enum class AudioOutput {
    Device,  // the SDL audio device; a silent real-time sink when none opens
    Null,    // the null sink: nothing plays until PullNullAudio mixes
};
void SelectAudioOutput(AudioOutput output);
AudioOutput SelectedAudioOutput();

// Mixes the next out.size() / 2 stereo frames of every device on the null
// sink into `out` (silence when there is none) on the calling thread.
void PullNullAudio(std::span<std::int16_t> out);

}  // namespace plat
