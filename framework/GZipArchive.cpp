/*
 * Opens zip archives through minizip, with file callbacks that read through a buffer. Open walks
 * the directory once and records each entry's position under its folded name; OpenFile looks a
 * name up, jumps to that position and makes an entry object from what it finds there. Archive and
 * entries work on one shared state, and Close clears the handle inside it, so that entries which
 * outlive the archive notice.
 */
#include "framework/GZipArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "framework/GFileCompress.h"
#include "framework/GZipShared.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

// minizip reads its headers a few bytes at a time and seeks before nearly
// every read; straight on a C stream each of those seeks is a system call.
// This reader keeps one window of the file and moves only its own position,
// so indexing a directory or opening an entry reads the file in a few large
// blocks.
class BufferedZipFile {
public:
    // Also the limit from which a read goes straight to the caller's memory.
    static constexpr std::size_t kWindow = 32 * 1024;

    // Takes over the stream; the destructor closes it.
    BufferedZipFile(std::FILE* stream, std::uint64_t length) : stream_(stream), length_(length) {}
    ~BufferedZipFile() { std::fclose(stream_); }
    BufferedZipFile(const BufferedZipFile&) = delete;
    BufferedZipFile& operator=(const BufferedZipFile&) = delete;

    // Each round either copies what the window holds at the position, reads a large remainder
    // directly, or refills the window and tries again. Fewer bytes than asked for come back at the
    // end of the file or after a failure.
    std::size_t Read(unsigned char* out, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size && position_ < length_) {
            // The window holds the file's bytes from start_ up to start_ + filled_. Before the
            // first fill filled_ is 0, so this test fails and the window gets loaded.
            if (position_ >= start_ && position_ < start_ + filled_) {
                const std::size_t offset = static_cast<std::size_t>(position_ - start_);
                const std::size_t n = std::min(size - done, filled_ - offset);
                std::memcpy(out + done, window_.get() + offset, n);
                done += n;
                position_ += n;
                continue;
            }
            // Large reads (entry data) bypass the window.
            if (size - done >= kWindow) {
                // The window and its bounds stay untouched, so its contents remain valid for later
                // small reads.
                const std::size_t n = ReadAt(position_, out + done, size - done);
                done += n;
                position_ += n;
                if (n == 0) {
                    break;
                }
                continue;
            }
            // Allocated at the first small read, and not zeroed because ReadAt overwrites it.
            if (!window_) {
                window_ = std::make_unique_for_overwrite<unsigned char[]>(kWindow);
            }
            // minizip looks for the directory's end backwards from the end of
            // the file: a read before the window gets a window that ends
            // where the read does.
            if (position_ < start_) {
                // With a window at 100000, a 4-byte read at 99000 ends at 99004, so the new window
                // starts at 66236. The remainder is smaller than a window here, so the new range
                // still covers the position.
                const std::uint64_t end = position_ + (size - done);
                start_ = end > kWindow ? end - kWindow : 0;
            } else {
                start_ = position_;
            }
            filled_ = ReadAt(start_, window_.get(), kWindow);
            // Without this exit a failed refill would repeat forever.
            if (filled_ == 0) {
                break;
            }
        }
        return done;
    }

    // Moves only the logical position and touches no file. A position past the end is accepted;
    // Read then returns 0.
    bool Seek(std::uint64_t offset, int origin)
    {
        std::uint64_t base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
            base = position_;
        } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
            base = length_;
        } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
            return false;
        }
        // Unsigned addition wraps, so a negative offset converted to 64 bits still steps
        // backwards.
        position_ = base + offset;
        return true;
    }

    std::uint64_t Tell() const { return position_; }
    bool Failed() const { return failed_; }

private:
    std::size_t ReadAt(std::uint64_t offset, unsigned char* out, std::size_t size)
    {
        // fseek takes a long, which has only 32 bits on some platforms; an offset it cannot hold
        // counts as a failure instead of being cut.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
            std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) {
            failed_ = true;
            return 0;
        }
        const std::size_t n = std::fread(out, 1, size, stream_);
        // A short read at the end of the file is normal; only a stream error sets the flag, which
        // then stays set for ErrorBuffered to report.
        if (n < size && std::ferror(stream_)) {
            failed_ = true;
        }
        return n;
    }

    std::FILE* stream_;
    std::uint64_t length_;
    // Where the next Read starts. The C stream's own position is unrelated, since ReadAt seeks
    // before each read.
    std::uint64_t position_ = 0;
    std::uint64_t start_ = 0;
    std::unique_ptr<unsigned char[]> window_;
    std::size_t filled_ = 0;
    bool failed_ = false;
};

