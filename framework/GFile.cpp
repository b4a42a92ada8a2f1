/*
 * Holds a C stream with its name and a cached length, and does its reading, writing and seeking
 * through them. Open and Create both go through OpenStream, which marks the file open only once
 * its length is known. Seek is bounded by the cached length, so Write and SetSize refresh it
 * through RefreshLength. Exists and Delete work from a path and leave this object's own stream
 * alone.
 */
#include "framework/GFile.h"

#include <cstring>
#include <limits>
#include <memory>

#include "platform/debug.h"
#include "platform/fileio.h"

GFile::~GFile()
{
    if (stream_) {
        std::fclose(stream_);
    }
}

bool GFile::OpenStream(const char* path, const char* mode)
{
    // The old file is closed before the new path is checked, so a path refused below leaves the
    // object closed.
    if (open_) {
        Close();
    }
    if (!path || !*path) {
        return false;
    }
    if (std::strlen(path) > kMaxName) {
        plat::DebugPrintf("GFile: path longer than %zu characters: %.64s...\n", kMaxName, path);
        return false;
    }
    std::FILE* stream = plat::OpenFile(path, mode);
    if (!stream) {
        return false;
    }
    stream_ = stream;
    name_ = path;
    if (!RefreshLength()) {
        plat::DebugPrintf("GFile: cannot use %s (too large or unreadable)\n", path);
        // Close refuses while open_ is false, so the fields are put back by hand.
        std::fclose(stream_);
        stream_ = nullptr;
        name_.clear();
        length_ = 0;
        return false;
    }
    open_ = true;
    return true;
}

bool GFile::RefreshLength()
{
    // Bytes still in the stream's buffer must reach the file first, or the length would miss them.
    std::fflush(stream_);
    const std::int64_t length = plat::FileLength(stream_);
    // Sizes and positions are signed 32-bit throughout.
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    length_ = static_cast<std::int32_t>(length);
    return true;
}

bool GFile::Open(const char* path, bool readOnly)
{
    // A missing file is refused before OpenStream runs, so a file that is already open stays open.
    if (!Exists(path)) {
        return false;
    }
    return OpenStream(path, readOnly ? "rb" : "r+b");
}

bool GFile::Create(const char* path)
{
    return OpenStream(path, "w+b");
}

bool GFile::SetSize(std::int32_t size)
{
    if (!open_ || size < 0) {
        return false;
    }
    // Pending writes go out before the size changes; written later, they could lengthen the file
    // again.
    std::fflush(stream_);
    if (!plat::SetFileLength(stream_, size)) {
        return false;
    }
    return RefreshLength();
}

bool GFile::Tell(std::uint32_t& position)
{
    if (!open_) {
        return false;
    }
    const long at = std::ftell(stream_);
    if (at < 0) {
        return false;
    }
    position = static_cast<std::uint32_t>(at);
    return true;
}

bool GFile::Seek(std::int32_t position)
{
    if (!open_) {
        return false;
    }
    // With a length of 100, both -1 and 100 go to the end, and 101 is refused.
    if (position == -1) {
        position = length_;
    }
    if (position < 0 || position > length_) {
        return false;
    }
    // A successful fseek also clears the end-of-file mark and lets a "+" stream change between
    // reading and writing, as C requires.
    return std::fseek(stream_, position, SEEK_SET) == 0;
}

bool GFile::ReadPartial(void* buffer, std::uint32_t& count)
{
    if (!open_ || (!buffer && count != 0)) {
        return false;
    }
    const std::uint32_t wanted = count;
    // With 40 bytes left and 100 wanted, count becomes 40 and the result is false. A count of 0
    // succeeds on an open file, even with a null buffer.
    count = static_cast<std::uint32_t>(std::fread(buffer, 1, wanted, stream_));
    return count == wanted;
}

bool GFile::Read(void* buffer, std::uint32_t count)
{
    return ReadPartial(buffer, count);
}

