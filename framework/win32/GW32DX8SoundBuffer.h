#pragma once
// A sound buffer on the platform's sound device. A whole sound is copied
// once into its device buffer. A streamed one plays a ring of 16 segments
// (three seconds) that its streaming thread refills from the WAVE file each
// time the play cursor leaves a segment (on the null sink the pull that
// moved the cursor refills it instead, before it returns); at the end of a
// non-looping stream the ring plays silence until the last sample has been
// heard, then stops.
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/GRunOnThread.h"
#include "framework/GSoundRender.h"
#include "platform/audio.h"

class GWaveFile;

class GW32DX8SoundBuffer : public GSoundBuffer {
public:
    static constexpr std::uint32_t kSegments = 16;

    // `creationFlags` are DSBCAPS_* flags; a streamed buffer keeps its file.
    GW32DX8SoundBuffer(std::uint32_t creationFlags, bool streamed, std::unique_ptr<GWaveFile> wave);
    ~GW32DX8SoundBuffer() override;
    GW32DX8SoundBuffer(const GW32DX8SoundBuffer&) = delete;
    GW32DX8SoundBuffer& operator=(const GW32DX8SoundBuffer&) = delete;

    void Play(int mode) override;
    void Stop() override;
    bool IsPlaying() override;
    void SetVolume(float level) override;
    float GetVolume() override;
    void SetPan(float pan) override;
    float GetPan() override;
    void SetFrequencyScale(float scale) override;
    float GetFrequencyScale() override;
    std::unique_ptr<GSoundSource> CreateSource() override;
    bool Create(GSoundRender* render, GSoundData* data) override;

    // The streaming thread's body: refills one segment per notification
    // until the stop notification, a stop request or a failed refill.
    bool StreamThreadProc(bool loop);
    // The same work on the pulling thread, for the signals of one pull;
    // false once the stream has ended.
    bool ServeStream(bool loop);

    bool IsStreamed() const { return streamed_; }
    std::uint32_t CreationFlags() const { return creationFlags_; }
    std::uint32_t SegmentSize() const { return segmentSize_; }
    std::uint32_t RingSize() const { return ringSize_; }
    plat::AudioBuffer* DeviceBuffer() { return buffer_.get(); }
    // Refills completed since the last Play.
    std::uint32_t RefillsDone() const { return refills_.load(std::memory_order_acquire); }

private:
    bool SetUpNotifications();
    // Writes the segment at the write offset from the file (or silence once
    // the data has ended) and moves the write offset on.
    bool WriteSegment(bool loop);
    // WriteSegment, then counts the bytes played and stops the buffer once
    // every byte of the data has been heard.
    bool RefillSegment(bool loop);
    void EndStreamThread();

    bool streamed_;
    float baseFrequency_ = 0;
    float frequencyScale_ = 0;
    float volume_ = 0;
    float pan_ = 0;
    std::uint32_t creationFlags_;
    std::uint32_t segmentSize_ = 0;
    std::uint32_t writeOffset_ = 0;
    std::uint32_t ringSize_ = 0;
    std::uint32_t lastPlayCursor_ = 0;
    std::uint64_t bytesPlayed_ = 0;
    bool ended_ = false;
    std::uint8_t silence_ = 0;
    GThread streamThread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<std::uint32_t> refills_{0};
    std::unique_ptr<plat::AudioBuffer> buffer_;
    std::unique_ptr<GWaveFile> wave_;
    plat::AudioEvent notifyEvent_;
    plat::AudioEvent stopEvent_;
};
