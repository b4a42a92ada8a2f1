#pragma once
// The two stream interfaces through which every node class reads and writes
// its attributes, so one body of node code serves the three graph file
// forms: ".zna" text, ".znb" binary and ".grf" zip archives that hold a
// ".znb" entry with its textures.
//
// A node writes BeginSection(its section name), one typed value per
// attribute, then EndSection; it reads the same sequence back in the same
// order. The text form writes each value under its name, indented by section
// depth, and reads by looking ahead for the name within the current section.
// The binary forms store only the raw values in the order written.
//
// Typed operations take (name, data, count): the attribute's name (ignored by
// the binary forms; null when writing suppresses the name), count values, and
// the count. Colours with alpha are Vector4D, colours Vector3D, and pairs of
// floats Vector2D: the forms encode them alike. Enumerations and flag sets are
// 32-bit values with a table of names (an enumeration's table[v] names value
// v, a flag set's table[i] names bit i); the tables end with a null entry.
// Every operation returns true on success.
#include <cstddef>
#include <cstdint>

#include "engine/core/Vector.h"

class j4String;
class j4NodeRef;
struct j4Quaternion;

// Path and name lengths of graph streams.
inline constexpr std::size_t kGraphFileNameMax = 255;

class j4GraphReader {
public:
    virtual ~j4GraphReader() = default;

    // Opens path for reading. entry names the archive entry for the zip
    // reader and is ignored by the others.
    virtual bool Open(const char* path, const char* entry) = 0;
    // The position in the underlying file.
    virtual std::int64_t Tell() = 0;
    virtual bool BeginSection(const char* name) = 0;
    virtual bool EndSection() = 0;

    virtual bool Read(const char* name, j4String* data, int count) = 0;
    // References are read as node ids, unresolved.
    virtual bool Read(const char* name, j4NodeRef* data, int count) = 0;
    virtual bool ReadEnum(const char* name, std::uint32_t* data, const char* const* table, int count) = 0;
    virtual bool Read(const char* name, j4Quaternion* data, int count) = 0;
    virtual bool Read(const char* name, Vector4D* data, int count) = 0;
    virtual bool Read(const char* name, Vector3D* data, int count) = 0;
    virtual bool Read(const char* name, Vector2D* data, int count) = 0;
    virtual bool Read(const char* name, bool* data, int count) = 0;
    virtual bool Read(const char* name, std::int8_t* data, int count) = 0;
    virtual bool Read(const char* name, std::uint8_t* data, int count) = 0;
    virtual bool Read(const char* name, std::int16_t* data, int count) = 0;
    virtual bool Read(const char* name, std::uint16_t* data, int count) = 0;
    virtual bool Read(const char* name, std::int64_t* data, int count) = 0;
    virtual bool Read(const char* name, std::uint64_t* data, int count) = 0;
    virtual bool Read(const char* name, std::uint32_t* data, int count) = 0;
    virtual bool Read(const char* name, std::int32_t* data, int count) = 0;
    virtual bool Read(const char* name, double* data, int count) = 0;
    virtual bool Read(const char* name, float* data, int count) = 0;
    // One text into a buffer of capacity bytes; false, with the buffer left
    // as it was, when the text does not fit with its terminating zero.
    virtual bool ReadText(const char* name, char* buffer, std::size_t capacity) = 0;
    virtual bool ReadFlags(const char* name, std::uint32_t* data, const char* const* table, int count) = 0;

    // Bytes left to read in the underlying file or entry.
    virtual std::uint64_t Remaining() = 0;

    // Reads a count of elements that follow in the file, each taking at
    // least elementSize bytes in the binary form. False, with a debugger
    // line, for a negative count or one that more bytes than the file has
    // left would be needed for.
    bool ReadCount(const char* name, std::int32_t* count, std::size_t elementSize);

    const char* GetFileName() const { return fileName_; }
    // True when the file name's extension is ".grf" in any case.
    bool IsGrfArchive() const;

protected:
    void SetFileName(const char* path);

private:
    char fileName_[kGraphFileNameMax + 1] = {};
};

class j4GraphWriter {
public:
    virtual ~j4GraphWriter() = default;

    // Creates path for writing; mode is ignored.
    virtual bool Open(const char* path, int mode) = 0;
    virtual std::int64_t Tell() = 0;
    virtual bool BeginSection(const char* name) = 0;
    virtual bool EndSection() = 0;

    virtual bool Write(const char* name, const j4String* data, int count) = 0;
    // The referenced node's id (its name in the text form) when resolved.
    virtual bool Write(const char* name, const j4NodeRef* data, int count) = 0;
    // A value with no name in the table fails the write.
    virtual bool WriteEnum(const char* name, const std::uint32_t* data, const char* const* table, int count) = 0;
    virtual bool Write(const char* name, const j4Quaternion* data, int count) = 0;
    virtual bool Write(const char* name, const Vector4D* data, int count) = 0;
    virtual bool Write(const char* name, const Vector3D* data, int count) = 0;
    virtual bool Write(const char* name, const Vector2D* data, int count) = 0;
    virtual bool Write(const char* name, const bool* data, int count) = 0;
    virtual bool Write(const char* name, const std::int8_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::uint8_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::int16_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::uint16_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::int64_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::uint64_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::uint32_t* data, int count) = 0;
    virtual bool Write(const char* name, const std::int32_t* data, int count) = 0;
    virtual bool Write(const char* name, const double* data, int count) = 0;
    virtual bool Write(const char* name, const float* data, int count) = 0;
    // One zero-terminated text; null is written as the empty text.
    virtual bool WriteText(const char* name, const char* text) = 0;
    // A set bit with no name in the table fails the write.
    virtual bool WriteFlags(const char* name, const std::uint32_t* data, const char* const* table, int count) = 0;

    const char* GetFileName() const { return fileName_; }
    bool IsGrfArchive() const;

protected:
    void SetFileName(const char* path);

private:
    char fileName_[kGraphFileNameMax + 1] = {};
};

class j4FileStream;

// A writer into one file stream: a disk file it creates, or a stream the
// caller opened (a zip entry). The text and binary writers differ only in
// what they put into it.
class j4FileGraphWriter : public j4GraphWriter {
public:
    // Closes the file: a written file is complete from then on.
    ~j4FileGraphWriter() override;

    bool Open(const char* path, int mode) override;
    std::int64_t Tell() override;

    // Finishes the file; false when it or any write failed (a disk file then
    // keeps its previous contents).
    bool Close();

protected:
    j4FileGraphWriter() = default;
    explicit j4FileGraphWriter(j4FileStream* file);

    j4FileStream* file_ = nullptr;
};

// Opens a graph file for reading by its extension, compared without regard
// to case: ".zna" text, ".znb" binary, ".grf" archive (entry names the
// archive's entry; null takes the ".znb" entry named after the archive).
// Null when the file does not exist, has another extension or cannot be
// opened. The caller deletes the reader.
j4GraphReader* OpenGraphReader(const char* path, const char* entry);

// Creates a graph file for writing by its extension: ".zna" text, ".znb"
// binary. Null for another extension or when the file cannot be created. The
// caller deletes the writer; the file is complete once it is deleted.
j4GraphWriter* OpenGraphWriter(const char* path, int flags);
