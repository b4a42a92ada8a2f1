#include "engine/core/j4File.h"

#include <algorithm>

#include "platform/debug.h"
#include "platform/fileio.h"

j4File::~j4File()
{
    Close();
}

bool j4File::Open(const char* path, int mode)
{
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
    const std::size_t got = std::fread(buffer, 1, n, stream_);
    readPosition_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t j4File::Write(const void* buffer, std::size_t n)
{
    if (!stream_ || mode_ != ModeWrite || n == 0) {
        return 0;
    }
    const std::size_t written = std::fwrite(buffer, 1, n, stream_);
    if (written != n) {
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
    if (fseeko(stream_, static_cast<off_t>(offset), kWhence[origin]) != 0) {
        return false;
    }
    if (mode_ == ModeRead) {
        readPosition_ = static_cast<std::int64_t>(ftello(stream_));
    }
    return true;
}

int j4File::GetState()
{
    if (!stream_) {
        return StateClosed;
    }
    if (mode_ == ModeWrite) {
        return StateWriting;
    }
    return std::feof(stream_) ? StateEnd : StateReading;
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
    return readLength_ > readPosition_ ? static_cast<std::uint64_t>(readLength_ - readPosition_) : 0;
}

bool j4File::Close()
{
    if (!stream_) {
        return false;
    }
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (mode_ != ModeWrite) {
        return closed;
    }
    bool kept = closed && !failed_ && plat::ReplaceFile(tempPath_.c_str(), path_.c_str());
    if (!kept) {
        plat::DebugPrintf("j4File: writing %s failed; the previous file is kept\n", path_.c_str());
        plat::RemoveFile(tempPath_.c_str());
    }
    path_.clear();
    tempPath_.clear();
    return kept;
}
