#pragma once
// A RIFF WAVE file: its format, and its "data" chunk read whole or in
// pieces (streaming). Only PCM is accepted (format tag 1, or 0xFFFE with the
// PCM sub-format), 8 or 16 bits, mono or stereo: anything else would play as
// noise.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/riff.h"

class GSoundData;

class GWaveFile {
public:
    GWaveFile();
    ~GWaveFile();
    GWaveFile(const GWaveFile&) = delete;
    GWaveFile& operator=(const GWaveFile&) = delete;

    // Opens a file of the system's path form and reads its format; the read
    // position is then at the start of the samples.
    bool Open(const char* fileName);
    // The same over any bytes (a zip entry, a memory block).
    bool Open(std::unique_ptr<plat::RiffSource> source);

    // Opens the file and fills `data`: streamed, its rate and layout with a
    // length of three seconds and no samples; whole, every sample.
    bool Load(const char* fileName, bool streamed, GSoundData& data);
    bool Load(std::unique_ptr<plat::RiffSource> source, bool streamed, GSoundData& data);

    // Back to the first sample.
    bool Rewind();
    // Reads up to `bytes` of the samples not read yet; 0 at the end and on
    // any error.
    std::uint32_t Read(void* destination, std::uint32_t bytes);

    const plat::WaveFormat& Format() const { return format_; }
    // The bytes after cbSize of a WAVE_FORMAT_EXTENSIBLE format.
    const std::vector<std::uint8_t>& FormatExtra() const { return extra_; }
    std::uint32_t DataSize() const { return dataSize_; }
    std::uint32_t DurationMs() const { return durationMs_; }
    std::uint32_t BytesRead() const { return bytesRead_; }

private:
    bool ReadFormat(const plat::RiffChunk& riff);
    bool FindData();
    bool Fill(bool streamed, GSoundData& data);

    std::unique_ptr<plat::RiffSource> source_;
    std::unique_ptr<plat::RiffReader> reader_;
    plat::WaveFormat format_;
    std::vector<std::uint8_t> extra_;
    plat::RiffChunk riff_;
    plat::RiffChunk data_;
    std::uint32_t unread_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t durationMs_ = 0;
    std::uint32_t bytesRead_ = 0;
};