voidpf ZCALLBACK OpenBuffered(voidpf, const void* path, int mode)
{
    // Anything but plain reading is refused, which is why the write callback never has work to do.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || path == nullptr) {
        return nullptr;
    }
    std::FILE* stream = plat::OpenFile(static_cast<const char*>(path), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    const std::int64_t length = plat::FileLength(stream);
    if (length < 0) {
        // No BufferedZipFile owns the stream yet, so it must be closed here.
        std::fclose(stream);
        return nullptr;
    }
    // minizip keeps this pointer as its stream handle until CloseBuffered deletes it.
    return new BufferedZipFile(stream, static_cast<std::uint64_t>(length));
}

uLong ZCALLBACK ReadBuffered(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(static_cast<BufferedZipFile*>(stream)->Read(static_cast<unsigned char*>(buffer), size));
}

uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellBuffered(voidpf, voidpf stream)
{
    return static_cast<BufferedZipFile*>(stream)->Tell();
}

long ZCALLBACK SeekBuffered(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    return static_cast<BufferedZipFile*>(stream)->Seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK CloseBuffered(voidpf, voidpf stream)
{
    delete static_cast<BufferedZipFile*>(stream);
    return 0;
}

int ZCALLBACK ErrorBuffered(voidpf, voidpf stream)
{
    return static_cast<BufferedZipFile*>(stream)->Failed() ? 1 : 0;
}

}  // namespace

GZipArchive::~GZipArchive()
{
    Close();
}

bool GZipArchive::IsOpen() const
{
    return shared_ && shared_->handle;
}

bool GZipArchive::Open(const char* path)
{
    Close();
    if (!path || !*path) {
        return false;
    }
    // The callbacks stand in the order of the structure's fields. The final null is the user
    // pointer that minizip passes as their first argument, which they ignore.
    zlib_filefunc64_def io{OpenBuffered, ReadBuffered, WriteNothing, TellBuffered,
                           SeekBuffered, CloseBuffered, ErrorBuffered, nullptr};
    unzFile handle = unzOpen2_64(path, &io);
    if (!handle) {
        plat::DebugPrintf("GZipArchive: cannot open %s\n", path);
        return false;
    }
    auto shared = std::make_shared<GZipShared>();
    shared->handle = handle;
    // Index every entry once, so that look-ups cost no directory walk.
    std::vector<char> name;
    // An error partway ends the walk; entries indexed up to then can still be opened.
    for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        // The first query yields only the name's length and the second fetches the text. The extra
        // byte holds the terminator: a 12-character name needs 13.
        name.assign(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            break;
        }
        unz64_file_pos pos;
        if (unzGetFilePos64(handle, &pos) != UNZ_OK) {
            break;
        }
        // try_emplace leaves an existing key alone, so the first entry of a name stays.
        shared->index.try_emplace(GZipShared::Fold(std::string_view(name.data(), info.size_filename)), pos);
    }
    shared_ = std::move(shared);
    return true;
}

GFileCompress* GZipArchive::OpenFile(const char* name)
{
    if (!IsOpen() || !name) {
        return nullptr;
    }
    // Folded as the index keys were, so "Data\Map.TXT" finds "data/map.txt".
    const auto it = shared_->index.find(GZipShared::Fold(name));
    if (it == shared_->index.end()) {
        return nullptr;
    }
    unz64_file_pos pos = it->second;
    unzFile handle = shared_->handle;
    // Zero-filled and passed with one byte less than their size, so both texts stay terminated
    // even when cut to 255 characters.
    char entryName[256] = {};
    char comment[256] = {};
    unz_file_info64 info;
    if (unzGoToFilePos64(handle, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(handle, &info, entryName, sizeof entryName - 1, nullptr, 0, comment,
                                sizeof comment - 1) != UNZ_OK) {
        return nullptr;
    }
    // Sizes are signed 32-bit for every reader.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(std::numeric_limits<std::int32_t>::max())) {
        plat::DebugPrintf("GZipArchive: entry %s is too large\n", name);
        return nullptr;
    }
    // The unpacked size has been checked above; the packed size has not, so it is capped at what
    // 32 bits hold.
    return new GFileCompress(shared_, pos.pos_in_zip_directory, pos.num_of_file, entryName, comment,
                             static_cast<std::uint32_t>(info.uncompressed_size),
                             static_cast<std::uint32_t>(std::min<ZPOS64_T>(info.compressed_size, UINT32_MAX)));
}

bool GZipArchive::Close()
{
    // Returning early when nothing is open lets Open and the destructor call this unconditionally.
    if (!IsOpen()) {
        return false;
    }
    unzClose(shared_->handle);
    // Entries may still hold the shared state, so resetting our own pointer would not tell them;
    // the null handle does.
    shared_->handle = nullptr;
    shared_->reader = nullptr;
    shared_.reset();
    return true;
}
