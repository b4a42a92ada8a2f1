// A movie's sound on plat/audio: a looping buffer that is kept filled ahead
// of its play cursor and cleared behind it, so that it plays silence, not
// old sound, when the movie's sound runs out.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/audio.h"
#include "platform/debug.h"
#include "platform/media.h"

namespace plat {

namespace {

constexpr uint32_t kFrameBytes = kMediaAudioChannels * sizeof(int16_t);
// 44100 frames of 4 bytes make 176400 bytes. Offsets into the ring are taken modulo this size.
constexpr uint32_t kRingBytes = kMediaAudioRate * kFrameBytes;  // one second
// Never written into: keeps the writer clear of the bytes being mixed.
constexpr uint32_t kGuardBytes = 2048 * kFrameBytes;

// One mutex guards the queue, the counters and the buffer, because Write comes from the decoding
// thread and the other calls from the main thread. The public methods take the lock; Feed, Clear
// and WithRange expect it held and must not take it again, as std::mutex is not recursive.
class DeviceMediaAudio final : public MediaAudioOut {
public:
    DeviceMediaAudio(std::unique_ptr<AudioDevice> device, std::unique_ptr<AudioBuffer> buffer)
        : device_(std::move(device)), buffer_(std::move(buffer))
    {
    }
    ~DeviceMediaAudio() override
    {
        buffer_->Stop();
        buffer_.reset();
    }

    void Write(const int16_t* frames, size_t count) override
    {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), frames, frames + count * kMediaAudioChannels);
        Feed();
    }

    void Pause(bool paused) override
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
        if (paused) {
            buffer_->Stop();
        } else {
            // Filling before Play lets the cursor start on queued sound instead of silence.
            Feed();
            buffer_->Play(DSBPLAY_LOOPING);
        }
    }

    void Flush() override
    {
        std::lock_guard lock(mutex_);
        buffer_->Stop();
        Clear(0, kRingBytes);
        // The cursor and lastPlay_ must return to 0 together. With lastPlay_ left at 100000, the
        // next Feed would take the jump to 0 for 76400 bytes played.
        buffer_->SetCurrentPosition(0);
        pending_.clear();
        written_ = 0;
        played_ = 0;
        lastPlay_ = 0;
        if (!paused_) {
            buffer_->Play(DSBPLAY_LOOPING);
        }
    }

    void Service() override
    {
        std::lock_guard lock(mutex_);
        Feed();
    }

private:
    // Both regions of a locked range of the ring.
    template <class Fill>
    void WithRange(uint32_t offset, uint32_t bytes, Fill fill)
    {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0, secondBytes = 0;
        if (!Succeeded(buffer_->Lock(offset % kRingBytes, bytes, &first, &firstBytes, &second, &secondBytes, 0))) {
            return;
        }
        // A range that runs past the ring's end comes back in two pieces, so fill may run twice,
        // in playing order.
        fill(static_cast<uint8_t*>(first), firstBytes);
        if (second != nullptr) {
            fill(static_cast<uint8_t*>(second), secondBytes);
        }
        buffer_->Unlock(first, firstBytes, second, secondBytes);
    }

    void Clear(uint32_t offset, uint32_t bytes)
    {
        WithRange(offset, bytes, [](uint8_t* to, uint32_t n) { std::memset(to, 0, n); });
    }

    // Brings the counters up to the play cursor, silences what has been played, then moves as much
    // of the queue into the ring as fits. What does not fit stays in pending_ for a later call.
    void Feed()
    {
        uint32_t play = 0;
        if (!Succeeded(buffer_->GetCurrentPosition(&play, nullptr))) {
            return;
        }
        // Adding the ring size keeps the unsigned difference right across the wrap: from 176000 to
        // 400 gives 800 bytes. Whole laps cannot be seen, so while sound plays, calls must come
        // less than a second apart.
        const uint32_t advanced = (play + kRingBytes - lastPlay_) % kRingBytes;
        if (advanced != 0) {
            Clear(lastPlay_, advanced);  // played: silence if it comes round again
            played_ += advanced;
            lastPlay_ = play;
        }
        if (written_ < played_) {
            written_ = played_;  // the sound ran dry: go on right at the cursor
        }
        const uint64_t ahead = written_ - played_;
        // At most 168208 bytes, about 0.95 seconds, may lie ahead of the cursor.
        if (ahead >= kRingBytes - kGuardBytes || pending_.empty()) {
            return;
        }
        const uint64_t room = kRingBytes - kGuardBytes - ahead;
        // Rounded down to whole frames so that left and right never swap: room for 1002 bytes
        // takes 1000.
        const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(room, pending_.size() * sizeof(int16_t)) /
                                                 kFrameBytes * kFrameBytes);
        if (bytes == 0) {
            return;
        }
        // Each call erases what it copied, so a second piece goes on with the next samples.
        WithRange(static_cast<uint32_t>(written_ % kRingBytes), bytes, [this](uint8_t* to, uint32_t n) {
            const size_t samples = n / sizeof(int16_t);
            auto* out = reinterpret_cast<int16_t*>(to);
            std::copy_n(pending_.begin(), samples, out);
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(samples));
        });
        written_ += bytes;
    }

    std::unique_ptr<AudioDevice> device_;
    std::unique_ptr<AudioBuffer> buffer_;
    std::mutex mutex_;
    std::deque<int16_t> pending_;
    // Both totals grow past the ring size; modulo kRingBytes, written_ gives the next write offset
    // and played_ equals lastPlay_.
    uint64_t written_ = 0;  // bytes written since the last flush
    uint64_t played_ = 0;   // bytes the play cursor passed since then
    uint32_t lastPlay_ = 0;
    // Starts paused: sound written earlier is queued and fills the ring, but plays only after
    // Pause(false).
    bool paused_ = true;
};

}  // namespace

std::unique_ptr<MediaAudioOut> MakeDeviceMediaAudio()
{
    std::unique_ptr<AudioDevice> device;
    if (!Succeeded(AudioDevice::Create(device))) {
        DebugOutput("Movie sound: no sound device\n");
        return nullptr;
    }
    AudioBufferDesc desc;
    desc.flags = DSBCAPS_GETCURRENTPOSITION2;
    desc.bytes = kRingBytes;
    desc.format.channels = kMediaAudioChannels;
    desc.format.samplesPerSec = kMediaAudioRate;
    desc.format.bitsPerSample = 16;
    desc.format.blockAlign = kFrameBytes;
    desc.format.avgBytesPerSec = kMediaAudioRate * kFrameBytes;
    std::unique_ptr<AudioBuffer> buffer;
    if (!Succeeded(device->CreateBuffer(desc, buffer))) {
        DebugOutput("Movie sound: no sound buffer\n");
        return nullptr;
    }
    return std::make_unique<DeviceMediaAudio>(std::move(device), std::move(buffer));
}

}  // namespace plat
