#include "engine/core/j4TextGraphStream.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/core/j4Base.h"
#include "engine/core/j4FileStream.h"
#include "engine/core/j4MD4Hasher.h"
#include "engine/core/j4NodeRef.h"
#include "engine/core/j4Quaternion.h"
#include "engine/core/j4String.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

constexpr std::string_view kEndSection = "end_section";
constexpr std::string_view kBeginSection = "begin_section_";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The number of names in a null-terminated table.
std::uint32_t TableSize(const char* const* table)
{
    std::uint32_t n = 0;
    while (table && table[n]) {
        ++n;
    }
    return n;
}

}  // namespace

// ============================================================== reader

bool j4TextGraphReader::Open(const char* path, const char*)
{
    Close();
    std::FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return false;
    }
    std::string text;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        text.append(chunk, got);
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) {
        plat::DebugPrintf("j4TextGraphReader: cannot read %s\n", path);
        return false;
    }
    OpenText(std::move(text));
    SetFileName(path);
    return true;
}

void j4TextGraphReader::OpenText(std::string text)
{
    text_ = std::move(text);
    position_ = 0;
}

void j4TextGraphReader::Close()
{
    text_.clear();
    text_.shrink_to_fit();
    position_ = 0;
}

void j4TextGraphReader::SkipSpace()
{
    while (position_ < text_.size() && IsSpace(text_[position_])) {
        ++position_;
    }
}

bool j4TextGraphReader::NextWord(std::string_view& word)
{
    SkipSpace();
    const std::size_t start = position_;
    while (position_ < text_.size() && !IsSpace(text_[position_])) {
        ++position_;
    }
    word = std::string_view(text_).substr(start, position_ - start);
    return !word.empty();
}

bool j4TextGraphReader::Find(std::string_view wanted)
{
    const std::size_t saved = position_;
    std::string_view word;
    while (NextWord(word)) {
        if (word == wanted) {
            return true;
        }
        if (word == kEndSection) {
            return false;
        }
    }
    position_ = saved;
    return false;
}

bool j4TextGraphReader::BeginSection(const char* name)
{
    std::string word(kBeginSection);
    word += name ? name : "";
    return Find(word);
}

bool j4TextGraphReader::EndSection()
{
    const std::size_t saved = position_;
    std::string_view word;
    while (NextWord(word)) {
        if (word == kEndSection) {
            return true;
        }
    }
    position_ = saved;
    return false;
}

std::string_view j4TextGraphReader::RestOfLine()
{
    // Values of arrays stand on lines of their own, after the name's line:
    // blank space and line ends before the value are skipped.
    SkipSpace();
    const std::size_t start = position_;
    while (position_ < text_.size() && text_[position_] != '\n') {
        ++position_;
    }
    return Trim(std::string_view(text_).substr(start, position_ - start));
}

j4TextGraphReader::Scan j4TextGraphReader::ScanInteger(std::int64_t& value)
{
    SkipSpace();
    if (position_ >= text_.size()) {
        return Scan::End;
    }
    std::size_t p = position_;
    bool negative = false;
    if (text_[p] == '+' || text_[p] == '-') {
        negative = text_[p] == '-';
        ++p;
    }
    if (p >= text_.size() || text_[p] < '0' || text_[p] > '9') {
        return Scan::Malformed;
    }
    // Saturates at 2^63 - 1 like the C scanner; callers keep the low bits.
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; p < text_.size() && text_[p] >= '0' && text_[p] <= '9'; ++p) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text_[p] - '0');
        magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
    }
    position_ = p;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return Scan::Ok;
}

template <typename T>
j4TextGraphReader::Scan j4TextGraphReader::ScanReal(T& value)
{
    SkipSpace();
    if (position_ >= text_.size()) {
        return Scan::End;
    }
    const char* first = text_.data() + position_;
    const char* last = text_.data() + text_.size();
    if (*first == '+') {
        ++first;
    }
    T parsed{};
    const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (end == first) {
        return Scan::Malformed;
    }
    position_ = static_cast<std::size_t>(end - text_.data());
    if (error != std::errc()) {
        return Scan::Malformed;  // out of range: the value stays
    }
    value = parsed;
    return Scan::Ok;
}

