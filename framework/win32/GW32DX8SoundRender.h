#pragma once
// The sound render on the platform's sound device: buffers from WAVE files,
// fire-and-forget sounds it releases itself, and the 3D listener.
#include <cstdint>
#include <map>
#include <memory>

#include "framework/GSoundRender.h"
#include "platform/audio.h"

class GW32DX8SoundListener;

// Starts and kills the periodic window timers that look after fire-and-
// forget sounds. The program's message loop stands behind it; when a timer
// fires, the loop calls GW32DX8SoundRender::OnTimer with its id.
class GW32SoundTimers {
public:
    virtual ~GW32SoundTimers() = default;
    virtual bool Start(plat::WindowId window, std::uintptr_t id, std::uint32_t periodMs) = 0;
    virtual void Kill(plat::WindowId window, std::uintptr_t id) = 0;
};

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

    // The timer callback: the render named by CreateListener deletes the
    // one-shot buffer of the timer once it has stopped. Main thread.
    static void OnTimer(std::uintptr_t timerId);

    void SetTimers(GW32SoundTimers* timers) { timers_ = timers; }
    plat::AudioDevice* Device() { return device_.get(); }
    std::size_t OneShotCount() const { return oneShots_.size(); }

private:
    void CheckOneShot(std::uintptr_t timerId);

    std::unique_ptr<plat::AudioDevice> device_;
    std::unique_ptr<GW32DX8SoundListener> listener_;
    std::map<std::uintptr_t, std::unique_ptr<GSoundBuffer>> oneShots_;
    plat::WindowId window_{};
    GW32SoundTimers* timers_ = nullptr;
};