bool GFile::Write(const void* buffer, std::uint32_t count)
{
    if (!open_ || (!buffer && count != 0)) {
        return false;
    }
    const bool whole = std::fwrite(buffer, 1, count, stream_) == count;
    // The length is refreshed even after a short write, since part of the data may have extended
    // the file. Its flush also allows a read to follow the write directly.
    return RefreshLength() && whole;
}

bool GFile::Flush()
{
    if (!open_) {
        return false;
    }
    std::fflush(stream_);
    return true;
}

bool GFile::Close()
{
    if (!open_) {
        return false;
    }
    std::fflush(stream_);
    std::fclose(stream_);
    stream_ = nullptr;
    open_ = false;
    name_.clear();
    length_ = 0;
    return true;
}

bool GFile::Exists(const char* path)
{
    return plat::FileExists(path);
}

bool GFile::Delete(const char* path, bool wipe)
{
    if (!Exists(path)) {
        return false;
    }
    bool result = true;
    // The wipe uses a file object of its own, so this one keeps its state.
    GFile target;
    // Open with "r+b" lets the zeros land on the existing bytes; Create would empty the file first
    // and leave nothing to overwrite.
    if (wipe && target.Open(path, false)) {
        constexpr std::uint32_t kBlock = 1024;
        static const unsigned char zeros[kBlock] = {};
        const std::int32_t size = target.GetSize();
        // A size of 3000 takes two blocks of 1024 and then 952 bytes.
        for (std::int32_t i = 0; i < size / static_cast<std::int32_t>(kBlock) && result; ++i) {
            result = target.Write(zeros, kBlock);
        }
        if (result) {
            result = target.Write(zeros, static_cast<std::uint32_t>(size) % kBlock);
        }
        // Closed before the removal, because Windows normally refuses to remove an open file.
        target.Close();
    }
    // The removal is tried even after a failed wipe, but the result then stays false.
    if (!plat::RemoveFile(path)) {
        result = false;
    }
    return result;
}

bool GFile::ReadLine(std::string& line)
{
    line.clear();
    std::uint32_t start = 0;
    if (!open_ || !Tell(start)) {
        return false;
    }
    // One byte more than the longest line and its line end, so that the LF
    // of a CR LF pair is seen even after the longest line.
    constexpr std::uint32_t kWindow = kMaxLine + 2;
    char buffer[kWindow];
    std::uint32_t got = kWindow;
    // A short read is normal near the end of the file, so got is checked instead of the result.
    ReadPartial(buffer, got);
    if (got == 0) {
        return false;
    }
    // A window that isn't full reached the end of the file, so text without a line end in it is
    // the last line.
    const bool atEnd = got < kWindow;
    std::uint32_t length = 0;
    while (length < got && buffer[length] != '\r' && buffer[length] != '\n') {
        ++length;
    }
    std::uint32_t ending = 0;  // line-end characters to consume
    if (length < got) {
        ending = 1;
        // A CR counts alone unless an LF follows it. After 255 characters the pair sits at indexes
        // 255 and 256, the last two of the window.
        if (buffer[length] == '\r' && length + 1 < got && buffer[length + 1] == '\n') {
            ending = 2;
        }
    } else if (!atEnd) {
        // 257 is above kMaxLine, so the check below refuses the line.
        length = kWindow;  // no line end in sight
    }
    if (length > kMaxLine) {
        plat::DebugPrintf("GFile: line longer than %zu characters in %s\n", kMaxLine, name_.c_str());
        // Going back to the line's start means the refused line isn't consumed, and calling again
        // meets it again.
        Seek(static_cast<std::int32_t>(start));
        return false;
    }
    // The read went past the line, so the position is set just behind its end: "ab" with CR LF at
    // position 10 gives 10 + 2 + 2 = 14.
    if (!Seek(static_cast<std::int32_t>(start + length + ending))) {
        return false;
    }
    line.assign(buffer, length);
    line += "\r\n";
    return true;
}

bool GFile::WriteString(const char* text)
{
    if (!text) {
        return false;
    }
    return Write(text, static_cast<std::uint32_t>(std::strlen(text)));
}
