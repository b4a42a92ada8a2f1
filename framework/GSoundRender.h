#pragma once
// The sound device layer behind the sound manager: a render that makes
// buffers from WAVE files, plays fire-and-forget sounds and owns the 3D
// listener; buffers that play, stop and take volume, pan and frequency; 3D
// sources. GW32DX8SoundRender (framework/win32) implements them.
#include <cstdint>
#include <memory>

#include "platform/msgqueue.h"

class GSoundData;
class GSoundSource;

// The kind of sound render the platform factory makes.
inline constexpr int kSoundRenderDirectSound = 2;

// Control mask bits: what a buffer can change after creation.
inline constexpr std::uint32_t kSoundControlVolume = 2;
inline constexpr std::uint32_t kSoundControlPan = 4;
inline constexpr std::uint32_t kSoundControlFrequency = 8;
inline constexpr std::uint32_t kSoundControl3D = 16;

// Play modes.
inline constexpr int kPlayOnce = 0;           // from the current position
inline constexpr int kPlayOnceFromStart = 1;
inline constexpr int kPlayLoop = 2;           // from the current position
inline constexpr int kPlayLoopFromStart = 3;

class GSoundRender;

class GSoundBuffer {
public:
    virtual ~GSoundBuffer() = default;
    virtual void Play(int mode) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Level 0 (silence) to 1 (full).
    virtual void SetVolume(float level) = 0;
    virtual float GetVolume() = 0;
    // -1 (left) to 1 (right).
    virtual void SetPan(float pan) = 0;
    virtual float GetPan() = 0;
    // A factor on the sound's own rate.
    virtual void SetFrequencyScale(float scale) = 0;
    virtual float GetFrequencyScale() = 0;
    virtual std::unique_ptr<GSoundSource> CreateSource() = 0;
    virtual bool Create(GSoundRender* render, GSoundData* data) = 0;
};

class GSoundListener {
public:
    virtual void SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetVelocity(float x, float y, float z) = 0;
    virtual void SetDistanceFactor(float factor) = 0;
    virtual void SetRolloffFactor(float factor) = 0;
    virtual void SetDopplerFactor(float factor) = 0;
    virtual void SetUserFloat(float value) = 0;
    virtual void SetUserValue(std::int32_t value) = 0;
    virtual void GetOrientation(float& frontX, float& frontY, float& frontZ, float& topX, float& topY,
                                float& topZ) = 0;
    virtual void GetPosition(float& x, float& y, float& z) = 0;
    virtual void GetVelocity(float& x, float& y, float& z) = 0;
    virtual float GetDistanceFactor() = 0;
    virtual float GetRolloffFactor() = 0;
    virtual float GetDopplerFactor() = 0;
    virtual float GetUserFloat() = 0;
    virtual std::int32_t GetUserValue() = 0;
    virtual ~GSoundListener() = default;
};

class GSoundSource {
public:
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void SetVelocity(float x, float y, float z) = 0;
    virtual void GetPosition(float& x, float& y, float& z) = 0;
    virtual void GetVelocity(float& x, float& y, float& z) = 0;
    virtual ~GSoundSource() = default;
};

class GSoundRender {
public:
    GSoundRender() = default;
    virtual ~GSoundRender() = default;
    GSoundRender(const GSoundRender&) = delete;
    GSoundRender& operator=(const GSoundRender&) = delete;
    virtual bool CreateListener() = 0;
    virtual bool Init(plat::WindowId window) = 0;
    virtual void Shutdown() = 0;
    // Master level 0 to 1.
    virtual void SetMasterVolume(float level) = 0;
    virtual float GetMasterVolume() = 0;
    // Plays a new whole buffer of the file. Looping: the caller gets the
    // buffer. Otherwise the render keeps it, deletes it after it has
    // stopped, and returns null.
    virtual std::unique_ptr<GSoundBuffer> PlayOneShot(GSoundData& data, const char* fileName, float volume,
                                                      bool loop) = 0;
    virtual GSoundListener* GetListener() = 0;
    virtual std::unique_ptr<GSoundSource> CreateSource(GSoundData& data) = 0;
    // A buffer of the WAVE file with the control mask's capabilities, whole
    // or streamed; null when the file or the buffer cannot be made.
    virtual std::unique_ptr<GSoundBuffer> CreateSound(const char* fileName, std::uint32_t controlMask,
                                                      bool streamed, GSoundData& data) = 0;
};
