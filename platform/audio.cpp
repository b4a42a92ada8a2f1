/*
 * Sound buffers mixed in software behind an interface that uses DirectSound's flags and limits.
 * The device, its buffers and the listener are thin handles: they check their arguments, then read
 * or change the shared Core or one Voice under the Core's mutex. An AudioBuffer enters its Voice
 * in the Core's list when built and takes it out when destroyed. Sample data reaches a Voice
 * through Lock, which hands out a copy, and Unlock, which writes it back. Volume, pan, frequency,
 * notifications and 3D must be asked for in the creation flags, or their calls are refused.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/audio_core.h"

namespace plat {

using audio_detail::Core;
using audio_detail::Voice;

// ---- Device

AudioResult AudioDevice::Create(std::unique_ptr<AudioDevice>& out)
{
    out.reset();
    try {
        // StartOutput's outcome is not checked here, so Ok does not mean that sound can be heard;
        // HasOutputDevice tells that.
        auto core = std::make_shared<Core>();
        core->StartOutput(SelectedAudioOutput());
        out.reset(new AudioDevice(std::move(core)));
    } catch (const std::bad_alloc&) {
        return AudioResult::OutOfMemory;
    }
    return AudioResult::Ok;
}

// Buffers are given their own shared_ptr to the Core, so they can outlive the device.
AudioDevice::~AudioDevice() = default;

AudioResult AudioDevice::GetCaps(AudioCaps& caps) const
{
    // The answer is AudioCaps' default values, whatever the output.
    caps = AudioCaps{};
    return AudioResult::Ok;
}

bool AudioDevice::HasOutputDevice() const
{
    return core_->HasOutputDevice();
}

AudioResult AudioDevice::CreatePrimaryBuffer(std::uint32_t flags, std::unique_ptr<AudioPrimaryBuffer>& out)
{
    // Cleared first, so that a failed call leaves out empty and not holding an earlier object; the
    // other creating calls do the same.
    out.reset();
    if (!(flags & DSBCAPS_PRIMARYBUFFER) || (flags & DSBCAPS_LOCHARDWARE)) {
        return AudioResult::InvalidArg;
    }
    out = std::make_unique<AudioPrimaryBuffer>(core_, flags);
    return AudioResult::Ok;
}

AudioResult AudioDevice::CreateBuffer(const AudioBufferDesc& desc, std::unique_ptr<AudioBuffer>& out)
{
    out.reset();
    // The limits on channels and bits also keep blockAlign at 1, 2 or 4, so the divisions by it
    // here and in SetCurrentPosition never meet a zero. Stereo at 16 bits, for example, must give
    // 2 * 16 / 8 = 4.
    const WaveFormat& f = desc.format;
    if ((desc.flags & DSBCAPS_PRIMARYBUFFER) || f.formatTag != WAVE_FORMAT_PCM ||
        (f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        f.samplesPerSec < DSBFREQUENCY_MIN || f.samplesPerSec > DSBFREQUENCY_MAX ||
        f.blockAlign != f.channels * f.bitsPerSample / 8 || desc.bytes < DSBSIZE_MIN ||
        desc.bytes > DSBSIZE_MAX) {
        return AudioResult::InvalidArg;
    }
    // Tested after the format, so a bad description is InvalidArg even when hardware was asked
    // for.
    if (desc.flags & DSBCAPS_LOCHARDWARE) {
        return AudioResult::ControlUnavailable;  // every buffer is mixed in software
    }
    try {
        // The voice is filled in completely before AudioBuffer's constructor puts it in the Core's
        // list, because from then on other threads can reach it there.
        auto voice = std::make_shared<Voice>();
        voice->flags = desc.flags;
        voice->channels = f.channels;
        voice->bits = f.bitsPerSample;
        voice->blockAlign = f.blockAlign;
        voice->baseRate = f.samplesPerSec;
        voice->frequency = f.samplesPerSec;
        voice->frames = desc.bytes / f.blockAlign;
        // A new buffer holds silence: 8-bit PCM is unsigned with its middle at 0x80, 16-bit PCM is
        // signed around 0.
        voice->bytes.assign(desc.bytes, f.bitsPerSample == 8 ? 0x80 : 0);
        out = std::make_unique<AudioBuffer>(core_, std::move(voice));
    } catch (const std::bad_alloc&) {
        return AudioResult::OutOfMemory;
    }
    return AudioResult::Ok;
}

// ---- Primary buffer and listener

AudioResult AudioPrimaryBuffer::SetFormat(const WaveFormat& format)
{
    // The format is only checked and not stored, so a valid one changes nothing in the mix.
    if (format.formatTag != WAVE_FORMAT_PCM || format.channels == 0 || format.samplesPerSec == 0 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8) {
        return AudioResult::InvalidArg;
    }
    return AudioResult::Ok;
}

AudioResult AudioPrimaryBuffer::SetVolume(std::int32_t volume)
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) {
        return AudioResult::ControlUnavailable;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    // The volume lives in the Core and not in this object, so primary buffers of the same device
    // share one value.
    core_->masterVolume = volume;
    return AudioResult::Ok;
}

AudioResult AudioPrimaryBuffer::GetVolume(std::int32_t& volume) const
{
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) {
        return AudioResult::ControlUnavailable;
    }
    std::lock_guard lock(core_->mutex);
    volume = core_->masterVolume;
    return AudioResult::Ok;
}

AudioResult AudioPrimaryBuffer::GetListener(std::unique_ptr<AudioListener>& out)
{
    out.reset();
    if (!(flags_ & DSBCAPS_CTRL3D)) {
        return AudioResult::NoInterface;
    }
    // The listener's settings are kept in the Core too: listeners from separate calls act on the
    // same state.
    out = std::make_unique<AudioListener>(core_);
    return AudioResult::Ok;
}

AudioResult AudioListener::SetPosition(AudioVector position)
{
    std::lock_guard lock(core_->mutex);
    core_->listener.position = position;
    return AudioResult::Ok;
}

AudioResult AudioListener::SetVelocity(AudioVector velocity)
{
    std::lock_guard lock(core_->mutex);
    core_->listener.velocity = velocity;
    return AudioResult::Ok;
}

AudioResult AudioListener::SetOrientation(AudioVector front, AudioVector top)
{
    // Both vectors change under one lock, so that nobody holding the mutex sees a new front with
    // an old top. They are stored as given, without being normalised.
    std::lock_guard lock(core_->mutex);
    core_->listener.front = front;
    core_->listener.top = top;
    return AudioResult::Ok;
}

AudioResult AudioListener::SetDistanceFactor(float factor)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // as well. The other factors and the distances are tested the same way.
    if (!(factor > 0.0f)) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    core_->listener.distanceFactor = factor;
    return AudioResult::Ok;
}

AudioResult AudioListener::SetRolloffFactor(float factor)
{
    if (!(factor >= 0.0f && factor <= 10.0f)) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    core_->listener.rolloffFactor = factor;
    return AudioResult::Ok;
}

AudioResult AudioListener::SetDopplerFactor(float factor)
{
    if (!(factor >= 0.0f && factor <= 10.0f)) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    core_->listener.dopplerFactor = factor;
    return AudioResult::Ok;
}

AudioResult AudioListener::GetPosition(AudioVector& position) const
{
    std::lock_guard lock(core_->mutex);
    position = core_->listener.position;
    return AudioResult::Ok;
}

AudioResult AudioListener::GetRolloffFactor(float& factor) const
{
    std::lock_guard lock(core_->mutex);
    factor = core_->listener.rolloffFactor;
    return AudioResult::Ok;
}

// ---- 3D buffer

AudioResult Audio3DBuffer::SetMode(std::uint32_t mode)
{
    // DS3DMODE_DISABLE is the highest mode, and the value is unsigned, so one comparison covers
    // the range.
    if (mode > DS3DMODE_DISABLE) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->mode3D = mode;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::SetPosition(AudioVector position)
{
    std::lock_guard lock(core_->mutex);
    voice_->position3D = position;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::SetVelocity(AudioVector velocity)
{
    std::lock_guard lock(core_->mutex);
    voice_->velocity3D = velocity;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::SetMinDistance(float distance)
{
    // The minimum is not compared with the maximum, nor the other way round in SetMaxDistance, so
    // the two can be set in either order.
    if (!(distance > 0.0f)) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->minDistance = distance;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::SetMaxDistance(float distance)
{
    if (!(distance > 0.0f)) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->maxDistance = distance;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::GetPosition(AudioVector& position) const
{
    std::lock_guard lock(core_->mutex);
    position = voice_->position3D;
    return AudioResult::Ok;
}

AudioResult Audio3DBuffer::GetVelocity(AudioVector& velocity) const
{
    std::lock_guard lock(core_->mutex);
    velocity = voice_->velocity3D;
    return AudioResult::Ok;
}

// ---- Secondary buffer

AudioBuffer::AudioBuffer(std::shared_ptr<Core> core, std::shared_ptr<Voice> voice)
    : core_(std::move(core)), voice_(std::move(voice))
{
    std::lock_guard lock(core_->mutex);
    // The list holds a plain pointer that does not keep the voice alive, so the destructor has to
    // remove it.
    core_->voices.push_back(voice_.get());
}

AudioBuffer::~AudioBuffer()
{
    // The service goes first, while the voice is still in the list.
    core_->SetService(voice_.get(), {});
    std::lock_guard lock(core_->mutex);
    auto& voices = core_->voices;
    // The constructor entered this voice, so find has a match; erase must not be given end().
    voices.erase(std::find(voices.begin(), voices.end(), voice_.get()));
    voice_->playing = false;
    voice_->notifications.clear();
    voice_->stopEvents.clear();
}

bool AudioBuffer::ServeOnPull(std::function<bool()> serve)
{
    // When the Core is not pulled, serve is dropped without being called, and false tells the
    // caller so.
    if (!core_->IsPulled()) {
        return false;
    }
    core_->SetService(voice_.get(), std::move(serve));
    return true;
}

std::uint32_t AudioBuffer::Size() const
{
    return static_cast<std::uint32_t>(voice_->bytes.size());  // fixed at creation
}

AudioResult AudioBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, void** region1, std::uint32_t* bytes1,
                              void** region2, std::uint32_t* bytes2, std::uint32_t flags)
{
    const std::uint32_t size = Size();
    // The flag overrides the caller's offset and size before they are checked, so those may hold
    // anything.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    }
    // Only one lock can be open at a time, since there is one staging copy.
    if (!region1 || !bytes1 || locked_ || offset >= size || bytes == 0 || bytes > size) {
        return AudioResult::InvalidArg;
    }
    // A range running past the end wraps to the start. With a size of 1000, offset 900 and 300
    // bytes, first is 100 and second is 200, taken from offset 0. Such a range needs the second
    // pair of pointers.
    const std::uint32_t first = std::min(bytes, size - offset);
    const std::uint32_t second = bytes - first;
    if (second && (!region2 || !bytes2)) {
        return AudioResult::InvalidArg;
    }
    try {
        // The caller works on a private copy, so the mutex need not be held between Lock and
        // Unlock and half-written sound is not heard. If the allocation fails, the buffer stays
        // unlocked.
        staging_.reset(new std::uint8_t[bytes]);
    } catch (const std::bad_alloc&) {
        return AudioResult::OutOfMemory;
    }
    {
        std::lock_guard lock(core_->mutex);
        // The present contents are copied in, so bytes the caller leaves untouched but reports as
        // written go back with the values they had at Lock.
        std::memcpy(staging_.get(), voice_->bytes.data() + offset, first);
        std::memcpy(staging_.get() + first, voice_->bytes.data(), second);
    }
    *region1 = staging_.get();
    *bytes1 = first;
    if (region2) {
        *region2 = second ? staging_.get() + first : nullptr;
    }
    if (bytes2) {
        *bytes2 = second;
    }
    // Set only once nothing can fail any more. These three fields are not under the mutex, so Lock
    // and Unlock on one buffer must not run at the same time.
    locked_ = true;
    lockOffset_ = offset;
    lockBytes_ = bytes;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::Unlock(void* region1, std::uint32_t bytes1, void* region2, std::uint32_t bytes2)
{
    // The first pointer must be the one Lock gave out. A refused Unlock leaves the lock open, and
    // the caller can try again.
    if (!locked_ || region1 != staging_.get()) {
        return AudioResult::InvalidArg;
    }
    const std::uint32_t size = Size();
    // The same split as in Lock, worked out again from the saved range.
    const std::uint32_t first = std::min(lockBytes_, size - lockOffset_);
    const std::uint32_t second = lockBytes_ - first;
    // Fewer bytes than were locked may be reported. The second pointer matters only when bytes2 is
    // not zero, so null and 0 will do for a range that did not wrap.
    if (bytes1 > first || (bytes2 && (region2 != staging_.get() + first || bytes2 > second))) {
        return AudioResult::InvalidArg;
    }
    {
        // Only the bytes the caller says it wrote go back.
        std::lock_guard lock(core_->mutex);
        std::memcpy(voice_->bytes.data() + lockOffset_, staging_.get(), bytes1);
        std::memcpy(voice_->bytes.data(), staging_.get() + first, bytes2);
    }
    staging_.reset();
    locked_ = false;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::Play(std::uint32_t flags)
{
    std::lock_guard lock(core_->mutex);
    // The position is not touched: Play on a buffer that is already playing only updates looping.
    // To start from the beginning, call SetCurrentPosition(0).
    voice_->looping = (flags & DSBPLAY_LOOPING) != 0;
    voice_->playing = true;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::Stop()
{
    std::lock_guard lock(core_->mutex);
    // StopLocked is run with the mutex already held.
    Core::StopLocked(*voice_);
    return AudioResult::Ok;
}

AudioResult AudioBuffer::GetStatus(std::uint32_t& status) const
{
    std::lock_guard lock(core_->mutex);
    status = 0;
    // Looping is reported only while playing, though the flag itself may still be set.
    if (voice_->playing) {
        status = DSBSTATUS_PLAYING | (voice_->looping ? DSBSTATUS_LOOPING : 0);
    }
    return AudioResult::Ok;
}

AudioResult AudioBuffer::SetCurrentPosition(std::uint32_t offset)
{
    if (offset >= Size()) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    // The position holds the frame number in its upper 32 bits, and the lower 32 become zero. An
    // offset inside a frame is rounded down: with a blockAlign of 4, offset 1002 gives frame 250,
    // which starts at byte 1000.
    voice_->position = std::uint64_t{offset / voice_->blockAlign} << 32;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const
{
    std::lock_guard lock(core_->mutex);
    // Both cursors get the same value, with no gap between play and write. Either pointer may be
    // null.
    const std::uint32_t cursor = voice_->PlayCursor();
    if (play) {
        *play = cursor;
    }
    if (write) {
        *write = cursor;
    }
    return AudioResult::Ok;
}

AudioResult AudioBuffer::SetVolume(std::int32_t volume)
{
    if (!(voice_->flags & DSBCAPS_CTRLVOLUME)) {
        return AudioResult::ControlUnavailable;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->volume = volume;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::GetVolume(std::int32_t& volume) const
{
    if (!(voice_->flags & DSBCAPS_CTRLVOLUME)) {
        return AudioResult::ControlUnavailable;
    }
    std::lock_guard lock(core_->mutex);
    volume = voice_->volume;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::SetPan(std::int32_t pan)
{
    if (!(voice_->flags & DSBCAPS_CTRLPAN)) {
        return AudioResult::ControlUnavailable;
    }
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->pan = pan;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::GetPan(std::int32_t& pan) const
{
    if (!(voice_->flags & DSBCAPS_CTRLPAN)) {
        return AudioResult::ControlUnavailable;
    }
    std::lock_guard lock(core_->mutex);
    pan = voice_->pan;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::SetFrequency(std::uint32_t frequency)
{
    if (!(voice_->flags & DSBCAPS_CTRLFREQUENCY)) {
        return AudioResult::ControlUnavailable;
    }
    // Replaced before the range check, because DSBFREQUENCY_ORIGINAL is 0 and would be refused as
    // too low.
    if (frequency == DSBFREQUENCY_ORIGINAL) {
        frequency = voice_->baseRate;
    }
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) {
        return AudioResult::InvalidArg;
    }
    std::lock_guard lock(core_->mutex);
    voice_->frequency = frequency;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::GetFrequency(std::uint32_t& frequency) const
{
    if (!(voice_->flags & DSBCAPS_CTRLFREQUENCY)) {
        return AudioResult::ControlUnavailable;
    }
    std::lock_guard lock(core_->mutex);
    frequency = voice_->frequency;
    return AudioResult::Ok;
}

AudioResult AudioBuffer::SetNotificationPositions(std::span<const AudioNotify> positions)
{
    if (!(voice_->flags & DSBCAPS_CTRLPOSITIONNOTIFY)) {
        return AudioResult::ControlUnavailable;
    }
    // The whole list is checked before anything changes, so one bad entry leaves the old
    // notifications in place. DSBPN_OFFSETSTOP is a marker and not a byte offset, so it is exempt
    // from the size check.
    for (const AudioNotify& n : positions) {
        if (!n.event || (n.offset != DSBPN_OFFSETSTOP && n.offset >= Size())) {
            return AudioResult::InvalidArg;
        }
    }
    std::lock_guard lock(core_->mutex);
    // Tested under the same lock as the replacement, so Play cannot slip in between.
    if (voice_->playing) {
        return AudioResult::InvalidCall;
    }
    // The new list replaces the old one, and an empty list removes all notifications. Stop events
    // are kept apart because they have no position to be reached.
    voice_->notifications.clear();
    voice_->stopEvents.clear();
    for (const AudioNotify& n : positions) {
        if (n.offset == DSBPN_OFFSETSTOP) {
            voice_->stopEvents.push_back(n.event);
        } else {
            voice_->notifications.push_back(n);
        }
    }
    return AudioResult::Ok;
}

AudioResult AudioBuffer::Get3DBuffer(std::unique_ptr<Audio3DBuffer>& out)
{
    out.reset();
    if (!(voice_->flags & DSBCAPS_CTRL3D)) {
        return AudioResult::NoInterface;
    }
    // The 3D object gets this buffer's own voice, so what is set through it applies to this
    // buffer, and a second call gives another handle to the same settings.
    out = std::make_unique<Audio3DBuffer>(core_, voice_);
    return AudioResult::Ok;
}

}  // namespace plat
