#pragma once
// A read-only INI-style script (cutscenes, ceremonies): sections of commands
// in file order, repeated keys kept, handed out one after the other.
#include <string>
#include <string_view>

#include "framework/GFile.h"
#include "framework/GIniSection.h"

class GScriptFile : public GFile {
public:
    // Reads the whole script; a missing or unreadable file gives a script
    // without sections.
    explicit GScriptFile(const char* path);
    ~GScriptFile() override = default;

    bool FindSection(std::string_view name) { return sections_.FindSection(name); }
    bool GetValue(std::string_view section, std::string_view key, std::string& value)
    {
        return sections_.GetValue(section, key, value);
    }
    // The next entry of the current section (the first section when none is
    // current); false at its end or when there is no section.
    bool NextEntry(std::string& key, std::string& value);

private:
    void Parse();

    GIniSectionList sections_;
};
