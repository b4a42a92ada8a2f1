/*
 * Plays one sound through a device buffer, either copied in whole by Create or streamed through a
 * ring. For a stream, Play fills all segments, then refills them one by one as the play cursor
 * leaves them, on a thread of its own or inside the sink's pull. Both routes go through
 * RefillSegment, which also counts the bytes heard and stops the buffer at the end. The ring
 * offsets, the byte count and the end mark are plain fields without a lock, so the refilling side
 * must be shut down by EndStreamThread before Play resets them. Create must succeed before
 * playback does anything.
 */
#include "framework/win32/GW32DX8SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/GSoundData.h"
#include "framework/GWaveFile.h"
#include "framework/win32/GW32DX8Sound3D.h"
#include "framework/win32/GW32DX8SoundRender.h"
#include "platform/debug.h"

namespace {

// Float to a device value: truncated like the integer conversion, but held
// within the device's range so that an out-of-range level is not refused.
std::int32_t Truncate(double value, std::int32_t low, std::int32_t high)
{
    // Both bounds are tested before the cast, because converting a double outside the integer's
    // range is undefined in C++. Written as a negated comparison, the test also catches NaN, which
    // compares false with everything.
    if (!(value > low)) {  // also NaN
        return low;
    }
    return value >= high ? high : static_cast<std::int32_t>(value);
}

}  // namespace

GW32DX8SoundBuffer::GW32DX8SoundBuffer(std::uint32_t creationFlags, bool streamed, std::unique_ptr<GWaveFile> wave)
    : streamed_(streamed), creationFlags_(creationFlags), wave_(std::move(wave))
{
}

// The thread uses the buffer, the file and both events, so it is joined before any of them goes.
// The explicit reset matters too: the events are declared after buffer_ and would be destroyed
// first, while the buffer was given their addresses as notification targets.
GW32DX8SoundBuffer::~GW32DX8SoundBuffer()
{
    if (buffer_) {
        buffer_->Stop();
    }
    EndStreamThread();
    buffer_.reset();
}

// Works once per object: a second call is refused while buffer_ is set, but each failure after the
// device buffer exists resets it, so a failed call can be repeated. A stream takes only the format
// from data and needs its file; a whole sound needs the samples in memory.
bool GW32DX8SoundBuffer::Create(GSoundRender* render, GSoundData* data)
{
    if (!render || !data || buffer_ || (streamed_ && !wave_)) {
        return false;
    }
    auto* dx8 = dynamic_cast<GW32DX8SoundRender*>(render);
    plat::AudioDevice* device = dx8 ? dx8->Device() : nullptr;
    if (!device) {
        return false;
    }
    baseFrequency_ = static_cast<float>(data->SamplesPerSec());
    frequencyScale_ = 1.0f;

    std::uint32_t flags = creationFlags_;
    plat::AudioCaps caps;
    if (plat::Succeeded(device->GetCaps(caps))) {
        // These are wishes drawn from the device's reported capabilities. Both location flags can
        // end up set together; if the device refuses the buffer, the retry below drops them both.
        if (caps.freeHwMixingStaticBuffers > 0) {
            flags |= plat::DSBCAPS_LOCHARDWARE;
        }
        if (caps.maxHwMixingStaticBuffers > 0) {
            flags |= caps.maxHwMixingStreamingBuffers == 0 ? plat::DSBCAPS_STATIC : plat::DSBCAPS_LOCDEFER;
        } else if (caps.maxHwMixingStreamingBuffers > 0) {
            flags |= plat::DSBCAPS_LOCDEFER;
        }
    }
    // RefillSegment measures progress by the play cursor, and the refills are driven by position
    // notifications, so a stream asks for both abilities.
    if (streamed_) {
        flags |= plat::DSBCAPS_GETCURRENTPOSITION2 | plat::DSBCAPS_CTRLPOSITIONNOTIFY;
    }

    plat::AudioBufferDesc desc;
    plat::WaveFormat& f = desc.format;
    f.formatTag = plat::WAVE_FORMAT_PCM;
    f.channels = data->IsStereo() ? 2 : 1;
    f.samplesPerSec = data->SamplesPerSec();
    f.bitsPerSample = data->Is16Bit() ? 16 : 8;
    f.blockAlign = static_cast<std::uint16_t>(f.bitsPerSample * f.channels / 8);
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    // Silence is the midpoint of the sample format: 16-bit PCM is signed, so zero; 8-bit PCM is
    // unsigned, so 0x80. Zero bytes in an 8-bit stream would be full negative deflection, heard as
    // a click.
    silence_ = data->Is16Bit() ? 0x00 : 0x80;
    if (streamed_) {
        // 3/16 of a second per segment, whole frames: 16 segments hold three seconds.
        segmentSize_ = static_cast<std::uint32_t>(std::uint64_t{f.blockAlign} * 3 * f.samplesPerSec / kSegments);
        // Cutting to whole frames keeps channels and sample bytes aligned at each segment start.
        // For 16-bit stereo at 22050 Hz, 4 * 3 * 22050 / 16 gives 16537, cut to 16536, and the
        // ring becomes 264576 bytes.
        segmentSize_ -= segmentSize_ % f.blockAlign;
        ringSize_ = kSegments * segmentSize_;
        desc.bytes = ringSize_;
    } else {
        if (!data->Samples()) {
            return false;
        }
        desc.bytes = data->Length();
    }

    desc.flags = flags;
    plat::AudioResult r = device->CreateBuffer(desc, buffer_);
    if (r == plat::AudioResult::ControlUnavailable || r == plat::AudioResult::InvalidCall ||
        r == plat::AudioResult::InvalidArg) {
        // Second attempt without a say in where the buffer lives; the control flags stay, since
        // the setters depend on them.
        desc.flags &= ~(plat::DSBCAPS_LOCHARDWARE | plat::DSBCAPS_LOCDEFER);
        r = device->CreateBuffer(desc, buffer_);
    }
    if (!plat::Succeeded(r)) {
        buffer_.reset();
        return false;
    }
    // Keeps the flags the device accepted, so CreationFlags() may differ from what the constructor
    // was given.
    creationFlags_ = desc.flags;

    if (streamed_) {
        if (!SetUpNotifications()) {
            buffer_.reset();
            return false;
        }
        return true;
    }
    void* region = nullptr;
    std::uint32_t bytes = 0;
    if (!plat::Succeeded(buffer_->Lock(0, 0, &region, &bytes, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER))) {
        buffer_.reset();
        return false;
    }
    // The smaller of the two sizes bounds the copy, so neither the locked region nor the sample
    // data is overrun.
    std::memcpy(region, data->Samples(), std::min(bytes, data->Length()));
    if (!plat::Succeeded(buffer_->Unlock(region, bytes, nullptr, 0))) {
        buffer_.reset();
        return false;
    }
    return true;
}

