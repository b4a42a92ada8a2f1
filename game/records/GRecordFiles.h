#pragma once
// The file operations the save files go through. A save is made in memory,
// written to a temporary file beside its target, put on the disk and renamed
// over the target, so that a failed or interrupted save leaves the previous
// file whole. Tests derive from it to make any step fail.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class GRecordFiles {
public:
    virtual ~GRecordFiles();

    // The one that works on the disk (one temporary file at a time: main
    // thread only).
    static GRecordFiles& Disk();

    virtual bool Exists(const std::string& path);
    // The whole file; false when it cannot be opened or read.
    virtual bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes);
    virtual bool CreateFolder(const std::string& path);
    // Creates (or empties) the temporary file and opens it for writing.
    virtual bool OpenTemporary(const std::string& path);
    virtual bool WriteTemporary(std::span<const std::uint8_t> bytes);
    // Puts the bytes on the disk and closes the file.
    virtual bool CloseTemporary();
    virtual bool Rename(const std::string& from, const std::string& to);
    virtual bool Remove(const std::string& path);

    // Writes `bytes` into `temp` (removed again on failure). True when the
    // whole file is on the disk.
    bool WriteWhole(const std::string& temp, std::span<const std::uint8_t> bytes);

private:
    std::FILE* temp_ = nullptr;
};

// The folder part of a path, separator included ("" when it has none).
std::string FolderOf(const std::string& path);
