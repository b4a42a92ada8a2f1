/*
 * Walks the chunks of a RIFF file held in memory or read through a C stream. Descend reads headers
 * forward from the current position until one matches and stops at that chunk's contents; Ascend
 * then moves past the chunk, so that the next Descend meets its sibling. Both go through the
 * reader's own Seek and Read, which keep position_ in step with the source. The source is only
 * referenced, so it must outlive the reader and not be moved by others between reads.
 */
#include "platform/riff.h"

#include <algorithm>
#include <cstring>

#include "platform/fileio.h"

namespace plat {

MemoryRiffSource::MemoryRiffSource(std::span<const std::uint8_t> bytes)
    : bytes_(bytes.data()),
      size_(static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX)))
{
}

bool MemoryRiffSource::Seek(std::uint32_t offset)
{
    // The end itself is a valid position, where Read returns 0.
    if (offset > size_) {
        return false;
    }
    position_ = offset;
    return true;
}

std::uint32_t MemoryRiffSource::Read(void* buffer, std::uint32_t count)
{
    // Seek and Read keep position_ at or below size_, so the subtraction cannot wrap. With size 10
    // and position 8, a request for 4 yields 2.
    const std::uint32_t n = std::min(count, size_ - position_);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n) {
        std::memcpy(buffer, bytes_ + position_, n);
    }
    position_ += n;
    return n;
}

namespace {

// Owns the stream and closes it; a copy would close it a second time, hence the deleted copying.
class FileRiffSource final : public RiffSource {
public:
    FileRiffSource(std::FILE* stream, std::uint32_t size) : stream_(stream), size_(size) {}
    ~FileRiffSource() override { std::fclose(stream_); }
    FileRiffSource(const FileRiffSource&) = delete;
    FileRiffSource& operator=(const FileRiffSource&) = delete;

    std::uint32_t Size() const override { return size_; }
    bool Seek(std::uint32_t offset) override
    {
        // The size is checked here because fseek accepts positions beyond the end of a file.
        return offset <= size_ && std::fseek(stream_, static_cast<long>(offset), SEEK_SET) == 0;
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override
    {
        return static_cast<std::uint32_t>(std::fread(buffer, 1, count, stream_));
    }

private:
    std::FILE* stream_;
    std::uint32_t size_;
};

std::uint32_t LittleEndian32(const std::uint8_t* p)
{
    // Built byte by byte, so host byte order and alignment do not matter: "RIFF" gives 0x46464952,
    // as MakeFourCC does.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

}  // namespace

std::unique_ptr<RiffSource> OpenRiffFile(const char* path)
{
    std::FILE* stream = OpenFile(path, "rb");
    if (!stream) {
        return nullptr;
    }
    const std::int64_t length = FileLength(stream);
    if (length < 0 || length > std::int64_t{UINT32_MAX}) {
        // No source owns the stream yet, so it is closed here.
        std::fclose(stream);
        return nullptr;
    }
    return std::make_unique<FileRiffSource>(stream, static_cast<std::uint32_t>(length));
}

RiffResult RiffReader::Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find)
{
    // 64-bit ends: a size near 4 GB must not wrap around to an earlier offset.
    std::uint64_t end = source_.Size();
    if (parent) {
        end = std::min(end, std::uint64_t{parent->dataOffset} + parent->size);
    }
    const std::uint32_t wantedId = find == RiffFind::Riff   ? kFourCCRiff
                                   : find == RiffFind::List ? kFourCCList
                                                            : chunk.id;
    std::uint64_t at = position_;
    for (;;) {
        if (at + 8 > end) {
            // With end at 100, a position of 100 means nothing is left, while 95 leaves 5 bytes of
            // a cut header.
            return at >= end ? RiffResult::ChunkNotFound : RiffResult::CannotRead;
        }
        std::uint8_t header[12];
        if (!Seek(static_cast<std::uint32_t>(at)) || Read(header, 8) != 8) {
            return RiffResult::CannotRead;
        }
        const std::uint32_t id = LittleEndian32(header);
        const std::uint32_t size = LittleEndian32(header + 4);
        const bool container = id == kFourCCRiff || id == kFourCCList;
        std::uint32_t formType = 0;
        if (container) {
            // The form type counts in the size, so a container smaller than 4 cannot hold one.
            if (size < 4 || at + 12 > end || Read(header + 8, 4) != 4) {
                return RiffResult::CannotRead;
            }
            formType = LittleEndian32(header + 8);
        }
        bool match = true;
        if (find != RiffFind::Next) {
            match = id == wantedId && (find == RiffFind::Chunk || formType == chunk.formType);
        }
        // The chunk is both search key and result; it is written only on a match, so a failed
        // search leaves the key intact.
        if (match) {
            chunk.id = id;
            chunk.size = size;
            chunk.formType = formType;
            chunk.dataOffset = static_cast<std::uint32_t>(at + 8);
            return RiffResult::Ok;
        }
        // Data of 5 bytes at a header offset of 20 leads to 20 + 8 + 5 + 1 = 34. A container that
        // does not match is skipped whole, without a search inside it.
        at += 8 + std::uint64_t{size} + (size & 1u);
    }
}

RiffResult RiffReader::Ascend(const RiffChunk& chunk)
{
    std::uint64_t end = std::uint64_t{chunk.dataOffset} + chunk.size;
    if (end > source_.Size()) {
        return RiffResult::CannotSeek;
    }
    // A last chunk often lacks its pad byte; the end of the file will do.
    end = std::min<std::uint64_t>(end + (chunk.size & 1u), source_.Size());
    if (!Seek(static_cast<std::uint32_t>(end))) {
        return RiffResult::CannotSeek;
    }
    return RiffResult::Ok;
}

bool RiffReader::Seek(std::uint32_t offset)
{
    if (!source_.Seek(offset)) {
        return false;
    }
    position_ = offset;
    return true;
}

std::uint32_t RiffReader::Read(void* buffer, std::uint32_t count)
{
    const std::uint32_t n = source_.Read(buffer, count);
    // Advances by what came, not by what was asked for, so Tell stays right after a short read.
    position_ += n;
    return n;
}

}  // namespace plat
