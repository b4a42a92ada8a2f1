/*
 * Opens PCM WAVE data through a RIFF reader and delivers its samples whole or in pieces. Both Open
 * forms meet in one path that checks the RIFF header, has ReadFormat validate the format, and has
 * FindData place the reader at the samples. The Load forms add Fill, which passes the format and
 * perhaps the samples to a GSoundData. Read and Rewind share the reader's position and the count
 * of unread bytes, so they need a successful Open first.
 */
#include "framework/GWaveFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/GFile.h"
#include "framework/GSoundData.h"
#include "platform/debug.h"

namespace {

constexpr std::uint32_t kWave = plat::MakeFourCC('W', 'A', 'V', 'E');
constexpr std::uint32_t kFmt = plat::MakeFourCC('f', 'm', 't', ' ');
constexpr std::uint32_t kData = plat::MakeFourCC('d', 'a', 't', 'a');
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// KSDATAFORMAT_SUBTYPE_PCM: {00000001-0000-0010-8000-00AA00389B71}.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The framework's file class as a RIFF byte source.
class FileSource final : public plat::RiffSource {
public:
    // Takes ownership of an already opened file, which lives as long as this source.
    explicit FileSource(std::unique_ptr<GFile> file) : file_(std::move(file)) {}
    std::uint32_t Size() const override { return static_cast<std::uint32_t>(file_->GetSize()); }
    bool Seek(std::uint32_t offset) override
    {
        // An offset equal to the size is accepted: it is the end of the file, not past it.
        return offset <= Size() && file_->Seek(static_cast<std::int32_t>(offset));
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override
    {
        file_->ReadPartial(buffer, count);
        return count;
    }

private:
    std::unique_ptr<GFile> file_;
};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The bytes 44 AC give 0xAC44, a rate of 44100.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (std::uint32_t{Le16(p + 2)} << 16); }

}  // namespace

GWaveFile::GWaveFile() = default;
GWaveFile::~GWaveFile() = default;

bool GWaveFile::Open(const char* fileName)
{
    // A null name stops at the first half of the test below, so the file object never sees it.
    auto file = std::make_unique<GFile>();
    if (!fileName || !file->Open(fileName, true)) {
        plat::DebugPrintf("WAVE: cannot open \"%s\"\n", fileName ? fileName : "");
        return false;
    }
    return Open(std::make_unique<FileSource>(std::move(file)));
}

bool GWaveFile::Open(std::unique_ptr<plat::RiffSource> source)
{
    // The reader was built over the old source, so it goes before that source is destroyed on the
    // next line.
    reader_.reset();
    source_ = std::move(source);
    // Zeroed before the checks, so that after a failed open Read finds nothing left to deliver.
    unread_ = dataSize_ = durationMs_ = bytesRead_ = 0;
    if (!source_) {
        return false;
    }
    reader_ = std::make_unique<plat::RiffReader>(*source_);
    if (reader_->Descend(riff_, nullptr, plat::RiffFind::Next) != plat::RiffResult::Ok ||
        riff_.id != plat::kFourCCRiff || riff_.formType != kWave) {
        plat::DebugOutput("WAVE: not a RIFF WAVE file\n");
        return false;
    }
    // The order matters: FindData compares the chunk size with the block size that ReadFormat has
    // just stored.
    if (!ReadFormat(riff_) || !FindData()) {
        return false;
    }
    dataSize_ = data_.size;
    // The product needs 64 bits, since 32 would overflow from about 4.3 MB of samples. 176400
    // bytes at 88200 bytes per second give 2000 ms. ReadFormat has already refused a zero divisor.
    durationMs_ = static_cast<std::uint32_t>(std::uint64_t{dataSize_} * 1000 / format_.avgBytesPerSec);
    return true;
}

