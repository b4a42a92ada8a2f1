/*
 * Keeps an INI file as a list of sections in memory: the constructor parses the text into the
 * list, lookups and edits work on the list, and the destructor turns it back into text. Parsing
 * and editing share the list's current section, so a section has to be found or added before an
 * entry is set through Current(). A save builds the whole text anew and swaps it in under the same
 * name.
 */
#include "framework/GIniFile.h"

#include <cstring>
#include <vector>

#include "platform/debug.h"
#include "platform/fileio.h"

GIniFile::GIniFile(const char* path, bool readOnly)
{
    if (Exists(path)) {
        if (Open(path, readOnly)) {
            readOnly_ = readOnly;
            Parse();
        }
    } else {
        Create(path);
    }
}

GIniFile::~GIniFile()
{
    if (!IsOpen()) {
        return;
    }
    WriteBack();
    // Taken while the file is open, as both are needed after Close. The size is read after the
    // save, so a created file that has just received sections is not removed as empty.
    const std::string name = GetName();
    const std::int32_t length = GetSize();
    Close();
    if (length == 0) {
        Delete(name.c_str(), false);
    }
}

bool GIniFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (section.size() > kIniMaxText || key.size() > kIniMaxText || value.size() > kIniMaxText) {
        plat::DebugPrintf("GIniFile: text longer than %zu characters refused for [%.*s] %.*s\n", kIniMaxText,
                          static_cast<int>(std::min<std::size_t>(section.size(), 64)), section.data(),
                          static_cast<int>(std::min<std::size_t>(key.size(), 64)), key.data());
        return false;
    }
    // Either branch leaves the section current, which keeps the Current() pointer below from being
    // null.
    if (!sections_.FindSection(section)) {
        sections_.AddSection(section);
    }
    sections_.Current()->SetEntry(key, value);
    return true;
}

bool GIniFile::ReadSection(std::string_view section, std::span<GIniRow> rows)
{
    if (rows.empty() || !sections_.FindSection(section)) {
        return false;
    }
    const GIniSection* s = sections_.Current();
    for (GIniRow& row : rows) {
        const std::size_t keyLength = strnlen(row.key, sizeof row.key);
        if (const GIniEntry* e = s->Find(std::string_view(row.key, keyLength))) {
            // The extra byte is the ending zero. SetValue and Parse refuse values above 255
            // characters, so at most 255 + 1 = 256 bytes are copied, exactly the size of
            // row.value.
            std::memcpy(row.value, e->value.c_str(), e->value.size() + 1);
        }
    }
    return true;
}

bool GIniFile::AddSection(std::string_view name)
{
    if (name.size() > kIniMaxText) {
        return false;
    }
    return sections_.AddSection(name);
}

void GIniFile::ClearSections()
{
    sections_.Clear();
    // With the flag gone, sections added later can be saved even when the file was opened
    // read-only. While the list stays empty WriteBack refuses, so the old text remains on disk.
    readOnly_ = false;
}

bool GIniFile::ParseOrWrite(Mode mode)
{
    return mode == kParse ? Parse() : WriteBack();
}

bool GIniFile::Parse()
{
    if (!Seek(0)) {
        return false;
    }
    if (GetSize() == 0) {
        return true;
    }
    std::vector<char> data(static_cast<std::size_t>(GetSize()));
    if (!Read(data.data(), static_cast<std::uint32_t>(data.size()))) {
        return false;
    }
    // The text ends at the first zero byte, as a C string would.
    const std::string_view text(data.data(), strnlen(data.data(), data.size()));
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();  // a last line without a line end still counts
        }
        const GIniLine line = ClassifyIniLine(text.substr(pos, end - pos));
        if (line.kind == GIniLine::Section) {
            // A refused heading also ends the section before it; otherwise the entries that follow
            // would land in the wrong section.
            inSection = line.name.size() <= kIniMaxText;
            if (inSection) {
                sections_.AddSection(line.name);
            } else {
                plat::DebugPrintf("GIniFile: section name too long in %s\n", GetName());
            }
        } else if (line.kind == GIniLine::Entry && inSection) {
            if (line.name.size() <= kIniMaxText && line.value.size() <= kIniMaxText) {
                sections_.Current()->SetEntry(line.name, line.value);
            } else {
                plat::DebugPrintf("GIniFile: entry longer than %zu characters ignored in %s\n", kIniMaxText,
                                  GetName());
            }
        }
        pos = end + 1;  // one line-end character; the LF of CR LF gives an empty line
    }
    return true;
}

bool GIniFile::WriteBack()
{
    if (readOnly_ || sections_.Empty() || !IsOpen()) {
        return false;
    }
    // The text comes from the list alone, so lines that ClassifyIniLine ignored, such as one
    // without brackets or an equals sign, are gone after a save.
    std::string text;
    for (const auto& s : sections_.All()) {
        text += '[' + s->Name() + "]\r\n";
        for (const GIniEntry& e : s->Entries()) {
            text += e.key + '=' + e.value + "\r\n";
        }
        text += "\r\n";
    }
    // Written beside the file and renamed over it, so that a failed save
    // leaves the previous file whole.
    const std::string name = GetName();
    const std::string temp = name + ".tmp";
    bool ok = false;
    {
        GFile out;
        ok = out.Create(temp.c_str()) && out.Write(text.data(), static_cast<std::uint32_t>(text.size())) && out.Close();
    }
    if (ok) {
        // The object's own file is closed for the swap and reopened whether or not the swap
        // worked, because the destructor still asks for its size.
        Close();
        ok = plat::ReplaceFile(temp.c_str(), name.c_str());
        if (!Open(name.c_str(), false)) {
            ok = false;
        }
    }
    if (!ok) {
        plat::RemoveFile(temp.c_str());
        plat::DebugPrintf("GIniFile: cannot write %s\n", name.c_str());
    }
    return ok;
}