template <typename T>
bool j4TextGraphReader::ReadIntegers(const char* name, T* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if constexpr (sizeof(T) == 8) {
            // Two unsigned 32-bit words, the low half first.
            std::int64_t low = 0;
            std::int64_t high = 0;
            const Scan a = ScanInteger(low);
            if (a == Scan::End) {
                return false;
            }
            const Scan b = a == Scan::Ok ? ScanInteger(high) : Scan::Malformed;
            if (b == Scan::End) {
                return false;
            }
            if (b == Scan::Ok) {
                const std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
                                           static_cast<std::uint32_t>(low);
                data[i] = static_cast<T>(bits);
            }
        } else {
            std::int64_t value = 0;
            const Scan s = ScanInteger(value);
            if (s == Scan::End) {
                return false;
            }
            if (s == Scan::Ok) {
                if constexpr (sizeof(T) <= 2) {
                    // Written as "%hu": the low 16 bits, cut to the element.
                    data[i] = static_cast<T>(static_cast<std::uint16_t>(value));
                } else {
                    data[i] = static_cast<T>(static_cast<std::uint32_t>(value));
                }
            }
        }
    }
    return true;
}

bool j4TextGraphReader::ReadReals(const char* name, float* data, int components, int count)
{
    if ((count > 0 && data == nullptr) || !FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < components; ++k) {
            if (k > 0) {
                SkipSpace();
                if (position_ < text_.size() && text_[position_] == ',') {
                    ++position_;
                }
            }
            if (ScanReal(data[i * components + k]) == Scan::End) {
                return false;
            }
        }
    }
    return true;
}

j4TextGraphReader::Scan j4TextGraphReader::ScanString(std::string_view& text)
{
    std::int64_t length = 0;
    const Scan s = ScanInteger(length);
    if (s != Scan::Ok) {
        return s;
    }
    if (length < 0 || static_cast<std::uint64_t>(length) > Remaining()) {
        plat::DebugPrintf("j4TextGraphReader: bad text length %lld in %s\n", static_cast<long long>(length),
                          GetFileName());
        return Scan::Malformed;
    }
    SkipSpace();
    const std::size_t start = position_;
    const std::size_t limit = position_ + static_cast<std::size_t>(length);
    while (position_ < limit && position_ < text_.size() && text_[position_] != '\n') {
        ++position_;
    }
    text = Trim(std::string_view(text_).substr(start, position_ - start));
    if (position_ < text_.size() && IsSpace(text_[position_])) {
        ++position_;
    }
    return Scan::Ok;
}

bool j4TextGraphReader::Read(const char* name, j4String* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string_view text;
        const Scan s = ScanString(text);
        if (s == Scan::End) {
            break;
        }
        if (s == Scan::Malformed) {
            return false;
        }
        data[i].Assign(std::string(text).c_str());
    }
    return true;
}

bool j4TextGraphReader::ReadText(const char* name, char* buffer, std::size_t capacity)
{
    if (!FindName(name)) {
        return false;
    }
    std::string_view text;
    const Scan s = ScanString(text);
    if (s == Scan::End) {
        return true;
    }
    if (s == Scan::Malformed) {
        return false;
    }
    if (text.size() >= capacity) {
        plat::DebugPrintf("j4TextGraphReader: %s holds %zu characters, at most %zu fit\n", name ? name : "text",
                          text.size(), capacity ? capacity - 1 : 0);
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

bool j4TextGraphReader::Read(const char* name, j4NodeRef* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string_view text = RestOfLine();
        if (text.empty()) {
            break;
        }
        data[i].SetFromID(text == "NULL" ? 0 : NameToID(text.data(), text.size()));
    }
    return true;
}

bool j4TextGraphReader::ReadEnum(const char* name, std::uint32_t* data, const char* const* table, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::string_view text = RestOfLine();
        data[i] = 0;
        for (std::uint32_t v = 0; table && table[v]; ++v) {
            if (text == table[v]) {
                data[i] = v;
                break;
            }
        }
    }
    return true;
}

