#pragma once
// The sound render on the platform's sound device: buffers from WAVE files,
// fire-and-forget sounds it releases itself, and the 3D listener.
#include <cstdint>
#include <map>
#include <memory>

#include "framework/GSoundRender.h"
#include "platform/audio.h"

class GW32DX8SoundListener;

class GW32DX8SoundRender : public GSoundRender {
public:
    // How often a fire-and-forget sound is looked at.
    static constexpr std::uint32_t kOneShotCheckMs = 5000;

    GW32DX8SoundRender();
    ~GW32DX8SoundRender() override;
    GW32DX8SoundRender(const GW32DX8SoundRender&) = delete;
    GW32DX8SoundRender& operator=(const GW32DX8SoundRender&) = delete;

    bool CreateListener() override;
    bool Init(plat::WindowId window) override;
    void Shutdown() override;
    void SetMasterVolume(float level) override;
    float GetMasterVolume() override;
    std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData& data, const char* fileName, float volume,
                                              bool loop) override;
    GSoundListener* GetListener() override;
    std::unique_ptr<GSoundSource> CreateSource(GSoundData& data) override;
    std::unique_ptr<GSoundBuffer> CreateSound(const char* fileName, std::uint32_t controlMask, bool streamed,
                                              GSoundData& data) override;

    // The window timer procedure of fire-and-forget sounds (the message loop
    // dispatches it every kOneShotCheckMs): the render named by
    // CreateListener deletes the timer's buffer once it has stopped.
    static void OnTimer(plat::WindowId window, std::uint32_t message, std::uintptr_t timerId, std::uint32_t time);

    plat::AudioDevice* Device() { return device_.get(); }
    std::size_t OneShotCount() const { return oneShots_.size(); }

private:
    void CheckOneShot(std::uintptr_t timerId);

    std::unique_ptr<plat::AudioDevice> device_;
    std::unique_ptr<GW32DX8SoundListener> listener_;
    std::map<std::uintptr_t, std::unique_ptr<GSoundBuffer>> oneShots_;
    plat::WindowId window_ = plat::WindowId::None;
};
