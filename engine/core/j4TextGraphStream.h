#pragma once
// The ".zna" text form of graph files: sections open with a line
// "begin_section_NAME" and close with "end_section", indented by two spaces
// per open section; each value stands under its name. The reader looks ahead
// for each name from its position within the current section.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/j4GraphStream.h"

class j4TextGraphReader : public j4GraphReader {
public:
    // The bytes read from the file at a time, and the longest stretch the
    // reader needs in one piece (a word, a number, a line of a name).
    static constexpr std::size_t kWindow = 1024 * 1024;
    static constexpr std::size_t kLookAhead = 64 * 1024;

    j4TextGraphReader() = default;
    // A reader with a smaller window and look-ahead, so that tests can put
    // window edges anywhere in a small text.
    j4TextGraphReader(std::size_t window, std::size_t lookAhead);
    ~j4TextGraphReader() override;
    j4TextGraphReader(const j4TextGraphReader&) = delete;
    j4TextGraphReader& operator=(const j4TextGraphReader&) = delete;

    // Opens the file; false when it cannot be opened. The file is read
    // through a window of fixed size, never whole.
    bool Open(const char* path, const char* entry) override;
    // Closes the file (the reader can be deleted later).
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

    std::uint64_t Remaining() override { return length_ > position_ ? length_ - position_ : 0; }

private:
    enum class Scan { Ok, Malformed, End };

    // ---- the window: bytes [base_, base_ + end_) of the file are in buffer_
    // Makes room and reads more of the file after the buffered bytes,
    // keeping those from keep on; false when nothing more came.
    bool Fill(std::uint64_t keep);
    // Goes back to an earlier position (read again from the file when the
    // window has moved past it).
    void Restore(std::uint64_t position);
    const char* Cursor() const { return buffer_.get() + (position_ - base_); }
    std::size_t Available() const { return static_cast<std::size_t>(base_ + end_ - position_); }
    // The next byte, or -1 at the end; the bytes from keep on stay buffered.
    int Peek(std::uint64_t keep);
    int Peek() { return Peek(position_); }
    // Puts the bytes from the position up to the first byte that stop
    // accepts (or the end of the file) into the window in one piece and
    // gives their count; false when there are more than the look-ahead.
    template <typename Stop>
    bool Span(Stop stop, std::size_t& length);

    // Finds prefix + name from the current position: true when found; false
    // at an "end_section" word (consumed) or at the end of the text (position
    // restored). A null name is found where the reader stands.
    bool Find(std::string_view prefix, std::string_view name);
    bool FindName(const char* name) { return !name || Find({}, name); }
    void SkipSpace();
    // The next word; false at the end. A word longer than the look-ahead is
    // passed over and given as "long", which matches nothing.
    bool NextWord(std::string_view& word);
    // The rest of the line from the next non-blank character, trimmed;
    // false, with the line passed over, when it is longer than the look-ahead.
    bool RestOfLine(std::string_view& line);
    Scan ScanInteger(std::int64_t& value);
    template <typename T>
    Scan ScanReal(T& value);
    // Reads the floats of count elements of n components each ("%f, %f").
    bool ReadReals(const char* name, float* data, int components, int count);
    template <typename T>
    bool ReadIntegers(const char* name, T* data, int count);
    // A length and that many characters; false for a bad length.
    Scan ScanString(std::string_view& text);

    std::size_t window_ = kWindow;
    std::size_t lookAhead_ = kLookAhead;

    // The source: a file, or a text held in memory (OpenText).
    std::FILE* file_ = nullptr;
    std::string memory_;
    bool fromMemory_ = false;
    std::uint64_t length_ = 0;      // bytes the source holds
    std::uint64_t sourceAt_ = 0;    // where the file stream stands

    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::uint64_t base_ = 0;        // file position of buffer_[0]
    std::size_t end_ = 0;           // bytes in the buffer
    std::uint64_t position_ = 0;    // file position of the reader
    std::string text_;              // the last text value read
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
