/*
 * Reads files through a read-ahead buffer and writes them through a temporary file that replaces
 * the target on Close. While reading, the stream runs ahead of the caller, so the position the
 * caller sees is counted separately, and Seek has to drop the buffer. While writing, a failed
 * write is remembered until Close, which then discards the temporary file and leaves the target
 * alone.
 */
#include "engine/core/j4File.h"

#include <algorithm>
#include <cstring>

#include "platform/debug.h"
#include "platform/fileio.h"

j4File::~j4File()
{
    // This completes a pending write too, but its result is lost; a caller that needs to know must
    // call Close itself.
    Close();
}

bool j4File::Open(const char* path, int mode)
{
    // Finishes the file still open before its paths are overwritten, even if the new arguments are
    // then rejected.
    Close();
    if (!path || !*path || (mode != ModeRead && mode != ModeWrite)) {
        return false;
    }
    mode_ = mode;
    failed_ = false;
    if (mode == ModeRead) {
        stream_ = plat::OpenFile(path, "rb");
        readLength_ = stream_ ? std::max<std::int64_t>(plat::FileLength(stream_), 0) : 0;
        readPosition_ = 0;
        ahead_ = aheadEnd_ = 0;
        hitEnd_ = false;
        return stream_ != nullptr;
    }
    path_ = path;
    tempPath_ = path_ + ".tmp";
    stream_ = plat::OpenFile(tempPath_.c_str(), "wb");
    if (!stream_) {
        plat::DebugPrintf("j4File: cannot create %s\n", path);
        return false;
    }
    return true;
}

std::size_t j4File::Read(void* buffer, std::size_t n)
{
    if (!stream_ || mode_ != ModeRead || n == 0) {
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < n) {
        // The stream stands past the buffered bytes, so these must be used up before anything is
        // read from it directly.
        if (ahead_ == aheadEnd_) {
            const std::size_t want = n - got;
            if (want >= kReadAhead) {
                // A large read goes straight into the caller's memory.
                const std::size_t direct = std::fread(out + got, 1, want, stream_);
                got += direct;
                if (direct < want) {
                    break;
                }
                continue;
            }
            if (!Refill()) {
                break;
            }
        }
        const std::size_t take = std::min(n - got, aheadEnd_ - ahead_);
        std::memcpy(out + got, buffer_.get() + ahead_, take);
        ahead_ += take;
        got += take;
    }
    // The end shows only on a short read: taking exactly 10 bytes from a 10-byte file still leaves
    // StateReading, and the next Read returns 0 and sets StateEnd.
    hitEnd_ = hitEnd_ || got < n;
    readPosition_ += static_cast<std::int64_t>(got);
    return got;
}

bool j4File::Refill()
{
    if (!buffer_) {
        // Made on the first small read, so a file read in large pieces never needs it.
        buffer_ = std::make_unique<char[]>(kReadAhead);
    }
    ahead_ = 0;
    aheadEnd_ = std::fread(buffer_.get(), 1, kReadAhead, stream_);
    return aheadEnd_ > 0;
}

std::size_t j4File::Write(const void* buffer, std::size_t n)
{
    if (!stream_ || mode_ != ModeWrite || n == 0) {
        return 0;
    }
    const std::size_t written = std::fwrite(buffer, 1, n, stream_);
    if (written != n) {
        // Stays set until the next Open; later successful writes do not clear it.
        failed_ = true;
    }
    return written;
}

bool j4File::Seek(std::int64_t offset, int origin)
{
    static constexpr int kWhence[] = {SEEK_CUR, SEEK_SET, SEEK_END};
    if (!stream_ || origin < FromCurrent || origin > FromEnd) {
        return false;
    }
    if (mode_ == ModeRead) {
        // The stream stands at the end of the read-ahead, not at the
        // position the reader sees.
        std::int64_t target = offset;
        if (origin == FromCurrent) {
            target += readPosition_;
        } else if (origin == FromEnd) {
            const std::int64_t length = plat::FileLength(stream_);
            if (length < 0) {
                return false;
            }
            target += length;
        }
        // Each origin has been turned into an absolute offset by now. On failure the buffer and
        // position are kept.
        if (target < 0 || fseeko(stream_, static_cast<off_t>(target), SEEK_SET) != 0) {
            return false;
        }
        ahead_ = aheadEnd_ = 0;
        hitEnd_ = false;
        readPosition_ = target;
        return true;
    }
    // The table is indexed by origin, so its order must match the origin constants.
    return fseeko(stream_, static_cast<off_t>(offset), kWhence[origin]) == 0;
}

int j4File::GetState()
{
    if (!stream_) {
        return StateClosed;
    }
    if (mode_ == ModeWrite) {
        return StateWriting;
    }
    return hitEnd_ ? StateEnd : StateReading;
}

std::int64_t j4File::Tell()
{
    if (!stream_) {
        return 0;
    }
    return mode_ == ModeRead ? readPosition_ : static_cast<std::int64_t>(ftello(stream_));
}

std::uint64_t j4File::Remaining()
{
    if (!stream_ || mode_ != ModeRead) {
        return 0;
    }
    // After a seek to 150 in a 100-byte file this gives 0; the plain difference would wrap to a
    // huge unsigned number.
    return readLength_ > readPosition_ ? static_cast<std::uint64_t>(readLength_ - readPosition_) : 0;
}

bool j4File::Close()
{
    if (!stream_) {
        return false;
    }
    // Closing flushes buffered data, so a full disk may show up only here; the replacement below
    // has to wait for this result.
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    buffer_.reset();
    ahead_ = aheadEnd_ = 0;
    hitEnd_ = false;
    if (mode_ != ModeWrite) {
        return closed;
    }
    // The tests run left to right, so the target is not touched unless the writes and the close
    // succeeded.
    bool kept = closed && !failed_ && plat::ReplaceFile(tempPath_.c_str(), path_.c_str());
    if (!kept) {
        plat::DebugPrintf("j4File: writing %s failed; the previous file is kept\n", path_.c_str());
        plat::RemoveFile(tempPath_.c_str());
    }
    path_.clear();
    tempPath_.clear();
    return kept;
}
