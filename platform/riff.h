#pragma once
// RIFF chunk reading in the manner of the multimedia file functions: descend
// into a chunk (the next one, or the next with a given id or form type),
// ascend out of it past its pad byte, seek and read. The bytes come from a
// RiffSource: a file on disk, a memory block, or whatever the framework's
// file class feeds through its own adapter.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

namespace plat {

constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

// Random-access bytes of one RIFF file.
class RiffSource {
public:
    virtual ~RiffSource() = default;
    // Total length in bytes.
    virtual std::uint32_t Size() const = 0;
    // Absolute position; false (without moving) beyond the end.
    virtual bool Seek(std::uint32_t offset) = 0;
    // Reads up to `count` bytes at the current position; returns how many came.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
};

// Bytes held by the caller, who keeps them alive while the source is used.
class MemoryRiffSource final : public RiffSource {
public:
    explicit MemoryRiffSource(std::span<const std::uint8_t> bytes);
    std::uint32_t Size() const override { return size_; }
    bool Seek(std::uint32_t offset) override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;

private:
    const std::uint8_t* bytes_;
    std::uint32_t size_;
    std::uint32_t position_ = 0;
};

// A file of the system's own path form, read through a C stream; null when it
// cannot be opened or is 4 GB or longer.
std::unique_ptr<RiffSource> OpenRiffFile(const char* path);

// One chunk as Descend found it.
struct RiffChunk {
    std::uint32_t id = 0;
    // Bytes of the chunk's data, without the header and the pad byte; for
    // "RIFF" and "LIST" chunks the form type counts in it.
    std::uint32_t size = 0;
    // Form type of a "RIFF" or "LIST" chunk, else 0.
    std::uint32_t formType = 0;
    // Offset of the data (for "RIFF" and "LIST", of the form type).
    std::uint32_t dataOffset = 0;
};

enum class RiffResult {
    Ok,
    ChunkNotFound,  // the search reached the end of the parent or of the file
    CannotRead,     // a header or form type is cut short
    CannotSeek,     // the position lies beyond the end of the file
};

// What Descend looks for.
enum class RiffFind {
    Next,   // whatever chunk comes next
    Chunk,  // the next chunk with chunk.id
    Riff,   // the next "RIFF" chunk with chunk.formType
    List,   // the next "LIST" chunk with chunk.formType
};

inline constexpr std::uint32_t kFourCCRiff = MakeFourCC('R', 'I', 'F', 'F');
inline constexpr std::uint32_t kFourCCList = MakeFourCC('L', 'I', 'S', 'T');

class RiffReader {
public:
    explicit RiffReader(RiffSource& source) : source_(source) {}

    // Reads chunk headers from the current position, skipping the chunks that
    // do not match, and stops inside the match: at its data, or just past
    // the form type of a "RIFF" or "LIST" chunk. With a parent the search
    // stays within the parent's data. On failure the position is undefined.
    RiffResult Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find);
    // Moves just past the end of the chunk and its pad byte (after odd sizes).
    RiffResult Ascend(const RiffChunk& chunk);

    bool Seek(std::uint32_t offset);
    std::uint32_t Tell() const { return position_; }
    // Reads up to `count` bytes; returns how many came.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    std::uint32_t Size() const { return source_.Size(); }

private:
    RiffSource& source_;
    std::uint32_t position_ = 0;
};

}  // namespace plat
