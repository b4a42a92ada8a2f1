#pragma once
// A file on disk, read and written through a buffered C stream. Paths are of
// the system's own form and resolved by plat::ResolvePath.
#include <cstdio>
#include <string>

#include "framework/GBase.h"
#include "framework/GFileBasic.h"

class GFile : public GFileBasic, public GBase {
public:
    GFile() = default;
    ~GFile() override;
    GFile(const GFile&) = delete;
    GFile& operator=(const GFile&) = delete;

    // Opens an existing file ("rb" when read-only, else "r+b"). An open file
    // is closed first.
    bool Open(const char* path, bool readOnly) override;
    // Creates the file, or empties an existing one ("w+b").
    bool Create(const char* path) override;
    const char* GetName() const override { return name_.c_str(); }
    bool SetSize(std::int32_t size) override;
    std::int32_t GetSize() const override { return length_; }
    bool Tell(std::uint32_t& position) override;
    // A position beyond the end is refused without moving.
    bool Seek(std::int32_t position) override;
    bool ReadPartial(void* buffer, std::uint32_t& count) override;
    bool Read(void* buffer, std::uint32_t count) override;
    bool Write(const void* buffer, std::uint32_t count) override;
    bool Flush() override;
    bool Close() override;
    bool Exists(const char* path) override;
    // Removes the file; with `wipe`, overwrites its bytes with zeros first.
    bool Delete(const char* path, bool wipe) override;

    bool IsOpen() const { return open_; }

    // Reads the next line into `line`, which then ends with CR LF whatever
    // line end the file had (CR LF, LF or CR; exactly one is consumed). A
    // last line without a line end is returned too. False at the end of the
    // file, and for a line longer than kMaxLine characters.
    bool ReadLine(std::string& line);
    static constexpr std::size_t kMaxLine = 255;

    // Writes the characters of a zero-terminated string, without the zero.
    bool WriteString(const char* text);

private:
    bool OpenStream(const char* path, const char* mode);
    bool RefreshLength();

    bool open_ = false;
    std::FILE* stream_ = nullptr;
    std::string name_;
    std::int32_t length_ = 0;
};
