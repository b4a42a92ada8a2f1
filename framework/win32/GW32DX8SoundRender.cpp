/*
 * Opens the sound device, builds buffers and 3D sources on it, and owns the sounds that are played
 * without a holder. CreateListener has to come before Init, which fails without a listener; Init
 * supplies the device that each buffer is created on. A fire-and-forget sound is kept in a map
 * under its timer's id, and the timer callback finds the render through a file-level pointer and
 * drops the sound once it is silent.
 */
#include "framework/win32/GW32DX8SoundRender.h"

#include <new>

#include "framework/GSoundData.h"
#include "framework/GWaveFile.h"
#include "framework/win32/GW32DX8Sound3D.h"
#include "framework/win32/GW32DX8SoundBuffer.h"

namespace {

// Numbers the one-shot timers; one more per fire-and-forget play.
std::uintptr_t g_oneShotCounter = 0;
// The render whose one-shot timers OnTimer serves.
GW32DX8SoundRender* g_timerRender = nullptr;

// Translates the engine's control bits into device flags; bits other than these four are ignored.
std::uint32_t CreationFlags(std::uint32_t controlMask)
{
    std::uint32_t flags = 0;
    if (controlMask & kSoundControlVolume) {
        flags |= plat::DSBCAPS_CTRLVOLUME;
    }
    if (controlMask & kSoundControlPan) {
        flags |= plat::DSBCAPS_CTRLPAN;
    }
    if (controlMask & kSoundControlFrequency) {
        flags |= plat::DSBCAPS_CTRLFREQUENCY;
    }
    if (controlMask & kSoundControl3D) {
        flags |= plat::DSBCAPS_CTRL3D;
    }
    return flags;
}

}  // namespace

GW32DX8SoundRender::GW32DX8SoundRender() = default;

// Timers go first so that none fires for a sound already freed. Buffers and listener are then
// released while the device they were made on still exists.
GW32DX8SoundRender::~GW32DX8SoundRender()
{
    for (const auto& [id, buffer] : oneShots_) {
        plat::KillTimer(window_, id);
    }
    oneShots_.clear();
    listener_.reset();
    device_.reset();
    if (g_timerRender == this) {
        g_timerRender = nullptr;
    }
}

bool GW32DX8SoundRender::CreateListener()
{
    // There is one pointer for all renders, so the latest caller receives the timer callbacks.
    g_timerRender = this;
    // An allocation failure leaves the pointer null and is not reported here; Init then returns
    // false.
    listener_.reset(new (std::nothrow) GW32DX8SoundListener());
    return true;
}

bool GW32DX8SoundRender::Init(plat::WindowId window)
{
    if (!plat::Succeeded(plat::AudioDevice::Create(device_))) {
        Shutdown();
        return false;
    }
    window_ = window;
    return listener_ && listener_->SetUp(*device_);
}

// Releases the listener's hold before the device goes. The listener object itself stays, so a
// later Init still finds one.
void GW32DX8SoundRender::Shutdown()
{
    if (listener_) {
        listener_->Release();
    }
    device_.reset();
}

void GW32DX8SoundRender::SetMasterVolume(float level)
{
    plat::AudioPrimaryBuffer* primary = listener_ ? listener_->Primary() : nullptr;
    if (!primary) {
        return;
    }
    // Linear in hundredths of a decibel, unlike the exponential curve of the single buffers: 1
    // gives 0, 0.75 gives -2500 and 0 gives -10000.
    const double volume = static_cast<double>(level) * 10000.0 - 10000.0;
    primary->SetVolume(volume <= plat::DSBVOLUME_MIN ? plat::DSBVOLUME_MIN
                       : volume >= plat::DSBVOLUME_MAX ? plat::DSBVOLUME_MAX
                                                        : static_cast<std::int32_t>(volume));
}

float GW32DX8SoundRender::GetMasterVolume()
{
    std::int32_t volume = plat::DSBVOLUME_MIN;  // stands for "no listener"
    plat::AudioPrimaryBuffer* primary = listener_ ? listener_->Primary() : nullptr;
    if (primary && !plat::Succeeded(primary->GetVolume(volume))) {
        volume = plat::DSBVOLUME_MIN;
    }
    // Undoes SetMasterVolume, so -2500 returns 0.75. The minimum set above makes a missing
    // listener or a failed query read as 0.
    return static_cast<float>(volume + 10000) * 0.0001f;
}