bool GWaveFile::ReadFormat(const plat::RiffChunk& riff)
{
    plat::RiffChunk fmt;
    fmt.id = kFmt;
    // Room for the 16 bytes that a PCM format has at least, plus the two-byte cbSize that the
    // extensible form adds.
    std::uint8_t b[18];
    if (reader_->Descend(fmt, &riff, plat::RiffFind::Chunk) != plat::RiffResult::Ok || fmt.size < 16 ||
        reader_->Read(b, 16) != 16) {
        plat::DebugOutput("WAVE: no readable \"fmt \" chunk\n");
        return false;
    }
    format_.formatTag = Le16(b);
    format_.channels = Le16(b + 2);
    format_.samplesPerSec = Le32(b + 4);
    format_.avgBytesPerSec = Le32(b + 8);
    format_.blockAlign = Le16(b + 12);
    format_.bitsPerSample = Le16(b + 14);
    extra_.clear();
    if (format_.formatTag == kFormatExtensible) {
        // cbSize, then at least the valid bits, the speaker mask and the
        // sub-format, all within the chunk.
        if (fmt.size < 18 || reader_->Read(b + 16, 2) != 2) {
            plat::DebugOutput("WAVE: extensible format cut short\n");
            return false;
        }
        const std::uint16_t extraSize = Le16(b + 16);
        // 22 is 2 bytes of valid bits, 4 of speaker mask and 16 of sub-format. The subtraction
        // cannot wrap, as the size is known to be at least 18; a chunk of 40 bytes leaves room for
        // exactly 22.
        if (extraSize < 22 || extraSize > fmt.size - 18) {
            plat::DebugOutput("WAVE: extensible format cut short\n");
            return false;
        }
        extra_.resize(extraSize);
        if (reader_->Read(extra_.data(), extraSize) != extraSize) {
            return false;
        }
        // Offset 6 skips the valid bits (2 bytes) and the speaker mask (4 bytes).
        if (std::memcmp(extra_.data() + 6, kPcmSubFormat, sizeof kPcmSubFormat) != 0) {
            plat::DebugOutput("WAVE: extensible format is not PCM\n");
            return false;
        }
    } else if (format_.formatTag != plat::WAVE_FORMAT_PCM) {
        plat::DebugPrintf("WAVE: format %u is not PCM\n", format_.formatTag);
        return false;
    }
    // The block size must agree with the other fields: 2 channels of 16 bits need 4 bytes. A zero
    // byte rate is refused because Open divides by it.
    if ((format_.channels != 1 && format_.channels != 2) ||
        (format_.bitsPerSample != 8 && format_.bitsPerSample != 16) ||
        format_.blockAlign != format_.channels * format_.bitsPerSample / 8 ||
        format_.samplesPerSec < plat::DSBFREQUENCY_MIN || format_.samplesPerSec > plat::DSBFREQUENCY_MAX ||
        format_.avgBytesPerSec == 0) {
        plat::DebugPrintf("WAVE: unsupported layout (%u channels, %u bits, %u Hz)\n", format_.channels,
                          format_.bitsPerSample, format_.samplesPerSec);
        return false;
    }
    return reader_->Ascend(fmt) == plat::RiffResult::Ok;
}

bool GWaveFile::FindData()
{
    // Starts from a fresh chunk holding only the wanted id, because Rewind comes through here
    // again with the fields of the earlier search still set.
    data_ = plat::RiffChunk{};
    data_.id = kData;
    // The search restarts just after the four-byte form type, at the first chunk inside the RIFF.
    // That finds the samples wherever their chunk lies and lets Rewind reuse this method.
    if (!reader_->Seek(riff_.dataOffset + 4) ||
        reader_->Descend(data_, &riff_, plat::RiffFind::Chunk) != plat::RiffResult::Ok) {
        plat::DebugOutput("WAVE: no \"data\" chunk\n");
        return false;
    }
    // The size must fit in the file before anything trusts it.
    if (std::uint64_t{data_.dataOffset} + data_.size > reader_->Size() || data_.size < format_.blockAlign) {
        plat::DebugPrintf("WAVE: \"data\" chunk of %u bytes does not fit the file\n", data_.size);
        return false;
    }
    // Set only once the chunk has passed its checks; from here Read counts it down.
    unread_ = data_.size;
    return true;
}

bool GWaveFile::Load(const char* fileName, bool streamed, GSoundData& data)
{
    // Fill runs only after a successful Open, and it sets the data as its last step, so a failure
    // leaves the caller's data as it was.
    return Open(fileName) && Fill(streamed, data);
}

bool GWaveFile::Load(std::unique_ptr<plat::RiffSource> source, bool streamed, GSoundData& data)
{
    return Open(std::move(source)) && Fill(streamed, data);
}

bool GWaveFile::Fill(bool streamed, GSoundData& data)
{
    std::unique_ptr<std::uint8_t[]> samples;
    std::uint32_t length = 0;
    if (streamed) {
        // The length depends on the byte rate alone, not on the file: 88200 bytes per second give
        // 264600. It is worked out in 64 bits and capped, since three times a large rate can
        // exceed 32.
        const std::uint64_t threeSeconds = std::uint64_t{3} * format_.avgBytesPerSec;
        length = static_cast<std::uint32_t>(std::min<std::uint64_t>(threeSeconds, UINT32_MAX));
    } else {
        length = dataSize_;
        // A failed allocation becomes a false result instead of an exception.
        samples.reset(new (std::nothrow) std::uint8_t[length]);
        // This uses up the unread bytes, so a later Read returns 0 until Rewind.
        if (!samples || Read(samples.get(), length) != length) {
            plat::DebugOutput("WAVE: samples cut short\n");
            return false;
        }
    }
    const bool is16 = format_.bitsPerSample == 16;
    // Ownership of the samples moves to the data; when streamed the pointer is null.
    data.Set(format_.samplesPerSec, is16, format_.channels == 2, is16, length, std::move(samples));
    return true;
}

bool GWaveFile::Rewind()
{
    // False before the first Open. BytesRead is not reset, so it keeps counting over repeated
    // passes.
    return reader_ && FindData();
}

std::uint32_t GWaveFile::Read(void* destination, std::uint32_t bytes)
{
    if (!reader_) {
        return 0;
    }
    // Capped so that chunks after the samples are never delivered as sound: with 100 bytes unread,
    // a request for 4096 reads 100.
    const std::uint32_t wanted = std::min(bytes, unread_);
    const std::uint32_t got = reader_->Read(destination, wanted);
    if (got != wanted) {
        return 0;  // the file changed under us: treated as a read error
    }
    unread_ -= got;
    bytesRead_ += got;
    return got;
}