bool GW32DX8SoundBuffer::SetUpNotifications()
{
    plat::AudioNotify positions[kSegments + 1];
    for (std::uint32_t i = 0; i < kSegments; ++i) {
        // With 16536-byte segments the first signal comes at byte 16535 and the second at 33071.
        // All segments share one event; the refiller knows which one to write from writeOffset_,
        // not from the signal.
        positions[i] = {segmentSize_ * (i + 1) - 1, &notifyEvent_};  // the last byte of each segment
    }
    positions[kSegments] = {plat::DSBPN_OFFSETSTOP, &stopEvent_};
    return plat::Succeeded(buffer_->SetNotificationPositions(positions));
}

// A whole sound continues from its current position unless a from-start mode is given, whereas a
// stream restarts in each mode. Failures are only logged for streams, so callers learn of them
// through IsPlaying.
void GW32DX8SoundBuffer::Play(int mode)
{
    if (!buffer_) {
        return;
    }
    if (streamed_) {
        // Every mode restarts the stream from its beginning; a running
        // stream is ended first so that only one thread refills the ring.
        buffer_->Stop();
        EndStreamThread();
        // These fields belong to the refilling side while it runs, which is why they are reset
        // only after EndStreamThread has returned. Filling 16 segments brings writeOffset_ back to
        // 0, the segment that is played out first.
        lastPlayCursor_ = 0;
        bytesPlayed_ = 0;
        writeOffset_ = 0;
        ended_ = false;
        refills_.store(0, std::memory_order_release);
        const bool loop = mode == kPlayLoop || mode == kPlayLoopFromStart;
        if (!wave_->Rewind() || !plat::Succeeded(buffer_->SetCurrentPosition(0))) {
            plat::DebugOutput("Sound stream: cannot rewind\n");
            return;
        }
        // The whole ring through the segment routine: a sound shorter than
        // the ring gets its silence and its end mark the same way.
        for (std::uint32_t i = 0; i < kSegments; ++i) {
            if (!WriteSegment(loop)) {
                plat::DebugOutput("Sound stream: cannot fill the ring\n");
                return;
            }
        }
        // On the null sink the pulls refill the ring as they play it; a real
        // device plays on its own time, and a thread of the stream's own
        // keeps up with it.
        if (buffer_->ServeOnPull([this, loop] { return ServeStream(loop); })) {
            buffer_->Play(plat::DSBPLAY_LOOPING);
            return;
        }
        // The thread is started before the buffer plays, so the first notification already finds
        // someone waiting. If it cannot start, the ring is left stopped rather than repeating its
        // first three seconds.
        try {
            streamThread_ = RunOnThread(this, &GW32DX8SoundBuffer::StreamThreadProc, loop);
        } catch (const GThreadStartError& e) {
            plat::DebugPrintf("Sound stream: %s\n", e.what());
            return;
        }
        buffer_->Play(plat::DSBPLAY_LOOPING);  // the ring always loops
        return;
    }
    if (mode < kPlayOnce || mode > kPlayLoopFromStart) {
        return;
    }
    buffer_->Stop();
    if (mode == kPlayOnceFromStart || mode == kPlayLoopFromStart) {
        buffer_->SetCurrentPosition(0);
    }
    // The comparison relies on both looping modes being numbered above both one-time modes.
    buffer_->Play(mode >= kPlayLoop ? plat::DSBPLAY_LOOPING : 0);
}

