/*
 * Connects 3D listener and sources to the platform's audio device. SetUp makes the primary buffer
 * and obtains the listener from it; the setters then store each value and pass it on. The listener
 * drops values set while it has no device side and answers from its stored copies, whereas a
 * source stores regardless and asks its 3D buffer when it has one.
 */
#include "framework/win32/GW32DX8Sound3D.h"

#include "framework/win32/GW32DX8SoundBuffer.h"

// ---- Listener

GW32DX8SoundListener::~GW32DX8SoundListener()
{
    Release();
}

bool GW32DX8SoundListener::SetUp(plat::AudioDevice& device)
{
    // Makes a repeated SetUp start afresh, without two primary buffers at once.
    Release();
    const std::uint32_t flags = plat::DSBCAPS_PRIMARYBUFFER | plat::DSBCAPS_CTRL3D | plat::DSBCAPS_CTRLVOLUME |
                                plat::DSBCAPS_CTRLPAN;
    if (!plat::Succeeded(device.CreatePrimaryBuffer(flags, primary_))) {
        return false;
    }
    plat::WaveFormat format;
    format.channels = 2;
    format.samplesPerSec = 44100;
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    // 44100 frames of 4 bytes each, a frame being 2 channels of 16 bits.
    format.avgBytesPerSec = 176400;
    primary_->SetFormat(format);  // the result does not matter: the output format is fixed
    if (!plat::Succeeded(primary_->GetListener(listener3D_))) {
        return false;
    }
    // The factors are 1.0 at first or those kept from an earlier setup. The first one refused ends
    // the chain and fails the call.
    return plat::Succeeded(listener3D_->SetDopplerFactor(dopplerFactor_)) &&
           plat::Succeeded(listener3D_->SetDistanceFactor(distanceFactor_)) &&
           plat::Succeeded(listener3D_->SetRolloffFactor(rolloffFactor_));
}

void GW32DX8SoundListener::Release()
{
    // The listener was obtained from the primary buffer, so it goes first. Both steps accept null,
    // so Release can be called repeatedly.
    listener3D_.reset();
    if (primary_) {
        primary_->Stop();
        primary_.reset();
    }
}

void GW32DX8SoundListener::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ)
{
    // Without a device listener the call changes nothing, not even the stored vectors, so
    // GetOrientation keeps giving the earlier ones. The other device setters of this class do the
    // same.
    if (!listener3D_) {
        return;
    }
    front_ = {frontX, frontY, frontZ};
    top_ = {topX, topY, topZ};
    listener3D_->SetOrientation(front_, top_);
}

void GW32DX8SoundListener::SetPosition(float x, float y, float z)
{
    if (!listener3D_) {
        return;
    }
    position_ = {x, y, z};
    listener3D_->SetPosition(position_);
}

void GW32DX8SoundListener::SetVelocity(float x, float y, float z)
{
    if (!listener3D_) {
        return;
    }
    velocity_ = {x, y, z};
    listener3D_->SetVelocity(velocity_);
}

void GW32DX8SoundListener::SetDistanceFactor(float factor)
{
    if (!listener3D_) {
        return;
    }
    distanceFactor_ = factor;
    listener3D_->SetDistanceFactor(factor);
}

void GW32DX8SoundListener::SetRolloffFactor(float factor)
{
    if (!listener3D_) {
        return;
    }
    rolloffFactor_ = factor;
    listener3D_->SetRolloffFactor(factor);
}

void GW32DX8SoundListener::SetDopplerFactor(float factor)
{
    if (!listener3D_) {
        return;
    }
    dopplerFactor_ = factor;
    listener3D_->SetDopplerFactor(factor);
}

void GW32DX8SoundListener::GetOrientation(float& frontX, float& frontY, float& frontZ, float& topX, float& topY,
                                          float& topZ)
{
    // Answers from the stored copy, so it works after Release too.
    frontX = front_.x;
    frontY = front_.y;
    frontZ = front_.z;
    topX = top_.x;
    topY = top_.y;
    topZ = top_.z;
}

void GW32DX8SoundListener::GetPosition(float& x, float& y, float& z)
{
    x = position_.x;
    y = position_.y;
    z = position_.z;
}

void GW32DX8SoundListener::GetVelocity(float& x, float& y, float& z)
{
    x = velocity_.x;
    y = velocity_.y;
    z = velocity_.z;
}

// ---- Source

GW32DX8SoundSource::GW32DX8SoundSource(std::unique_ptr<plat::Audio3DBuffer> buffer3D, GW32DX8SoundBuffer* buffer,
                                       std::unique_ptr<GW32DX8SoundBuffer> owned)
    : buffer3D_(std::move(buffer3D)), buffer_(buffer), owned_(std::move(owned))
{
}

GW32DX8SoundSource::~GW32DX8SoundSource()
{
    // The order has to be spelled out: members are destroyed in reverse order of declaration,
    // which would free the owned buffer first.
    buffer3D_.reset();  // before the buffer it belongs to
    owned_.reset();
}

void GW32DX8SoundSource::SetPosition(float x, float y, float z)
{
    // Stored even without a 3D buffer, so that GetPosition can still return it.
    position_ = {x, y, z};
    if (buffer3D_) {
        buffer3D_->SetPosition(position_);
    }
}

void GW32DX8SoundSource::SetVelocity(float x, float y, float z)
{
    velocity_ = {x, y, z};
    if (buffer3D_) {
        buffer3D_->SetVelocity(velocity_);
    }
}

void GW32DX8SoundSource::GetPosition(float& x, float& y, float& z)
{
    // Starts from the stored position, which is the answer when there is no 3D buffer to ask.
    plat::AudioVector v = position_;
    if (buffer3D_) {
        buffer3D_->GetPosition(v);
    }
    x = v.x;
    y = v.y;
    z = v.z;
}

void GW32DX8SoundSource::GetVelocity(float& x, float& y, float& z)
{
    // Same fallback as for the position.
    plat::AudioVector v = velocity_;
    if (buffer3D_) {
        buffer3D_->GetVelocity(v);
    }
    x = v.x;
    y = v.y;
    z = v.z;
}