bool j4TextGraphReader::ReadFlags(const char* name, std::uint32_t* data, const char* const* table, int count)
{
    if (!FindName(name)) {
        return false;
    }
    const std::uint32_t names = TableSize(table);
    for (int i = 0; i < count; ++i) {
        std::string_view line = RestOfLine();
        data[i] = 0;
        // The first word ends at "|", later ones at any of " \t|+".
        bool first = true;
        while (!line.empty()) {
            const std::size_t end = line.find_first_of(first ? "|" : " \t|+");
            const std::string_view word = line.substr(0, end);
            for (std::uint32_t bit = 0; bit < names && bit < 32; ++bit) {
                if (word == table[bit]) {
                    data[i] |= 1u << bit;
                }
            }
            if (end == std::string_view::npos) {
                break;
            }
            line.remove_prefix(end + 1);
            first = false;
        }
    }
    return true;
}

bool j4TextGraphReader::Read(const char* name, j4Quaternion* data, int count)
{
    return ReadReals(name, reinterpret_cast<float*>(data), 4, count);
}

bool j4TextGraphReader::Read(const char* name, Vector4D* data, int count)
{
    return ReadReals(name, reinterpret_cast<float*>(data), 4, count);
}

bool j4TextGraphReader::Read(const char* name, Vector3D* data, int count)
{
    return ReadReals(name, reinterpret_cast<float*>(data), 3, count);
}

bool j4TextGraphReader::Read(const char* name, Vector2D* data, int count)
{
    return ReadReals(name, reinterpret_cast<float*>(data), 2, count);
}

bool j4TextGraphReader::Read(const char* name, bool* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string_view word;
        if (!NextWord(word)) {
            break;
        }
        if (word == "True") {
            data[i] = true;
        } else if (word == "False") {
            data[i] = false;
        }
    }
    return true;
}

bool j4TextGraphReader::Read(const char* name, std::int8_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::uint8_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::int16_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::uint16_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::int64_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::uint64_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::uint32_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, std::int32_t* data, int count)
{
    return ReadIntegers(name, data, count);
}

bool j4TextGraphReader::Read(const char* name, double* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (ScanReal(data[i]) == Scan::End) {
            return false;
        }
    }
    return true;
}

bool j4TextGraphReader::Read(const char* name, float* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (ScanReal(data[i]) == Scan::End) {
            break;
        }
    }
    return true;
}

// ============================================================== writer

bool j4TextGraphWriter::Open(const char* path, int mode)
{
    depth_ = 0;
    return j4FileGraphWriter::Open(path, mode);
}

void j4TextGraphWriter::Indent(std::string& out) const
{
    for (std::int32_t i = 0; i < depth_; ++i) {
        out += "  ";
    }
}

bool j4TextGraphWriter::Put(const std::string& text)
{
    return file_ && file_->Write(text.data(), text.size()) == text.size();
}

bool j4TextGraphWriter::BeginSection(const char* name)
{
    std::string line;
    Indent(line);
    line += "begin_section_";
    line += name ? name : "";
    line += '\n';
    ++depth_;
    return Put(line);
}

bool j4TextGraphWriter::EndSection()
{
    --depth_;
    std::string line;
    Indent(line);
    line += "end_section\n";
    return Put(line);
}

template <typename Format>
bool j4TextGraphWriter::WriteValues(const char* name, int count, bool indentValues, Format format)
{
    std::string out;
    Indent(out);
    if (name) {
        out += name;
        out += count == 1 ? ' ' : '\n';
    }
    for (int i = 0; i < count; ++i) {
        if (count > 1 && indentValues) {
            Indent(out);
        }
        format(i, out);
        out += '\n';
    }
    return Put(out);
}

namespace {

void AppendFixed(std::string& out, float value)
{
    char text[80];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 12);
    out.append(text, result.ptr);
}

void AppendReals(std::string& out, const float* values, int n)
{
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            out += ", ";
        }
        AppendFixed(out, values[k]);
    }
}

