#pragma once
// An INI text file held in memory: "[SECTION]" lines and "KEY=value" lines.
// Section names and keys are upper-cased when read and looked up exactly, so
// callers pass upper-case names. The constructor reads the whole file; the
// destructor writes everything back unless the file was opened read-only.
#include <span>
#include <string>
#include <string_view>

#include "framework/GFile.h"
#include "framework/GIniSection.h"

class GIniFile : public GFile {
public:
    // Opens and reads the file when it exists; creates it otherwise (it is
    // then writable whatever `readOnly` said, and removed again at the end
    // when it stayed empty).
    GIniFile(const char* path, bool readOnly);
    ~GIniFile() override;

    bool FindSection(std::string_view name) { return sections_.FindSection(name); }
    // False, `value` untouched, when the section or the key is missing.
    bool GetValue(std::string_view section, std::string_view key, std::string& value)
    {
        return sections_.GetValue(section, key, value);
    }
    // Adds the section and/or the entry when missing. Nothing reaches the file
    // before the destructor. False when a text is longer than 255 characters.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Overwrites the value of every row whose key the section holds; other
    // rows keep their value. False when the section is missing or there are
    // no rows.
    bool ReadSection(std::string_view section, std::span<GIniRow> rows);
    bool AddSection(std::string_view name);
    void ClearSections();

    enum Mode { kWrite = 0, kParse = 1 };
    bool ParseOrWrite(Mode mode);

    bool IsReadOnly() const { return readOnly_; }

private:
    bool Parse();
    bool WriteBack();

    bool readOnly_ = false;
    GIniSectionList sections_;
};
