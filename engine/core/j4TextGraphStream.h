#pragma once
// The ".zna" text form of graph files: sections open with a line
// "begin_section_NAME" and close with "end_section", indented by two spaces
// per open section; each value stands under its name. The reader looks ahead
// for each name from its position within the current section.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/j4GraphStream.h"

class j4TextGraphReader : public j4GraphReader {
public:
    j4TextGraphReader() = default;
    ~j4TextGraphReader() override = default;

    // Reads the whole file; false when it cannot be read.
    bool Open(const char* path, const char* entry) override;
    // Forgets the file (the reader can be deleted later).
    void Close();
    // Reads from text held in memory instead of a file.
    void OpenText(std::string text);

    std::int64_t Tell() override { return static_cast<std::int64_t>(position_); }
    bool BeginSection(const char* name) override;
    bool EndSection() override;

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

    std::uint64_t Remaining() override { return text_.size() - position_; }

private:
    enum class Scan { Ok, Malformed, End };

    // Finds word from the current position: true when found; false at an
    // "end_section" word (consumed) or at the end of the text (position
    // restored). A null word is found where the reader stands.
    bool Find(std::string_view word);
    bool FindName(const char* name) { return !name || Find(name); }
    void SkipSpace();
    bool NextWord(std::string_view& word);
    // The rest of the line from the next non-blank character, trimmed.
    std::string_view RestOfLine();
    Scan ScanInteger(std::int64_t& value);
    template <typename T>
    Scan ScanReal(T& value);
    // Reads the floats of count elements of n components each ("%f, %f").
    bool ReadReals(const char* name, float* data, int components, int count);
    template <typename T>
    bool ReadIntegers(const char* name, T* data, int count);
    // A length and that many characters; false for a bad length.
    Scan ScanString(std::string_view& text);

    std::string text_;
    std::size_t position_ = 0;
};

class j4TextGraphWriter : public j4FileGraphWriter {
public:
    bool Open(const char* path, int mode) override;
    bool BeginSection(const char* name) override;
    bool EndSection() override;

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
    // Writes count values: the name line, then each value from format(i, out)
    // (indented on lines of their own when indentValues and count > 1).
    template <typename Format>
    bool WriteValues(const char* name, int count, bool indentValues, Format format);
    void Indent(std::string& out) const;
    bool Put(const std::string& text);

    std::int32_t depth_ = 0;
};
