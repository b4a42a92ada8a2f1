#pragma once
// The description of a sound's samples that the sound render fills while it
// creates a buffer: the samples of a whole sound (owned), or none for a
// streamed one, with their rate and layout.
#include <cstdint>
#include <memory>

class GSoundData {
public:
    GSoundData() = default;
    virtual ~GSoundData() = default;
    GSoundData(const GSoundData&) = delete;
    GSoundData& operator=(const GSoundData&) = delete;

    // `wide` is set together with `is16Bit` (both describe 16-bit samples).
    void Set(std::uint32_t samplesPerSec, bool is16Bit, bool stereo, bool wide, std::uint32_t length,
             std::unique_ptr<std::uint8_t[]> samples)
    {
        samplesPerSec_ = samplesPerSec;
        is16Bit_ = is16Bit;
        stereo_ = stereo;
        wide_ = wide;
        length_ = length;
        samples_ = std::move(samples);
    }

    const std::uint8_t* Samples() const { return samples_.get(); }
    std::uint32_t Length() const { return length_; }
    std::uint32_t SamplesPerSec() const { return samplesPerSec_; }
    bool Is16Bit() const { return is16Bit_; }
    bool IsStereo() const { return stereo_; }
    bool IsWide() const { return wide_; }

private:
    std::unique_ptr<std::uint8_t[]> samples_;
    std::uint32_t length_ = 0;
    std::uint32_t samplesPerSec_ = 0;
    bool is16Bit_ = false;
    bool stereo_ = false;
    bool wide_ = false;
};
