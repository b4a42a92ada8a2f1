/*
 * Thin wrappers over C and POSIX file calls. Paths pass through ResolvePath first, and a failed
 * system call comes back as null, false or -1.
 */
#include "platform/fileio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace plat {

std::FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode) {
        return nullptr;
    }
    std::FILE* stream = std::fopen(ResolvePath(path).c_str(), mode);
    struct stat st;
    // A folder opens for reading on Linux; it is not a file all the same.
    if (stream && (::fstat(::fileno(stream), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

bool FileExists(const char* path)
{
    if (!path || !*path) {
        return false;
    }
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

std::int64_t FileLength(std::FILE* stream)
{
    struct stat st;
    if (!stream || ::fstat(::fileno(stream), &st) != 0) {
        return -1;
    }
    return st.st_size;
}

bool SetFileLength(std::FILE* stream, std::int64_t length)
{
    // This acts on the descriptor, beneath the stream's buffer: bytes not yet flushed are
    // untouched and the stream position stays put.
    return stream && length >= 0 && ::ftruncate(::fileno(stream), length) == 0;
}

bool RemoveFile(const char* path)
{
    return path && *path && std::remove(ResolvePath(path).c_str()) == 0;
}

bool CreateFolder(const char* path)
{
    if (!path || !*path) {
        return false;
    }
    const std::string real = ResolvePath(path);
    if (::mkdir(real.c_str(), 0777) == 0) {
        return true;
    }
    struct stat st;
    // errno must be tested before stat, which may overwrite it. A plain file of that name also
    // gives EEXIST, and S_ISDIR turns it down.
    return errno == EEXIST && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace plat

namespace plat {

bool ReplaceFile(const char* from, const char* to)
{
    return from && to && std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool SyncFile(std::FILE* stream)
{
    // The flush comes first because fsync covers only bytes that have left the stream's buffer.
    return stream && std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
}

}  // namespace plat
