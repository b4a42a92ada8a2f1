#pragma once
// The ".znb" binary form of graph files, and the ".grf" archive reader that
// reads a ".znb" entry of a zip archive. The file holds only the values, in
// the order written, little-endian: no header, names or section marks.
// Strings are a 32-bit length and the characters; node references their
// 32-bit node id; enumerations and flag sets 32-bit values; bools one byte.
#include <cstdint>
#include <string>

#include "engine/core/j4GraphStream.h"

class j4File;
class j4FileStream;

class j4BinaryGraphReader : public j4GraphReader {
public:
    j4BinaryGraphReader() = default;
    // Reads from a file the caller opened (a disk file or a zip entry).
    explicit j4BinaryGraphReader(j4FileStream* file);
    // Closes the file.
    ~j4BinaryGraphReader() override;

    // Opens the file at path; entry is ignored.
    bool Open(const char* path, const char* entry) override;
    std::int64_t Tell() override;
    bool BeginSection(const char*) override { return true; }
    bool EndSection() override { return true; }

    bool Read(const char* name, j4String* data, int count) override;
    bool Read(const char* name, j4NodeRef* data, int count) override;
    bool ReadEnum(const char* name, std::uint32_t* data, const char* const* table, int count) override;
    bool Read(const char* name, j4Quaternion* data, int count) override;
    bool Read(const char* name, Vector4D* data, int count) override;
    bool Read(const char* name, Vector3D* data, int count) override;
    bool Read(const char* name, Vector2D* data, int count) override;
    bool Read(const char* name, bool* data, int count) override;
    bool Read(const char* name, std::int8_t* data, int count) override;
    bool Read(const char* name, std::uint8_t* data, int count) override;
    bool Read(const char* name, std::int16_t* data, int count) override;
    bool Read(const char* name, std::uint16_t* data, int count) override;
    bool Read(const char* name, std::int64_t* data, int count) override;
    bool Read(const char* name, std::uint64_t* data, int count) override;
    bool Read(const char* name, std::uint32_t* data, int count) override;
    bool Read(const char* name, std::int32_t* data, int count) override;
    bool Read(const char* name, double* data, int count) override;
    bool Read(const char* name, float* data, int count) override;
    bool ReadText(const char* name, char* buffer, std::size_t capacity) override;
    bool ReadFlags(const char* name, std::uint32_t* data, const char* const* table, int count) override;

    std::uint64_t Remaining() override;

protected:
    // Reads from file (taking a reference), closing and dropping any other.
    void Attach(j4FileStream* file);

private:
    // count values of size bytes each, in one transfer.
    bool ReadRaw(void* data, std::size_t size, int count);
    // Up to bytes bytes from the file; how many came.
    std::size_t Take(void* data, std::size_t bytes);
    // A length and the characters; false for a length the file cannot hold.
    bool ReadString(std::string& text);

    j4FileStream* file_ = nullptr;
    j4File* disk_ = nullptr;  // file_ when it is a disk file Open made
    std::string text_;  // the last text read, kept for its room
};

class j4BinaryGraphWriter : public j4FileGraphWriter {
public:
    j4BinaryGraphWriter() = default;
    // Writes into a file the caller opened (a disk file or a zip entry).
    explicit j4BinaryGraphWriter(j4FileStream* file) : j4FileGraphWriter(file) {}
    bool BeginSection(const char*) override { return true; }
    bool EndSection() override { return true; }

    bool Write(const char* name, const j4String* data, int count) override;
    bool Write(const char* name, const j4NodeRef* data, int count) override;
    bool WriteEnum(const char* name, const std::uint32_t* data, const char* const* table, int count) override;
    bool Write(const char* name, const j4Quaternion* data, int count) override;
    bool Write(const char* name, const Vector4D* data, int count) override;
    bool Write(const char* name, const Vector3D* data, int count) override;
    bool Write(const char* name, const Vector2D* data, int count) override;
    bool Write(const char* name, const bool* data, int count) override;
    bool Write(const char* name, const std::int8_t* data, int count) override;
    bool Write(const char* name, const std::uint8_t* data, int count) override;
    bool Write(const char* name, const std::int16_t* data, int count) override;
    bool Write(const char* name, const std::uint16_t* data, int count) override;
    bool Write(const char* name, const std::int64_t* data, int count) override;
    bool Write(const char* name, const std::uint64_t* data, int count) override;
    bool Write(const char* name, const std::uint32_t* data, int count) override;
    bool Write(const char* name, const std::int32_t* data, int count) override;
    bool Write(const char* name, const double* data, int count) override;
    bool Write(const char* name, const float* data, int count) override;
    bool WriteText(const char* name, const char* text) override;
    bool WriteFlags(const char* name, const std::uint32_t* data, const char* const* table, int count) override;

private:
    bool WriteRaw(const void* data, std::size_t size, int count);
    bool WriteString(const char* text);
};

// Reads the ".znb" entry of a ".grf" archive.
class j4ZipGraphReader : public j4BinaryGraphReader {
public:
    // Opens the entry named entry, or with a null entry the archive's base
    // name + ".znb" (the archive "flare.grf" holds "flare.znb"). The archive
    // path becomes the reader's file name, so IsGrfArchive answers true.
    bool Open(const char* archivePath, const char* entry) override;
};
