/*
 * Serves reads from a caller's block of memory, at a position that Seek sets and the reads
 * advance. Calls that would open, create, change or delete a file return false and do nothing. The
 * bytes are not copied, so the block must outlive the object.
 */
#pragma once
// A read-only GFileBasic over bytes in memory, for readers that take any file.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/GFileBasic.h"

namespace testkit {

class MemoryFile : public GFileBasic {
public:
    MemoryFile(const void* data, std::size_t size, std::string name = "memory")
        : data_(static_cast<const unsigned char*>(data)), size_(size), name_(std::move(name))
    {
    }

    bool Open(const char*, bool) override { return false; }
    bool Create(const char*) override { return false; }
    const char* GetName() const override { return name_.c_str(); }
    bool SetSize(std::int32_t) override { return false; }
    std::int32_t GetSize() const override { return static_cast<std::int32_t>(std::min<std::size_t>(size_, INT32_MAX)); }
    bool Tell(std::uint32_t& position) override
    {
        position = static_cast<std::uint32_t>(at_);
        return true;
    }
    bool Seek(std::int32_t position) override
    {
        // -1 stands for the end. With 10 bytes, Seek(-1) and Seek(10) both go to 10, while
        // Seek(11) and Seek(-2) fail and leave the position alone.
        const std::int64_t to = position == -1 ? GetSize() : position;
        if (to < 0 || to > GetSize()) {
            return false;
        }
        at_ = static_cast<std::size_t>(to);
        return true;
    }
    bool ReadPartial(void* buffer, std::uint32_t& count) override
    {
        // Seek and the reads keep at_ within size_, so this can't wrap. At 8 of 10 bytes, a
        // request for 4 copies 2, sets count to 2 and returns false.
        const std::size_t n = std::min<std::size_t>(count, size_ - at_);
        if (n) {
            std::memcpy(buffer, data_ + at_, n);
        }
        at_ += n;
        // Compared before count is overwritten with the bytes copied.
        const bool whole = n == count;
        count = static_cast<std::uint32_t>(n);
        return whole;
    }
    bool Read(void* buffer, std::uint32_t count) override { return ReadPartial(buffer, count); }
    bool Write(const void*, std::uint32_t) override { return false; }
    bool Flush() override { return false; }
    bool Close() override { return true; }
    bool Exists(const char*) override { return false; }
    bool Delete(const char*, bool) override { return false; }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string name_;
};

}  // namespace testkit