// Load fills data with the format, and Create then reads it from there, so the order is fixed. The
// result is null if either step fails, and the partly built objects free themselves.
std::unique_ptr<GSoundBuffer> GW32DX8SoundRender::CreateSound(const char* fileName, std::uint32_t controlMask,
                                                              bool streamed, GSoundData& data)
{
    auto wave = std::make_unique<GWaveFile>();
    if (!wave->Load(fileName, streamed, data)) {
        return nullptr;
    }
    // A whole sound's samples are in `data` now; only a stream keeps its file.
    auto buffer = std::make_unique<GW32DX8SoundBuffer>(CreationFlags(controlMask), streamed,
                                                       streamed ? std::move(wave) : nullptr);
    if (!buffer->Create(this, &data)) {
        return nullptr;
    }
    buffer->SetVolume(1.0f);
    return buffer;
}

// Only a looping sound is handed to the caller, who must keep it for as long as it should play.
// Null therefore means either failure or a one-time sound that this render now owns.
std::unique_ptr<GSoundBuffer> GW32DX8SoundRender::PlayOneShot(GSoundData& data, const char* fileName, float volume,
                                                              bool loop)
{
    std::unique_ptr<GSoundBuffer> buffer = CreateSound(fileName, kSoundControlVolume | kSoundControlPan, false, data);
    if (!buffer) {
        return nullptr;
    }
    buffer->SetVolume(volume);
    buffer->Play(loop ? kPlayLoop : kPlayOnce);
    // Counted before the loop check, so looping sounds use up a number too. Starting from 1 keeps
    // 0 free, which SetTimer returns for failure.
    ++g_oneShotCounter;
    if (loop) {
        return buffer;
    }
    // Without a window the timer is a thread timer, which picks its own id.
    // A timer that cannot start leaves the buffer until the render goes.
    const std::uintptr_t timerId =
        plat::SetTimer(window_, g_oneShotCounter, kOneShotCheckMs, &GW32DX8SoundRender::OnTimer);
    oneShots_[timerId ? timerId : g_oneShotCounter] = std::move(buffer);
    return nullptr;
}

// Static because the timer interface takes a plain function. A firing after the render is gone
// finds a null pointer and does nothing.
void GW32DX8SoundRender::OnTimer(plat::WindowId, std::uint32_t, std::uintptr_t timerId, std::uint32_t)
{
    if (g_timerRender) {
        g_timerRender->CheckOneShot(timerId);
    }
}

// A sound is freed at the first check after it stops, not at once: one of 7 seconds is still
// playing at 5 seconds and goes at 10. An id with no entry just has its timer killed.
void GW32DX8SoundRender::CheckOneShot(std::uintptr_t timerId)
{
    const auto it = oneShots_.find(timerId);
    if (it != oneShots_.end() && dynamic_cast<GW32DX8SoundBuffer*>(it->second.get())) {
        if (it->second->IsPlaying()) {
            return;  // looked at again at the next firing
        }
        oneShots_.erase(it);
    }
    plat::KillTimer(window_, timerId);
}

GSoundListener* GW32DX8SoundRender::GetListener()
{
    return listener_.get();
}

// Expects data to hold the samples already, since Create refuses a whole sound without them.
// Nothing is loaded here.
std::unique_ptr<GSoundSource> GW32DX8SoundRender::CreateSource(GSoundData& data)
{
    auto buffer = std::make_unique<GW32DX8SoundBuffer>(plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRL3D, false,
                                                       nullptr);
    if (!buffer->Create(this, &data)) {
        return nullptr;
    }
    buffer->SetVolume(1.0f);
    std::unique_ptr<plat::Audio3DBuffer> buffer3D;
    if (!plat::Succeeded(buffer->DeviceBuffer()->Get3DBuffer(buffer3D)) ||
        !plat::Succeeded(buffer3D->SetMode(plat::DS3DMODE_NORMAL))) {
        return nullptr;
    }
    // The source is the buffer's only holder: they go together.
    GW32DX8SoundBuffer* raw = buffer.get();
    return std::make_unique<GW32DX8SoundSource>(std::move(buffer3D), raw, std::move(buffer));
}