bool GW32DX8SoundBuffer::StreamThreadProc(bool loop)
{
    plat::AudioEvent* events[] = {&notifyEvent_, &stopEvent_};
    for (;;) {
        const std::size_t which = plat::WaitForAudioEvents(events);
        // The flag is tested before the event index: EndStreamThread sets it and then signals
        // stopEvent_, and whichever event woke the thread, it must not touch the ring again.
        if (stopRequested_.load(std::memory_order_acquire)) {
            return true;
        }
        if (which == 1) {
            plat::DebugTrace("Done\n");
            return true;
        }
        if (!RefillSegment(loop)) {
            return false;  // the ring plays on until the buffer is stopped
        }
        refills_.fetch_add(1, std::memory_order_acq_rel);
    }
}

// When RefillSegment stops the buffer, the resulting stop signal is picked up by a later round of
// this same loop, which then reports the end of the stream.
bool GW32DX8SoundBuffer::ServeStream(bool loop)
{
    // What the thread would do with the signals this pull left, in the
    // order it would take them.
    for (;;) {
        if (notifyEvent_.TryTake()) {
            if (!RefillSegment(loop)) {
                return false;
            }
            refills_.fetch_add(1, std::memory_order_acq_rel);
        } else if (stopEvent_.TryTake()) {
            plat::DebugTrace("Done\n");
            return false;
        } else {
            return true;
        }
    }
}

bool GW32DX8SoundBuffer::WriteSegment(bool loop)
{
    void* region1 = nullptr;
    void* region2 = nullptr;
    std::uint32_t bytes1 = 0, bytes2 = 0;
    if (plat::Succeeded(buffer_->Lock(writeOffset_, segmentSize_, &region1, &bytes1, &region2, &bytes2, 0))) {
        // Offsets are multiples of the segment size and the ring holds a whole number of segments,
        // so a segment cannot straddle the ring's end. A second region means that rule was broken,
        // and nothing is written.
        if (bytes2 != 0) {
            buffer_->Unlock(region1, 0, region2, 0);
            return false;
        }
        auto* out = static_cast<std::uint8_t*>(region1);
        bool ok = true;
        if (ended_) {
            std::memset(out, silence_, bytes1);
        } else {
            std::uint32_t got = wave_->Read(out, bytes1);
            if (got < bytes1) {
                if (loop) {
                    // Wrap to the first sample within this segment.
                    while (ok && got < bytes1) {
                        std::uint32_t more = 0;
                        ok = wave_->Rewind() && (more = wave_->Read(out + got, bytes1 - got)) > 0;
                        got += more;
                    }
                } else {
                    // Also when the data ended exactly at the last segment
                    // boundary: silence, and the end is marked.
                    std::memset(out + got, silence_, bytes1 - got);
                    ended_ = true;
                }
            }
        }
        buffer_->Unlock(region1, bytes1, nullptr, 0);
        if (!ok) {
            return false;
        }
    }
    // Moves on even if the lock failed, so the offset stays in step with the notifications; that
    // segment keeps its old contents.
    writeOffset_ = (writeOffset_ + segmentSize_) % ringSize_;
    return true;
}

bool GW32DX8SoundBuffer::RefillSegment(bool loop)
{
    if (!WriteSegment(loop)) {
        return false;
    }
    std::uint32_t play = 0;
    if (!plat::Succeeded(buffer_->GetCurrentPosition(&play, nullptr))) {
        return false;
    }
    // Adding the ring size before the modulo handles a cursor that has wrapped: in a ring of
    // 264576, going from 250000 to 10000 counts 24576 bytes. The result holds only while less than
    // one full turn passes between two refills.
    bytesPlayed_ += (play + ringSize_ - lastPlayCursor_) % ringSize_;
    lastPlayCursor_ = play;
    // Both conditions are needed. The data runs out in the file up to a ring's length before it is
    // heard, so stopping on ended_ alone would cut off the tail.
    if (ended_ && bytesPlayed_ >= wave_->DataSize()) {
        buffer_->Stop();  // signals the stop notification: the thread ends
    }
    return true;
}

