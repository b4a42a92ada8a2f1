#pragma once
// Zip archives as the engine uses them: graph archives (".grf") hold a
// graph's ".znb" entry and its texture pixel maps. Reading goes through the
// framework's GZipArchive (entries found without regard to case, "\" and "/"
// matching); writing adds entries to an archive with minizip, appending to
// an archive that exists already so that repeated writes accumulate.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/j4FileStream.h"
#include "framework/GFileBasic.h"

class GFileCompress;
class GZipArchive;
class j4ZipEntry;

// An archive opened for writing.
class j4ZipArchive {
public:
    j4ZipArchive() = default;
    ~j4ZipArchive();
    j4ZipArchive(const j4ZipArchive&) = delete;
    j4ZipArchive& operator=(const j4ZipArchive&) = delete;

    // Opens the archive for adding entries, creating it when it does not
    // exist. An archive already open is closed first.
    bool Create(const char* path);
    // A new entry of that name, written exactly as given (a "\" stays a
    // "\"); the caller owns it and opens it with OpenForWrite. Null when the
    // archive is not open or the name is empty or longer than 255 characters.
    j4ZipEntry* NewEntry(const char* name);
    // Closes the archive, writing its directory. False when that fails.
    bool Close();

    bool IsOpen() const { return handle_ != nullptr; }
    // The folder part of the archive's path.
    const std::string& GetFolder() const { return folder_; }

private:
    void* handle_ = nullptr;  // minizip's zipFile
    std::string folder_;
};

// One entry being written into a j4ZipArchive. The operations of the file
// interface that make no sense for an entry being written return false.
class j4ZipEntry : public GFileBasic {
public:
    ~j4ZipEntry() override;
    j4ZipEntry(const j4ZipEntry&) = delete;
    j4ZipEntry& operator=(const j4ZipEntry&) = delete;

    // Starts the entry's data: deflate at the default level, no time stamp.
    bool OpenForWrite();
    // Ends the entry's data.
    bool CloseEntry();

    const char* GetName() const override { return name_.c_str(); }
    std::int32_t GetSize() const override { return 0; }
    bool Tell(std::uint32_t&) override { return false; }
    bool Write(const void* buffer, std::uint32_t count) override;
    bool Close() override { return CloseEntry(); }

    bool Open(const char*, bool) override { return false; }
    bool Create(const char*) override { return false; }
    bool SetSize(std::int32_t) override { return false; }
    bool Seek(std::int32_t) override { return false; }
    bool ReadPartial(void*, std::uint32_t& count) override
    {
        count = 0;
        return false;
    }
    bool Read(void*, std::uint32_t) override { return false; }
    bool Flush() override { return false; }
    bool Exists(const char*) override { return false; }
    bool Delete(const char*, bool) override { return false; }

private:
    friend class j4ZipArchive;
    j4ZipEntry(void* archive, std::string name) : archive_(archive), name_(std::move(name)) {}

    void* archive_;  // the zipFile of the archive
    std::string name_;
    bool dataOpen_ = false;
};

// One entry of a zip archive as a j4FileStream: read from an archive, or
// written into one (the archive is created when missing).
class j4ZipEntryFile : public j4FileStream {
public:
    enum Mode : int { ModeRead = 0, ModeWrite = 1 };

    j4ZipEntryFile();

    // Opens the entry entryName of the archive at archivePath for reading
    // (mode 0) or adds it for writing (mode 1). An open entry is closed first.
    // False on any failure, with everything opened so far released.
    bool Open(const char* archivePath, const char* entryName, int mode);

    std::size_t Read(void* buffer, std::size_t n) override;
    std::size_t Write(const void* buffer, std::size_t n) override;
    // An entry cannot seek.
    bool Seek(std::int64_t, int) override { return false; }
    int GetState() override;
    // The position in the entry's data while reading; 0 while writing.
    std::int64_t Tell() override;
    // Closes the entry and its archive; a written archive gets its directory.
    bool Close() override;
    std::uint64_t Remaining() override;

protected:
    ~j4ZipEntryFile() override;

private:
    int mode_ = ModeRead;
    std::unique_ptr<j4ZipArchive> writeArchive_;
    std::unique_ptr<j4ZipEntry> writeEntry_;
    std::unique_ptr<GZipArchive> readArchive_;
    std::unique_ptr<GFileCompress> readEntry_;
    std::uint64_t position_ = 0;  // bytes read from the entry so far
};