template <typename T>
void AppendNumber(std::string& out, T value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

bool j4TextGraphWriter::Write(const char* name, const j4String* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) {
        const char* text = data[i].Text() ? data[i].Text() : "";
        AppendNumber(out, static_cast<std::int32_t>(std::strlen(text)));
        out += ' ';
        out += text;
    });
}

bool j4TextGraphWriter::WriteText(const char* name, const char* text)
{
    return WriteValues(name, 1, true, [&](int, std::string& out) {
        const char* value = text ? text : "";
        AppendNumber(out, static_cast<std::int32_t>(std::strlen(value)));
        out += ' ';
        out += value;
    });
}

bool j4TextGraphWriter::Write(const char* name, const j4NodeRef* data, int count)
{
    return WriteValues(name, count, false, [&](int i, std::string& out) {
        const j4Base* node = data[i].Get();
        out += node && node->NodeName.Text() ? node->NodeName.Text() : "NULL";
    });
}

bool j4TextGraphWriter::WriteEnum(const char* name, const std::uint32_t* data, const char* const* table, int count)
{
    const std::uint32_t names = TableSize(table);
    for (int i = 0; i < count; ++i) {
        if (data[i] >= names) {
            plat::DebugPrintf("j4TextGraphWriter: %s value %u has no name\n", name ? name : "enumeration", data[i]);
            return false;
        }
    }
    return WriteValues(name, count, false, [&](int i, std::string& out) { out += table[data[i]]; });
}

bool j4TextGraphWriter::WriteFlags(const char* name, const std::uint32_t* data, const char* const* table, int count)
{
    const std::uint32_t names = TableSize(table);
    for (int i = 0; i < count; ++i) {
        if (names < 32 && (data[i] >> names) != 0) {
            plat::DebugPrintf("j4TextGraphWriter: %s bits %#x have no name\n", name ? name : "flags", data[i]);
            return false;
        }
    }
    return WriteValues(name, count, true, [&](int i, std::string& out) {
        if (data[i] == 0) {
            out += "NULL";
            return;
        }
        bool first = true;
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            if (data[i] & (1u << bit)) {
                if (!first) {
                    out += '|';
                }
                out += table[bit];
                first = false;
            }
        }
    });
}

bool j4TextGraphWriter::Write(const char* name, const j4Quaternion* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendReals(out, &data[i].x, 4); });
}

bool j4TextGraphWriter::Write(const char* name, const Vector4D* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendReals(out, &data[i].x, 4); });
}

bool j4TextGraphWriter::Write(const char* name, const Vector3D* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendReals(out, &data[i].x, 3); });
}

bool j4TextGraphWriter::Write(const char* name, const Vector2D* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendReals(out, &data[i].x, 2); });
}

bool j4TextGraphWriter::Write(const char* name, const bool* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { out += data[i] ? "True" : "False"; });
}

namespace {

// "%hu": the value's low 16 bits, so a negative value shows its two's
// complement (-1 is 65535).
template <typename T>
void AppendShort(std::string& out, T value)
{
    AppendNumber(out, static_cast<std::uint16_t>(static_cast<int>(value)));
}

// Two unsigned 32-bit words, the low half first.
void AppendWide(std::string& out, std::uint64_t value)
{
    AppendNumber(out, static_cast<std::uint32_t>(value));
    out += ' ';
    AppendNumber(out, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace

bool j4TextGraphWriter::Write(const char* name, const std::int8_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendShort(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::uint8_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendShort(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::int16_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendShort(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::uint16_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendShort(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::int64_t* data, int count)
{
    return WriteValues(name, count, false,
                       [&](int i, std::string& out) { AppendWide(out, static_cast<std::uint64_t>(data[i])); });
}

bool j4TextGraphWriter::Write(const char* name, const std::uint64_t* data, int count)
{
    return WriteValues(name, count, false, [&](int i, std::string& out) { AppendWide(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::uint32_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendNumber(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const std::int32_t* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendNumber(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const double* data, int count)
{
    // The shortest text that reads back as exactly the same double.
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendNumber(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const float* data, int count)
{
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendFixed(out, data[i]); });
}
