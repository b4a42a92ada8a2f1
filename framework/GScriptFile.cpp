/*
 * Loads a script's sections and entries when constructed and then hands the entries out one at a
 * time.
 */
#include "framework/GScriptFile.h"


GScriptFile::GScriptFile(const char* path)
{
    if (Exists(path) && Open(path, true)) {
        Parse();
    }
}

void GScriptFile::Parse()
{
    if (!Seek(0)) {
        return;
    }
    std::string text;
    bool inSection = false;
    while (ReadLine(text)) {
        const GIniLine line = ClassifyIniLine(text);
        if (line.kind == GIniLine::Section) {
            if (line.name.size() > kIniMaxText) {
                // Entries under an overlong name are dropped instead of joining the section
                // before.
                inSection = false;
                continue;
            }
            // A section met again ends the script: commands never continue
            // an earlier section.
            if (sections_.FindSection(line.name)) {
                // With [A], [B], [A], reading stops at the second [A] and anything after it is
                // ignored.
                return;
            }
            sections_.AddSection(line.name);
            inSection = true;
        } else if (line.kind == GIniLine::Entry && inSection) {
            sections_.Current()->AppendEntry(line.name, line.value);
        }
    }
}

bool GScriptFile::NextEntry(std::string& key, std::string& value)
{
    GIniSection* section = sections_.Current();
    if (!section) {
        if (sections_.Empty()) {
            return false;
        }
        section = sections_.All().front().get();
        sections_.SetCurrent(section);
    }
    const GIniEntry* e = section->Next();
    // The end of this section gives false with key and value untouched; the next section is not
    // entered.
    if (!e) {
        return false;
    }
    key = e->key;
    value = e->value;
    return true;
}
