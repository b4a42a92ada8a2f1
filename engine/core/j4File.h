#pragma once
// A file on disk behind a C stream. Reading goes through a read-ahead buffer
// of its own (64 KiB), so the binary readers' many small reads cost a copy
// each, not a locked library call. A file written is first
// written under a temporary name beside it and renamed over the old file
// when it is closed after every write succeeded, so a failed or interrupted
// write never destroys the previous file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/j4FileStream.h"

class j4File : public j4FileStream {
public:
    enum Mode : int { ModeRead = 0, ModeWrite = 1 };

    j4File() = default;

    // Opens path (system form) for reading (mode 0) or creates it for writing
    // (mode 1). An open file is closed first. False when it cannot be opened.
    bool Open(const char* path, int mode);

    std::size_t Read(void* buffer, std::size_t n) override;
    // Read, with the common case (the bytes wait in the read-ahead) inline:
    // a graph reader takes its values a few bytes at a time.
    std::size_t ReadBuffered(void* buffer, std::size_t n)
    {
        if (n != 0 && n <= aheadEnd_ - ahead_) {
            std::memcpy(buffer, buffer_.get() + ahead_, n);
            ahead_ += n;
            readPosition_ += static_cast<std::int64_t>(n);
            return n;
        }
        return Read(buffer, n);
    }
    std::size_t Write(const void* buffer, std::size_t n) override;
    bool Seek(std::int64_t offset, int origin) override;
    int GetState() override;
    std::int64_t Tell() override;
    // Closes the stream. A written file replaces the old one only now, and
    // only when every write succeeded; false otherwise.
    bool Close() override;
    std::uint64_t Remaining() override;

    int GetMode() const { return mode_; }
    bool IsOpen() const { return stream_ != nullptr; }

protected:
    ~j4File() override;

private:
    int mode_ = ModeRead;
    std::FILE* stream_ = nullptr;
    bool failed_ = false;       // a write fell short: the file is not kept
    std::string path_;          // the file written
    std::string tempPath_;      // where it is written until Close
    // Reads more of the file into the read-ahead buffer; false at its end.
    bool Refill();

    static constexpr std::size_t kReadAhead = 64 * 1024;

    // While reading: the file's length, taken at Open, and the position, so
    // that the readers' many Remaining and Tell calls cost no system call.
    std::int64_t readLength_ = 0;
    std::int64_t readPosition_ = 0;
    // The read-ahead: bytes [ahead_, aheadEnd_) of buffer_ come next.
    std::unique_ptr<char[]> buffer_;
    std::size_t ahead_ = 0;
    std::size_t aheadEnd_ = 0;
    bool hitEnd_ = false;  // a read asked for more than the file held
};
