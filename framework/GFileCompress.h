#pragma once
// One entry of a zip archive, read-only. Made by GZipArchive::OpenFile.
// Of the entries of one archive only one reads at a time: opening another
// entry for reading ends the read of the previous one.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/GBase.h"
#include "framework/GFileBasic.h"

struct GZipShared;

class GFileCompress : public GFileBasic, public GBase {
public:
    ~GFileCompress() override;
    GFileCompress(const GFileCompress&) = delete;
    GFileCompress& operator=(const GFileCompress&) = delete;

    // Opens the entry's data stream at its start (again, when called again).
    bool OpenForReading();

    const char* GetName() const override { return open_ ? name_.c_str() : nullptr; }
    // The uncompressed size: the number of bytes reading the entry yields.
    std::int32_t GetSize() const override { return open_ ? static_cast<std::int32_t>(size_) : 0; }
    std::uint32_t GetCompressedSize() const { return compressedSize_; }
    const char* GetComment() const { return comment_.c_str(); }
    bool Tell(std::uint32_t& position) override;
    bool ReadPartial(void* buffer, std::uint32_t& count) override;
    bool Read(void* buffer, std::uint32_t count) override;
    // Closes the data stream; the entry stays usable for OpenForReading.
    bool Close() override;

    // An entry is read-only: these do nothing and return false.
    bool Open(const char*, bool) override { return false; }
    bool Create(const char*) override { return false; }
    bool SetSize(std::int32_t) override { return false; }
    bool Seek(std::int32_t) override { return false; }
    bool Write(const void*, std::uint32_t) override { return false; }
    bool Flush() override { return false; }
    bool Exists(const char*) override { return false; }
    bool Delete(const char*, bool) override { return false; }

private:
    friend class GZipArchive;
    GFileCompress(std::shared_ptr<GZipShared> shared, std::uint64_t directoryPos, std::uint64_t fileNumber,
                  std::string name, std::string comment, std::uint32_t size, std::uint32_t compressedSize);
    bool Reading() const;

    bool open_ = false;
    std::shared_ptr<GZipShared> shared_;
    std::uint64_t directoryPos_ = 0;
    std::uint64_t fileNumber_ = 0;
    std::string name_;
    std::string comment_;
    std::uint32_t size_ = 0;
    std::uint32_t compressedSize_ = 0;
    bool entryOpen_ = false;
};