// Ends whichever refiller is active and leaves both events unsignalled. Callers stop the buffer
// first, so no new position signals arrive meanwhile.
void GW32DX8SoundBuffer::EndStreamThread()
{
    if (buffer_) {
        buffer_->ServeOnPull({});
    }
    if (streamThread_.Joinable()) {
        // Flag first, then event: a thread woken by the event must already see the request. It is
        // cleared only after the join, ready for the next thread.
        stopRequested_.store(true, std::memory_order_release);
        stopEvent_.Set();
        streamThread_.Join();
        stopRequested_.store(false, std::memory_order_release);
    }
    // A leftover signal would make the next stream refill too early or end at once.
    notifyEvent_.TryTake();
    stopEvent_.TryTake();
}

// Does not join the streaming thread; the stop notification lets it finish, and the next Play or
// the destructor collects it.
void GW32DX8SoundBuffer::Stop()
{
    if (buffer_) {
        buffer_->Stop();
    }
}

bool GW32DX8SoundBuffer::IsPlaying()
{
    std::uint32_t status = 0;
    return buffer_ && plat::Succeeded(buffer_->GetStatus(status)) && (status & plat::DSBSTATUS_PLAYING);
}

void GW32DX8SoundBuffer::SetVolume(float level)
{
    volume_ = level;
    if (buffer_) {
        // Exponential curve in hundredths of a decibel: level 0 gives -10000, 0.5 gives -497 and 1
        // gives -24. Negative levels fall below the minimum and are held there.
        buffer_->SetVolume(Truncate(-10000.0 * std::exp(-6.0 * level), plat::DSBVOLUME_MIN, plat::DSBVOLUME_MAX));
    }
}

float GW32DX8SoundBuffer::GetVolume()
{
    std::int32_t volume = 0;
    if (!buffer_ || !plat::Succeeded(buffer_->GetVolume(volume)) || volume >= 0) {
        return volume_;  // 0 dB has no level on this curve: the level last set
    }
    // Inverse of the curve in SetVolume, slightly off because of the truncation there: -497 comes
    // back as about 0.5003.
    return static_cast<float>(std::log(-10000.0 / volume) / 6.0);
}

void GW32DX8SoundBuffer::SetPan(float pan)
{
    pan_ = pan;
    if (buffer_) {
        // Linear from -1 (left) to 1 (right), so 0.5 becomes 5000; values beyond are held at the
        // ends.
        buffer_->SetPan(Truncate(pan * 10000.0, plat::DSBPAN_LEFT, plat::DSBPAN_RIGHT));
    }
}

float GW32DX8SoundBuffer::GetPan()
{
    std::int32_t pan = 0;
    if (!buffer_ || !plat::Succeeded(buffer_->GetPan(pan))) {
        return pan_;
    }
    return static_cast<float>(pan) / 10000.0f;
}

void GW32DX8SoundBuffer::SetFrequencyScale(float scale)
{
    frequencyScale_ = scale;
    if (buffer_) {
        const double hz = static_cast<double>(scale) * baseFrequency_;
        // 0 (and below) asks the device for the sound's own rate.
        buffer_->SetFrequency(
            static_cast<std::uint32_t>(Truncate(hz, 0, static_cast<std::int32_t>(plat::DSBFREQUENCY_MAX))));
    }
}

float GW32DX8SoundBuffer::GetFrequencyScale()
{
    std::uint32_t hz = 0;
    // The rate is also checked because it is the divisor below.
    if (!buffer_ || baseFrequency_ <= 0 || !plat::Succeeded(buffer_->GetFrequency(hz))) {
        return frequencyScale_;
    }
    return static_cast<float>(hz) / baseFrequency_;
}

std::unique_ptr<GSoundSource> GW32DX8SoundBuffer::CreateSource()
{
    std::unique_ptr<plat::Audio3DBuffer> buffer3D;
    if (!buffer_ || !plat::Succeeded(buffer_->Get3DBuffer(buffer3D)) ||
        !plat::Succeeded(buffer3D->SetMode(plat::DS3DMODE_NORMAL))) {
        return nullptr;
    }
    // The source gets a plain pointer to this buffer and no ownership, so the buffer must outlive
    // it.
    return std::make_unique<GW32DX8SoundSource>(std::move(buffer3D), this, nullptr);
}
