#pragma once
// The engine's minimal heap string: one owned, zero-terminated buffer of
// exactly the text's length plus one, or a null pointer when the string holds
// no text. Node names, graph-file strings and script tokens use it.
#include <cstddef>

class j4String {
public:
    j4String() = default;
    explicit j4String(const char* text) { Assign(text); }
    j4String(const j4String& other) { Assign(other.text_); }
    j4String(j4String&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    j4String& operator=(const j4String& other);
    j4String& operator=(j4String&& other) noexcept;
    ~j4String();

    // An exact-length copy of text; a null text frees the buffer.
    void Assign(const char* text);
    // A buffer of n + 1 bytes holding the first n characters of the old text,
    // zero-filled where the old text is shorter, terminated at n. The caller
    // then writes the n characters through Data().
    void Resize(std::size_t n);
    void AppendChar(char c);
    void Append(const char* text);
    // The length characters of source from offset on. The caller keeps
    // offset + length within the source; a range reaching past its end is cut
    // at the end. source may be this string.
    void AssignRange(const j4String& source, std::size_t offset, std::size_t length);

    // The text, or null when the string holds none.
    const char* Text() const { return text_; }
    char* Data() { return text_; }
    // The length of the text (0 when there is none).
    std::size_t Length() const;

private:
    char* text_ = nullptr;
};
