/*
 * Holds the text in one heap buffer without spare capacity, so each append allocates and copies
 * the whole text. Apart from moves, a change builds the new buffer completely before it frees the
 * old one, so the source may lie in this string and a failed allocation leaves the old text in
 * place.
 */
#include "engine/core/j4String.h"

#include <cstring>

j4String& j4String::operator=(const j4String& other)
{
    if (this != &other) {
        Assign(other.text_);
    }
    return *this;
}

j4String& j4String::operator=(j4String&& other) noexcept
{
    if (this != &other) {
        delete[] text_;
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

j4String::~j4String() { delete[] text_; }

std::size_t j4String::Length() const { return text_ ? std::strlen(text_) : 0; }

void j4String::Assign(const char* text)
{
    char* copy = nullptr;
    if (text) {
        // Copy before freeing: text may point into this string's own buffer.
        const std::size_t n = std::strlen(text);
        copy = new char[n + 1];
        std::memcpy(copy, text, n + 1);
    }
    delete[] text_;
    text_ = copy;
}

void j4String::Resize(std::size_t n)
{
    // The zero fill gives both the terminator and the tail: "ab" resized to 4 is followed by three
    // zero bytes, and Length stays 2 until the caller fills them.
    char* buffer = new char[n + 1]();
    const std::size_t old = Length();
    std::memcpy(buffer, text_ ? text_ : "", old < n ? old : n);
    delete[] text_;
    text_ = buffer;
}

void j4String::AppendChar(char c)
{
    const char text[2] = {c, '\0'};
    Append(text);
}

void j4String::Append(const char* text)
{
    if (!text) {
        return;
    }
    const std::size_t old = Length();
    const std::size_t n = std::strlen(text);
    char* buffer = new char[old + n + 1];
    if (text_) {
        std::memcpy(buffer, text_, old);
    }
    std::memcpy(buffer + old, text, n + 1);
    delete[] text_;
    text_ = buffer;
}

void j4String::AssignRange(const j4String& source, std::size_t offset, std::size_t length)
{
    const std::size_t available = source.Length();
    // Clamping offset first keeps available - offset from wrapping.
    if (offset > available) {
        offset = available;
    }
    if (length > available - offset) {
        length = available - offset;
    }
    char* buffer = new char[length + 1];
    if (length > 0) {
        std::memcpy(buffer, source.text_ + offset, length);
    }
    buffer[length] = '\0';
    delete[] text_;
    text_ = buffer;
}
