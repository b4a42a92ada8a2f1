#pragma once
// The pieces shared by INI files and script files: entries, sections, the
// list of sections with its current section, and the line rules.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/GBase.h"

// Section names, keys and values hold at most this many characters.
inline constexpr std::size_t kIniMaxText = 255;

struct GIniEntry {
    std::string key;
    std::string value;
};

// A row of a caller's table for GIniFile::ReadSection: the key and its
// value, the value holding the default until the file's value replaces it.
struct GIniRow {
    char key[kIniMaxText + 1];
    char value[kIniMaxText + 1];
};

class GIniSection : public GBase {
public:
    explicit GIniSection(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<GIniEntry>& Entries() const { return entries_; }

    // Replaces the value of the entry with exactly that key, or appends one.
    void SetEntry(std::string_view key, std::string_view value);
    // Appends an entry even when the key is already there.
    void AppendEntry(std::string_view key, std::string_view value);
    // The first entry with exactly that key, or null.
    const GIniEntry* Find(std::string_view key) const;

    // The cursor of GScriptFile::NextEntry.
    void Rewind() { cursor_ = 0; }
    const GIniEntry* Next();

private:
    std::string name_;
    std::vector<GIniEntry> entries_;
    std::size_t cursor_ = 0;
};

// Sections in the order they were first met or added, and the current one.
class GIniSectionList {
public:
    GIniSection* Find(std::string_view name);
    // Makes the section current with its cursor at its first entry.
    bool FindSection(std::string_view name);
    bool GetValue(std::string_view section, std::string_view key, std::string& value);
    // Adds an empty section and makes it current; when one of that name
    // exists, makes it current and returns false.
    bool AddSection(std::string_view name);
    void Clear();

    GIniSection* Current() { return current_; }
    void SetCurrent(GIniSection* section) { current_ = section; }
    bool Empty() const { return sections_.empty(); }
    const std::vector<std::unique_ptr<GIniSection>>& All() const { return sections_; }

private:
    std::vector<std::unique_ptr<GIniSection>> sections_;
    GIniSection* current_ = nullptr;
};

// Removes every CR and LF, then the leading and trailing spaces (spaces
// only, not tabs), and upper-cases a-z when asked.
std::string TrimIniText(std::string_view text, bool upperCase);

// What one line of an INI or script file is.
struct GIniLine {
    enum Kind { Ignored, Section, Entry } kind = Ignored;
    std::string name;   // section name, or the entry's key
    std::string value;  // the entry's value
};
GIniLine ClassifyIniLine(std::string_view line);
