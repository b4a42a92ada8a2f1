#pragma once
// The file interface under the binary graph streams and the pixel-map codec:
// a file on disk (j4File) or one entry of a zip archive (j4ZipEntryFile).
#include <cstddef>
#include <cstdint>

#include "engine/core/j4RefClass.h"

class j4FileStream : public j4RefClass {
public:
    // What GetState reports.
    enum State : int {
        StateEnd = 0,      // reading, and the end was reached
        StateReading = 1,
        StateWriting = 2,
        StateClosed = 3,
    };
    // Seek origins.
    enum Origin : int {
        FromCurrent = 0,
        FromStart = 1,
        FromEnd = 2,
    };

    // Reads up to n bytes; the number read (a zip entry answers n or 0).
    virtual std::size_t Read(void* buffer, std::size_t n) = 0;
    // Writes n bytes; the number written (a zip entry answers n or 0).
    virtual std::size_t Write(const void* buffer, std::size_t n) = 0;
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    virtual int GetState() = 0;
    virtual std::int64_t Tell() = 0;
    virtual bool Close() = 0;

    // Bytes left to read from the current position (0 when not reading).
    // Readers bound the lengths and counts they read from a file with it.
    virtual std::uint64_t Remaining() = 0;
};
