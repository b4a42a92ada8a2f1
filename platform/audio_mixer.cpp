// The mixer: every playing voice is resampled, scaled by its gains and added
// into a float buffer, which is scaled by the master volume and written out
// as 16-bit stereo.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio_core.h"
#include "platform/audio_output.h"

namespace plat::audio_detail {
namespace {

// One whole frame in 32.32 fixed point: the high half of a position is the frame index, the low
// half the fraction.
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr float kFracScale = 1.0f / 4294967296.0f;

// Reads one frame as floats from -1 up to just below 1; mono feeds both sides. 8-bit samples are
// unsigned around 128, so 0 gives -1.0 and 128 gives silence.
template <int Bits, int Channels>
inline void Fetch(const std::uint8_t* data, std::uint32_t frame, float& left, float& right)
{
    if constexpr (Bits == 16) {
        std::int16_t s[Channels];
        std::memcpy(s, data + std::size_t{frame} * Channels * 2, sizeof s);
        left = static_cast<float>(s[0]) * (1.0f / 32768.0f);
        right = Channels == 2 ? static_cast<float>(s[Channels - 1]) * (1.0f / 32768.0f) : left;
    } else {
        const std::uint8_t* p = data + std::size_t{frame} * Channels;
        left = static_cast<float>(int{p[0]} - 128) * (1.0f / 128.0f);
        right = Channels == 2 ? static_cast<float>(int{p[Channels - 1]} - 128) * (1.0f / 128.0f) : left;
    }
}

// Mixes n output frames of a voice starting at `position`, which the caller
// has checked stays within the voice for all n frames.
template <int Bits, int Channels>
void MixRun(const Voice& v, float* accum, std::uint64_t& position, std::uint64_t step, std::size_t n,
            float gainLeft, float gainRight)
{
    const std::uint8_t* data = v.bytes.data();
    if (step == kOne && (position & (kOne - 1)) == 0) {
        // The common case: a sound at the output rate, sample for sample.
        const auto first = static_cast<std::uint32_t>(position >> 32);
        for (std::size_t j = 0; j < n; ++j) {
            float l, r;
            Fetch<Bits, Channels>(data, first + static_cast<std::uint32_t>(j), l, r);
            accum[2 * j] += l * gainLeft;
            accum[2 * j + 1] += r * gainRight;
        }
        position += std::uint64_t{n} << 32;
        return;
    }
    const std::uint32_t last = v.frames - 1;
    for (std::size_t j = 0; j < n; ++j) {
        const auto index = static_cast<std::uint32_t>(position >> 32);
        const float frac = static_cast<float>(position & (kOne - 1)) * kFracScale;
        // The last frame blends towards frame 0 when looping, which keeps the seam smooth; a
        // one-shot holds its last frame instead of reading past the end.
        const std::uint32_t next = index < last ? index + 1 : (v.looping ? 0 : index);
        float l0, r0, l1, r1;
        Fetch<Bits, Channels>(data, index, l0, r0);
        Fetch<Bits, Channels>(data, next, l1, r1);
        accum[2 * j] += (l0 + (l1 - l0) * frac) * gainLeft;
        accum[2 * j + 1] += (r0 + (r1 - r0) * frac) * gainRight;
        position += step;
    }
}

using RunFn = void (*)(const Voice&, float*, std::uint64_t&, std::uint64_t, std::size_t, float, float);

// Picks the sample format once per voice, which keeps that branch out of the per-sample loops.
RunFn RunFor(const Voice& v)
{
    if (v.bits == 16) {
        return v.channels == 2 ? &MixRun<16, 2> : &MixRun<16, 1>;
    }
    return v.channels == 2 ? &MixRun<8, 2> : &MixRun<8, 1>;
}

float Distance(AudioVector a, AudioVector b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Positive volumes are held at full gain. For example, -2000 gives 10^-1 = 0.1.
float VolumeGain(std::int32_t volume)
{
    if (volume <= DSBVOLUME_MIN) {
        return 0.0f;
    }
    if (volume >= 0) {
        return 1.0f;
    }
    return std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

Core::Core() = default;

Core::~Core()
{
    output_.reset();  // no more mixing from here on
}

void Core::StartOutput(AudioOutput output)
{
    output_ = MakeOutput(output, *this);
}

bool Core::HasOutputDevice() const
{
    return output_ && output_->IsDevice();
}

bool Core::IsPulled() const
{
    return output_ && output_->IsPulled();
}

// The mutex is not recursive and RunServices holds it throughout, so a serve must not call this on
// its own core.
void Core::SetService(const Voice* voice, std::function<bool()> serve)
{
    std::lock_guard lock(serviceMutex_);
    std::erase_if(services_, [voice](const auto& entry) { return entry.first == voice; });
    if (serve) {
        services_.emplace_back(voice, std::move(serve));
    }
}

void Core::RunServices()
{
    std::lock_guard lock(serviceMutex_);
    // The predicate is itself the run: it is applied exactly once to each entry, and a false
    // answer erases that entry.
    std::erase_if(services_, [](auto& entry) { return !entry.second(); });
}

// Leaves the position where it was; a sound that plays out is rewound by MixVoice.
void Core::StopLocked(Voice& voice)
{
    voice.playing = false;
    for (AudioEvent* e : voice.stopEvents) {
        e->Set();
    }
}

void Core::MixVoice(Voice& v, float* accum, std::size_t frames)
{
    float gain = VolumeGain(v.volume);
    if ((v.flags & DSBCAPS_CTRL3D) && v.mode3D != DS3DMODE_DISABLE) {
        // Inverse distance beyond the minimum distance, held at the maximum.
        const AudioVector origin = v.mode3D == DS3DMODE_HEADRELATIVE ? AudioVector{} : listener.position;
        // The inner max keeps the clamp bounds in order when the maximum lies below the minimum.
        // With minimum 1, distance 4 and rolloff 1 the gain is 0.25; with rolloff 2 it is 0.0625.
        const float d = std::clamp(Distance(v.position3D, origin), v.minDistance,
                                   std::max(v.minDistance, v.maxDistance));
        gain *= std::pow(v.minDistance / d, listener.rolloffFactor);
    }
    // Pan attenuates only the far side.
    const float gainLeft = gain * VolumeGain(std::min(0, -v.pan));
    const float gainRight = gain * VolumeGain(std::min(0, v.pan));

    // Source frames per output frame: 22050 Hz gives half of kOne. The frequency must be nonzero
    // here, because the loop below divides by the step.
    const std::uint64_t step = (std::uint64_t{v.frequency} << 32) / kMixRate;
    const std::uint64_t end = std::uint64_t{v.frames} << 32;
    const RunFn run = RunFor(v);
    const std::uint64_t startByte = v.PlayCursor();
    std::uint64_t wraps = 0;
    bool reachedEnd = false;
    std::size_t done = 0;
    while (done < frames) {
        // Rounded up to count the outputs that start before the end: with 3 frames left and a step
        // of 2, two are mixed, and the cursor lands one frame past the end. This is what keeps
        // MixRun within the voice.
        const std::uint64_t untilEnd = (end - v.position + step - 1) / step;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(untilEnd, frames - done));
        run(v, accum + 2 * done, v.position, step, n, gainLeft, gainRight);
        done += n;
        if (v.position >= end) {
            if (!v.looping) {
                reachedEnd = true;
                break;
            }
            // A large step can cross a tiny ring more than once: 2 frames with a step of 5 leave
            // the position at 5, so two wraps bring it back to 1.
            while (v.position >= end) {
                v.position -= end;
                ++wraps;
            }
        }
    }

    // Notifications whose offset the cursor reached, on the unwrapped line.
    const std::uint64_t ring = std::uint64_t{v.frames} * v.blockAlign;
    const std::uint64_t endByte = reachedEnd ? v.bytes.size() : v.PlayCursor() + wraps * ring;
    // An offset at or behind the starting cursor is moved to its next pass. In a 4000-byte ring
    // starting at 3000, offset 1000 becomes 5000; a cursor that ends at 1500 after one wrap counts
    // as 5500, so the event fires. An offset equal to the start waits a full turn, since the
    // previous mix already reported it when the cursor arrived there. However many wraps occur, an
    // entry fires at most once per mix.
    for (const AudioNotify& n : v.notifications) {
        std::uint64_t at = n.offset;
        if (at <= startByte) {
            at += ((startByte - at) / ring + 1) * ring;
        }
        if (at <= endByte) {
            n.event->Set();
        }
    }
    // The rewind comes after the notification pass, and the stop events follow the position
    // events.
    if (reachedEnd) {
        v.position = 0;
        StopLocked(v);
    }
}

void Core::Mix(std::int16_t* out, std::size_t frames)
{
    std::lock_guard lock(mutex);
    // Refills with silence, since voices only add to it; the storage is reused from mix to mix.
    accum_.assign(frames * 2, 0.0f);
    for (Voice* v : voices) {
        if (v->playing && v->frames > 0) {
            MixVoice(*v, accum_.data(), frames);
        }
    }
    const float master = VolumeGain(masterVolume) * 32768.0f;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        // Clamping waits until the whole sum is scaled, so loud voices may cancel each other
        // first. A sum of exactly 1.0 scales to 32768 and is held at 32767.
        const long s = std::lrint(accum_[i] * master);
        out[i] = static_cast<std::int16_t>(std::clamp(s, -32768L, 32767L));
    }
}

}  // namespace plat::audio_detail
