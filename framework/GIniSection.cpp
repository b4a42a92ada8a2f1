/*
 * Holds INI data as sections of key and value pairs and sorts raw lines into headings, entries and
 * ignored text. Lookups run from front to back, compare text exactly and stop at the first match;
 * the line rules upper-case names so that this works for parsed text. Finding a section through
 * the list makes it current and rewinds its cursor, so looking it up again during a walk with Next
 * starts the walk over.
 */
#include "framework/GIniSection.h"

#include <algorithm>

void GIniSection::SetEntry(std::string_view key, std::string_view value)
{
    for (GIniEntry& e : entries_) {
        if (e.key == key) {
            e.value = value;
            return;
        }
    }
    AppendEntry(key, value);
}

void GIniSection::AppendEntry(std::string_view key, std::string_view value)
{
    // Growing the vector may move the entries, so a pointer from Find or Next must not be kept
    // across an append.
    entries_.push_back({std::string(key), std::string(value)});
}

const GIniEntry* GIniSection::Find(std::string_view key) const
{
    for (const GIniEntry& e : entries_) {
        if (e.key == key) {
            return &e;
        }
    }
    return nullptr;
}

const GIniEntry* GIniSection::Next()
{
    return cursor_ < entries_.size() ? &entries_[cursor_++] : nullptr;
}

GIniSection* GIniSectionList::Find(std::string_view name)
{
    for (auto& s : sections_) {
        if (s->Name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

bool GIniSectionList::FindSection(std::string_view name)
{
    GIniSection* s = Find(name);
    if (!s) {
        return false;
    }
    current_ = s;
    s->Rewind();
    return true;
}

bool GIniSectionList::GetValue(std::string_view section, std::string_view key, std::string& value)
{
    if (!FindSection(section)) {
        return false;
    }
    const GIniEntry* e = current_->Find(key);
    if (!e) {
        return false;
    }
    value = e->value;
    return true;
}

bool GIniSectionList::AddSection(std::string_view name)
{
    if (FindSection(name)) {
        return false;
    }
    // Sections live on the heap, so current_ and other section pointers survive the growth of the
    // vector.
    sections_.push_back(std::make_unique<GIniSection>(std::string(name)));
    current_ = sections_.back().get();
    return true;
}

void GIniSectionList::Clear()
{
    sections_.clear();
    current_ = nullptr;
}

std::string TrimIniText(std::string_view text, bool upperCase)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            out += upperCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // For two spaces, AB and one space, first is 2 and last is 3, which gives a length of 2.
    const std::size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

GIniLine ClassifyIniLine(std::string_view raw)
{
    GIniLine line;
    const std::string text = TrimIniText(raw, false);
    // A "]" counts only once a "[" was counted.
    int brackets = 0;
    bool opened = false;
    for (char c : text) {
        if (c == '[') {
            ++brackets;
            opened = true;
        } else if (c == ']' && opened) {
            ++brackets;
        }
    }
    const bool hasEquals = text.find('=') != std::string::npos;
    if (brackets == 2 && !hasEquals) {
        std::string name;
        std::copy_if(text.begin(), text.end(), std::back_inserter(name), [](char c) { return c != '[' && c != ']'; });
        line.kind = GIniLine::Section;
        line.name = TrimIniText(name, true);
        return line;
    }
    // A line with both brackets that is no heading is dropped even with an equals sign: KEY=[1]
    // counts two brackets, fails the heading test for its equals sign and stays Ignored.
    if (text.find('[') != std::string::npos && text.find(']') != std::string::npos) {
        return line;
    }
    if (hasEquals) {
        // The first equals sign splits the line, so key=a=b gives the key KEY and the value a=b.
        const std::size_t eq = text.find('=');
        line.kind = GIniLine::Entry;
        line.name = TrimIniText(std::string_view(text).substr(0, eq), true);
        line.value = TrimIniText(std::string_view(text).substr(eq + 1), false);
    }
    return line;
}
