#pragma once
// The file interface every loader takes: a file on disk (GFile) or one entry
// of a zip archive (GFileCompress) are read with the same calls.
#include <cstddef>
#include <cstdint>

class GFileBasic {
public:
    virtual ~GFileBasic() = default;

    virtual bool Open(const char* path, bool readOnly) = 0;
    virtual bool Create(const char* path) = 0;
    // The name, zero-terminated (null or empty when there is none).
    virtual const char* GetName() const = 0;
    virtual bool SetSize(std::int32_t size) = 0;
    virtual std::int32_t GetSize() const = 0;
    virtual bool Tell(std::uint32_t& position) = 0;
    // Absolute position from the start; -1 stands for the end.
    virtual bool Seek(std::int32_t position) = 0;
    // Reads up to `count` bytes and stores how many came back in `count`;
    // true only when all were read.
    virtual bool ReadPartial(void* buffer, std::uint32_t& count) = 0;
    // True only when all `count` bytes were read.
    virtual bool Read(void* buffer, std::uint32_t count) = 0;
    virtual bool Write(const void* buffer, std::uint32_t count) = 0;
    virtual bool Flush() = 0;
    virtual bool Close() = 0;
    virtual bool Exists(const char* path) = 0;
    virtual bool Delete(const char* path, bool wipe) = 0;

    // Names and paths hold at most this many characters.
    static constexpr std::size_t kMaxName = 255;
};
