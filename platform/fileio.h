#pragma once
// The few file-system calls the framework's files need beyond the C streams.
// Every path is of the system's own form and goes through ResolvePath.
#include <cstdint>
#include <cstdio>

namespace plat {

// fopen of the resolved path; null on failure and for a folder.
std::FILE* OpenFile(const char* path, const char* mode);

// True when the path names an existing file or directory.
bool FileExists(const char* path);

// Length in bytes of an open stream's file (after the caller flushed it), or
// -1 when it cannot be read.
std::int64_t FileLength(std::FILE* stream);

// Truncates or extends an open stream's file to `length` bytes.
bool SetFileLength(std::FILE* stream, std::int64_t length);

// Removes a file.
bool RemoveFile(const char* path);

// Creates a folder (its parent must exist). True when it was created or is
// there already.
bool CreateFolder(const char* path);

}  // namespace plat

namespace plat {

// Renames `from` over `to` in one step (both in the same folder).
bool ReplaceFile(const char* from, const char* to);

// Flushes an open stream and asks the system to put its bytes on the disk, so
// that a file renamed over another afterwards is whole after a crash.
bool SyncFile(std::FILE* stream);

}  // namespace plat
