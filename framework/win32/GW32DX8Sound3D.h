#pragma once
// The 3D listener (on the device's primary buffer) and 3D sources (on a
// buffer made with 3D control) of the platform's sound device.
#include <cstdint>
#include <memory>

#include "framework/GSoundRender.h"
#include "platform/audio.h"

class GW32DX8SoundBuffer;

class GW32DX8SoundListener : public GSoundListener {
public:
    GW32DX8SoundListener() = default;
    ~GW32DX8SoundListener() override;

    // Makes the primary buffer (volume, pan and 3D control), sets the output
    // format and takes the 3D listener, applying the stored factors.
    bool SetUp(plat::AudioDevice& device);
    // Gives back the 3D listener and the primary buffer.
    void Release();
    plat::AudioPrimaryBuffer* Primary() { return primary_.get(); }

    void SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) override;
    void SetPosition(float x, float y, float z) override;
    void SetVelocity(float x, float y, float z) override;
    void SetDistanceFactor(float factor) override;
    void SetRolloffFactor(float factor) override;
    void SetDopplerFactor(float factor) override;
    void SetUserFloat(float value) override { userFloat_ = value; }
    void SetUserValue(std::int32_t value) override { userValue_ = value; }
    void GetOrientation(float& frontX, float& frontY, float& frontZ, float& topX, float& topY,
                        float& topZ) override;
    void GetPosition(float& x, float& y, float& z) override;
    void GetVelocity(float& x, float& y, float& z) override;
    float GetDistanceFactor() override { return distanceFactor_; }
    float GetRolloffFactor() override { return rolloffFactor_; }
    float GetDopplerFactor() override { return dopplerFactor_; }
    float GetUserFloat() override { return userFloat_; }
    std::int32_t GetUserValue() override { return userValue_; }

private:
    std::unique_ptr<plat::AudioPrimaryBuffer> primary_;
    plat::AudioVector position_, velocity_, top_, front_;
    float dopplerFactor_ = 1.0f;
    float distanceFactor_ = 1.0f;
    float rolloffFactor_ = 1.0f;
    float userFloat_ = 0.0f;
    std::int32_t userValue_ = 0;
    std::unique_ptr<plat::AudioListener> listener3D_;
};

class GW32DX8SoundSource : public GSoundSource {
public:
    // A source on `buffer`'s 3D side; `owned` is the buffer when the source
    // is its only holder (made by GSoundRender::CreateSource).
    GW32DX8SoundSource(std::unique_ptr<plat::Audio3DBuffer> buffer3D, GW32DX8SoundBuffer* buffer,
                       std::unique_ptr<GW32DX8SoundBuffer> owned);
    ~GW32DX8SoundSource() override;

    void SetPosition(float x, float y, float z) override;
    void SetVelocity(float x, float y, float z) override;
    void GetPosition(float& x, float& y, float& z) override;
    void GetVelocity(float& x, float& y, float& z) override;

    GW32DX8SoundBuffer* Buffer() { return buffer_; }

private:
    std::unique_ptr<plat::Audio3DBuffer> buffer3D_;
    GW32DX8SoundBuffer* buffer_;
    std::unique_ptr<GW32DX8SoundBuffer> owned_;
    plat::AudioVector position_, velocity_;
};
