/*
 * Reads and writes node graphs as text: names followed by their values, grouped between
 * begin_section_ and end_section words. The reader keeps a sliding part of its source in buffer_,
 * starting at source offset base_ and end_ bytes long, and position_ is its cursor in the source;
 * Fill moves that part forward and Restore goes back. Typed reads first look for their name and
 * then scan values from the cursor, so names are best asked for in the order they were written.
 * Views of words and lines point into the buffer and hold only until the next Fill. The writer
 * builds each entry as one string, indented by depth_, and passes it to the file in a single
 * write.
 */
#include "engine/core/j4TextGraphStream.h"

#include <algorithm>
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

// These are the six blanks of the C locale, compared directly so that a negative char needs no
// conversion.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The stops of words and lines, for Span (inlined, unlike a function pointer).
struct WordEnd {
    bool operator()(char c) const { return IsSpace(c); }
};
struct LineEnd {
    bool operator()(char c) const { return c == '\n'; }
};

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
    // A null table counts as having no names, which makes the enum and flag writers refuse a value
    // instead of indexing it.
    while (table && table[n]) {
        ++n;
    }
    return n;
}

}  // namespace

// ============================================================== reader

j4TextGraphReader::j4TextGraphReader(std::size_t window, std::size_t lookAhead)
    : window_(window ? window : 1), lookAhead_(lookAhead ? lookAhead : 1)
{
}

j4TextGraphReader::~j4TextGraphReader()
{
    Close();
}

bool j4TextGraphReader::Open(const char* path, const char*)
{
    Close();
    // Binary mode makes the length, position_ and fseeko count the same bytes. A carriage return
    // before a line end then stays in the text and is dropped as a blank.
    std::FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        return false;
    }
    const std::int64_t length = plat::FileLength(file);
    if (length < 0) {
        std::fclose(file);
        plat::DebugPrintf("j4TextGraphReader: cannot read %s\n", path);
        return false;
    }
    // The file is taken over only once its length is known, so a failed Open leaves the reader
    // closed.
    file_ = file;
    length_ = static_cast<std::uint64_t>(length);
    SetFileName(path);
    return true;
}

void j4TextGraphReader::OpenText(std::string text)
{
    Close();
    memory_ = std::move(text);
    fromMemory_ = true;
    length_ = memory_.size();
}

void j4TextGraphReader::Close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    memory_ = std::string();
    fromMemory_ = false;
    length_ = 0;
    sourceAt_ = 0;
    buffer_.reset();
    capacity_ = 0;
    base_ = 0;
    end_ = 0;
    position_ = 0;
}

// Appends the next stretch of the source to the buffer after dropping what lies before keep. False
// at the end of the source, when no room is left, or when nothing could be read. keep must not lie
// past the buffered bytes, or end_ - drop would wrap. Example with a window of 8, a look-ahead of
// 4 and a source of 20 bytes: the first call reads 8 bytes; a second with keep = 6 moves 2 bytes
// to the front and reads 8 more, so base_ is 6 and end_ is 10.
bool j4TextGraphReader::Fill(std::uint64_t keep)
{
    const std::uint64_t next = base_ + end_;  // the first byte not buffered
    if ((!file_ && !fromMemory_) || next >= length_) {
        return false;
    }
    // The buffer is made on the first read, after the check that bytes remain, so capacity_ is at
    // least 1.
    if (!buffer_) {
        // A window and a look-ahead, or less for a smaller file.
        capacity_ = static_cast<std::size_t>(std::min<std::uint64_t>(window_ + lookAhead_, length_));
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    if (keep > base_) {
        const auto drop = static_cast<std::size_t>(keep - base_);
        std::memmove(buffer_.get(), buffer_.get() + drop, end_ - drop);
        end_ -= drop;
        base_ = keep;
    }
    // One window at a time: the buffer holds at most the window and the
    // stretch kept from before it.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::min(capacity_ - end_, window_), length_ - next));
    if (room == 0) {
        return false;
    }
    std::size_t got = room;
    if (fromMemory_) {
        std::memcpy(buffer_.get() + end_, memory_.data() + next, room);
    } else {
        // sourceAt_ is where the file itself stands. It differs from next only after Restore has
        // gone back behind the buffer, so reading straight on never seeks.
        if (sourceAt_ != next && fseeko(file_, static_cast<off_t>(next), SEEK_SET) != 0) {
            plat::DebugPrintf("j4TextGraphReader: cannot go back in %s\n", GetFileName());
            // Ending the source here makes further reads from this point report its end instead of
            // trying the seek again.
            length_ = next;
            return false;
        }
        got = std::fread(buffer_.get() + end_, 1, room, file_);
        sourceAt_ = next + got;
        if (got < room) {
            // The file is shorter now than when it was opened.
            length_ = next + got;
        }
    }
    end_ += got;
    return got > 0;
}

// Moves the cursor back to a position it has held before, which therefore never lies past the
// buffered bytes. Within the buffer this costs nothing; further back, the next Fill reads the
// source again.
void j4TextGraphReader::Restore(std::uint64_t position)
{
    if (position < base_) {
        // The window has moved on: read from there again.
        base_ = position;
        end_ = 0;
    }
    position_ = position;
}

// Returns the byte at the cursor as 0 to 255, or -1 at the end. A refill first tries to hold on to
// the bytes from keep, so that a scanner can return there cheaply. If those bytes already fill the
// buffer, the second Fill gives them up and keeps only what starts at the cursor, which lets a
// digit run longer than the buffer go on.
int j4TextGraphReader::Peek(std::uint64_t keep)
{
    if (position_ >= base_ + end_ && !Fill(keep) && !Fill(position_)) {
        return -1;
    }
    return static_cast<unsigned char>(buffer_[static_cast<std::size_t>(position_ - base_)]);
}

// Measures the stretch from the cursor to the next stopping character without moving the cursor.
// True when it has at most lookAhead_ characters, all of them then buffered; false when it is
// longer. With a look-ahead of 4, "abcd" followed by a space gives 4, while "abcde" gives false.
template <typename Stop>
bool j4TextGraphReader::Span(Stop stop, std::size_t& length)
{
    std::size_t from = 0;  // bytes known not to stop
    for (;;) {
        const char* p = Cursor();
        const std::size_t available = Available();
        const std::size_t limit = std::min(available, lookAhead_ + 1);
        std::size_t i = from;
        while (i < limit && !stop(p[i])) {
            ++i;
        }
        if (i < limit) {
            length = i;
            return true;
        }
        if (available > lookAhead_) {
            length = available;
            return false;
        }
        // Offsets count from the cursor, and Fill keeps everything from the cursor on, so the
        // bytes already tested need no second look even though they may have moved.
        from = available;
        // Lack of room cannot be the cause of a false here: at most lookAhead_ bytes are kept,
        // which leaves space for a window, or else the buffer is as large as the whole source.
        if (!Fill(position_)) {
            length = available;  // the end of the file ends it
            return true;
        }
    }
}

// Leaves the cursor on a buffered byte that is not blank, or at the end of the source. Callers
// rely on this when they take Available() == 0 for the end without another Fill.
void j4TextGraphReader::SkipSpace()
{
    for (;;) {
        const char* p = Cursor();
        const char* e = p + Available();
        const char* q = p;
        while (q < e && IsSpace(*q)) {
            ++q;
        }
        position_ += static_cast<std::uint64_t>(q - p);
        if (q < e || !Fill(position_)) {
            return;
        }
    }
}

// False only at the end of the source. A word longer than lookAhead_ gives true with an empty
// view, so callers that compare words simply go on to the next one.
bool j4TextGraphReader::NextWord(std::string_view& word)
{
    SkipSpace();
    if (Available() == 0) {
        return false;
    }
    std::size_t n = 0;
    if (Span(WordEnd{}, n)) {
        word = std::string_view(Cursor(), n);
        position_ += n;
        return true;
    }
    // Longer than any name: passed over, and it matches nothing.
    for (;;) {
        const char* p = Cursor();
        const char* e = p + Available();
        const char* q = p;
        while (q < e && !IsSpace(*q)) {
            ++q;
        }
        position_ += static_cast<std::uint64_t>(q - p);
        if (q < e || !Fill(position_)) {
            break;
        }
    }
    word = {};
    return true;
}

// Compares word by word from the cursor and stops just behind the match, where the values begin.
// The search does not cross an end_section: it returns false with the cursor behind that word.
// Only when the source ends first does the cursor go back to where it started.
bool j4TextGraphReader::Find(std::string_view prefix, std::string_view name)
{
    const std::uint64_t saved = position_;
    std::string_view word;
    while (NextWord(word)) {
        // An over-long word arrives as an empty view, which would match an empty prefix and name
        // without the first test. The equal sizes keep "begin_section_RAMP2" from answering a
        // search for RAMP.
        if (!word.empty() && word.size() == prefix.size() + name.size() && word.starts_with(prefix) &&
            word.substr(prefix.size()) == name) {
            return true;
        }
        if (word == kEndSection) {
            return false;
        }
    }
    Restore(saved);
    return false;
}

bool j4TextGraphReader::BeginSection(const char* name)
{
    return Find(kBeginSection, name ? name : "");
}

// Skips whatever the caller left unread. Nested sections are not counted, so an inner section has
// to be ended before the outer one.
bool j4TextGraphReader::EndSection()
{
    const std::uint64_t saved = position_;
    std::string_view word;
    while (NextWord(word)) {
        if (word == kEndSection) {
            return true;
        }
    }
    Restore(saved);
    return false;
}

// Gives the trimmed text up to the line end, which itself stays unread. As blanks are skipped
// first, an empty line with a true result can only mean the end of the source. False means the
// line was longer than lookAhead_.
bool j4TextGraphReader::RestOfLine(std::string_view& line)
{
    // Values of arrays stand on lines of their own, after the name's line:
    // blank space and line ends before the value are skipped.
    SkipSpace();
    std::size_t n = 0;
    if (Span(LineEnd{}, n)) {
        line = Trim(std::string_view(Cursor(), n));
        position_ += n;
        return true;
    }
    // The long line is dropped piece by piece up to its line end, so that the next read starts on
    // the following line instead of in the middle of this one.
    for (;;) {
        const char* p = Cursor();
        const std::size_t available = Available();
        const void* found = std::memchr(p, '\n', available);
        const std::size_t skip = found ? static_cast<std::size_t>(static_cast<const char*>(found) - p) : available;
        position_ += skip;
        if (found || !Fill(position_)) {
            break;
        }
    }
    plat::DebugPrintf("j4TextGraphReader: a line of %s is longer than %zu characters\n", GetFileName(), lookAhead_);
    line = {};
    return false;
}

// Reads blanks, an optional sign and decimal digits, and stops at the first other character:
// "12abc" gives 12 and leaves "abc". Without a digit the result is Malformed, value is untouched
// and the cursor returns to the sign or the offending character.
j4TextGraphReader::Scan j4TextGraphReader::ScanInteger(std::int64_t& value)
{
    SkipSpace();
    int c = Peek();
    if (c < 0) {
        return Scan::End;
    }
    const std::uint64_t start = position_;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        ++position_;
        c = Peek(start);
    }
    if (c < '0' || c > '9') {
        Restore(start);
        return Scan::Malformed;
    }
    // Saturates at 2^63 - 1 like the C scanner; callers keep the low bits.
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    while (c >= '0' && c <= '9') {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test comes before the multiplication, which could wrap. With magnitude at
        // 922337203685477580, a 7 still fits and gives exactly 2^63 - 1, while an 8 saturates;
        // further digits then leave it there. The negation below therefore cannot overflow either.
        magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
        ++position_;
        c = Peek(start);
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return Scan::Ok;
}

// Parses a number directly in the buffer, independent of the locale. Text that is no number leaves
// the cursor where it is; a number out of range is passed over. Both give Malformed and leave
// value alone.
template <typename T>
j4TextGraphReader::Scan j4TextGraphReader::ScanReal(T& value)
{
    SkipSpace();
    if (Available() == 0) {
        return Scan::End;
    }
    const char* start = Cursor();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* first = *start == '+' ? start + 1 : start;
    const char* last = start + Available();
    T parsed{};
    auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    // If the buffer ends after "1.2" of "1.25", the parse stops at last with a plausible 1.2, and
    // the 5 would become the next value. Measuring the whole word brings in the missing characters
    // first.
    if (end == last || (!IsSpace(*end) && *end != ',')) {
        // The number may go on past the window (or is followed by something
        // else): read again over its whole word, as the whole file reads it.
        std::size_t n = 0;
        if (!Span(WordEnd{}, n)) {
            n = Available();
        }
        // Span may have moved the buffered bytes, so the pointers from before it must be taken
        // anew.
        start = Cursor();
        first = *start == '+' ? start + 1 : start;
        last = start + n;
        parsed = T{};
        const auto again = std::from_chars(first, last, parsed, std::chars_format::general);
        end = again.ptr;
        error = again.ec;
    }
    if (end == first) {
        return Scan::Malformed;
    }
    position_ += static_cast<std::uint64_t>(end - start);
    if (error != std::errc()) {
        return Scan::Malformed;  // out of range: the value stays
    }
    value = parsed;
    return Scan::Ok;
}

// Text that is no integer does not fail the read: the element keeps its old value, and because the
// cursor stays on that text, the elements after it keep theirs too. Callers therefore set defaults
// beforehand. Only a missing name or the end of the source gives false.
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
                // The words "5 1" give 1 * 2^32 + 5. Both halves pass through uint32_t so that a
                // sign-extended low word cannot spill into the high one.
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
                    // Both "-1" and "4294967295" end up as the same 32 bits, so either spelling
                    // suits signed and unsigned elements.
                    data[i] = static_cast<T>(static_cast<std::uint32_t>(value));
                }
            }
        }
    }
    return true;
}

// Fills a flat array: component k of element i goes to index i * components + k. The comma between
// components is optional, but none is expected between elements. Components that are not numbers
// keep their old values; running out of text fails the read.
bool j4TextGraphReader::ReadReals(const char* name, float* data, int components, int count)
{
    if ((count > 0 && data == nullptr) || !FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < components; ++k) {
            if (k > 0) {
                SkipSpace();
                if (Peek() == ',') {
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

// A text stands as its length, blanks and then the characters, as in "8 Big Rock". The result is a
// view of text_, so it holds only until the next call.
j4TextGraphReader::Scan j4TextGraphReader::ScanString(std::string_view& text)
{
    std::int64_t length = 0;
    const Scan s = ScanInteger(length);
    if (s != Scan::Ok) {
        return s;
    }
    // A length beyond the rest of the source cannot be right, and refusing it keeps a damaged
    // number from swallowing what follows.
    if (length < 0 || static_cast<std::uint64_t>(length) > Remaining()) {
        plat::DebugPrintf("j4TextGraphReader: bad text length %lld in %s\n", static_cast<long long>(length),
                          GetFileName());
        return Scan::Malformed;
    }
    SkipSpace();
    // At most length characters, up to the line's end; the text grows with
    // the characters that are there, not by the length.
    text_.clear();
    auto left = static_cast<std::uint64_t>(length);
    while (left > 0 && (Available() > 0 || Fill(position_))) {
        const char* p = Cursor();
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(Available(), left));
        // The line end wins over the stated length, so a length that is too large takes the rest
        // of this line and nothing from the next.
        const void* lineEnd = std::memchr(p, '\n', take);
        const std::size_t n = lineEnd ? static_cast<std::size_t>(static_cast<const char*>(lineEnd) - p) : take;
        text_.append(p, n);
        position_ += n;
        left -= n;
        if (lineEnd) {
            break;
        }
    }
    text = Trim(text_);
    const int next = Peek();
    if (next >= 0 && IsSpace(static_cast<char>(next))) {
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
        // When the source ends early, the remaining strings keep their contents and the read still
        // succeeds; only a bad length fails it.
        if (s == Scan::End) {
            break;
        }
        if (s == Scan::Malformed) {
            return false;
        }
        // The view has no terminator, which Assign needs, hence the temporary string.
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
    // The buffer is not written in this case, so the caller's earlier contents stand although the
    // result is true.
    if (s == Scan::End) {
        return true;
    }
    if (s == Scan::Malformed) {
        return false;
    }
    // One byte is reserved for the terminator: a capacity of 8 takes at most 7 characters. A
    // longer text is refused whole rather than cut, and a capacity of 0 refuses even an empty one.
    if (text.size() >= capacity) {
        plat::DebugPrintf("j4TextGraphReader: %s holds %zu characters, at most %zu fit\n", name ? name : "text",
                          text.size(), capacity ? capacity - 1 : 0);
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

// Each reference takes a whole trimmed line, so node names may contain spaces. The word NULL gives
// ID 0. At the end of the source the remaining references stay as they were and the result is
// true.
bool j4TextGraphReader::Read(const char* name, j4NodeRef* data, int count)
{
    if (!FindName(name)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::string_view text;
        if (!RestOfLine(text)) {
            return false;
        }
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
        std::string_view text;
        // Clearing first makes an unknown name, or a null table, read as value 0 instead of
        // keeping the old value as the number reads do.
        data[i] = 0;
        if (!RestOfLine(text)) {
            return false;
        }
        for (std::uint32_t v = 0; table && table[v]; ++v) {
            if (text == table[v]) {
                data[i] = v;
                break;
            }
        }
    }
    return true;
}

// Each line is one set of flags, and the place of a name in the table is its bit. With the table
// A, B, C the line "A|B+C" gives 1 | 2 | 4 = 7. Words that are not in the table add nothing, so
// the writer's NULL reads as 0 unless the table holds that name.
bool j4TextGraphReader::ReadFlags(const char* name, std::uint32_t* data, const char* const* table, int count)
{
    if (!FindName(name)) {
        return false;
    }
    const std::uint32_t names = TableSize(table);
    for (int i = 0; i < count; ++i) {
        std::string_view line;
        data[i] = 0;
        if (!RestOfLine(line)) {
            return false;
        }
        // The first word ends at "|", later ones at any of " \t|+".
        bool first = true;
        while (!line.empty()) {
            const std::size_t end = line.find_first_of(first ? "|" : " \t|+");
            const std::string_view word = line.substr(0, end);
            // The limit of 32 keeps the shift within the width of the value when a table is
            // longer.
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
    // The cast treats the array as plain floats, so each element must be exactly four consecutive
    // floats in file order. The vector overloads below need the same of their types.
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

// Only the exact words True and False set an element. Any other word is used up and leaves its
// element alone, so the following elements still line up, unlike in the number reads.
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

// The integer overloads differ only in the element size, which selects the form: up to 2 bytes one
// number cut to 16 bits, 4 bytes one number cut to 32, 8 bytes a pair of numbers.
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
        // Running out of text fails the read here, though elements already read keep their new
        // values.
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
        // Unlike in the double overload, a list that ends early succeeds, and the remaining floats
        // keep what the caller put there.
        if (ScanReal(data[i]) == Scan::End) {
            break;
        }
    }
    return true;
}

// ============================================================== writer

bool j4TextGraphWriter::Open(const char* path, int mode)
{
    // Sections left open in an earlier file must not indent this one.
    depth_ = 0;
    return j4FileGraphWriter::Open(path, mode);
}

void j4TextGraphWriter::Indent(std::string& out) const
{
    for (std::int32_t i = 0; i < depth_; ++i) {
        out += "  ";
    }
}

// A write that stores only part of the text counts as failed, as does writing without an open
// file.
bool j4TextGraphWriter::Put(const std::string& text)
{
    return file_ && file_->Write(text.data(), text.size()) == text.size();
}

bool j4TextGraphWriter::BeginSection(const char* name)
{
    std::string line;
    Indent(line);
    // The name follows without a space because the reader compares prefix and name as a single
    // word.
    line += "begin_section_";
    line += name ? name : "";
    line += '\n';
    // The depth grows only after the line is indented, and EndSection lowers it before, so both
    // lines of a section stand at the same level. It changes even if the write fails.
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

// Lays out one entry, with format appending value i. A single value shares the name's line, as in
// "Seed 7"; otherwise the name has its own line and each value follows on another. A count of 0
// leaves just the name. The indentation is for people only: the reader skips blanks before a
// value.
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
    // The largest float has 39 digits before the point; with sign, point and 12 decimals that
    // makes 53 characters, so the conversion always fits. 0.1f is written as 0.100000001490.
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
    // The longest texts needed are 11 characters for a 32-bit integer and 24 for a double in its
    // shortest form.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

// The length goes first so that the reader knows how much of the line to take; it counts bytes,
// not letters. A null text is written like an empty one, with length 0.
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
        // A node without a name cannot be found again by name, so it is written as NULL, just like
        // an empty reference.
        out += node && node->NodeName.Text() ? node->NodeName.Text() : "NULL";
    });
}

bool j4TextGraphWriter::WriteEnum(const char* name, const std::uint32_t* data, const char* const* table, int count)
{
    const std::uint32_t names = TableSize(table);
    // All values are checked before anything is written, so a refused array leaves no partial
    // entry in the file. With a null table names is 0 and any value is refused.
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
        // Shifting a 32-bit value by 32 is undefined, and with 32 names or more each bit has one
        // anyway. With 3 names, 5 >> 3 is 0 and passes, while 8 >> 3 is 1 and is refused.
        if (names < 32 && (data[i] >> names) != 0) {
            plat::DebugPrintf("j4TextGraphWriter: %s bits %#x have no name\n", name ? name : "flags", data[i]);
            return false;
        }
    }
    return WriteValues(name, count, true, [&](int i, std::string& out) {
        // An empty line would not do for 0: the reader skips blank lines and would take the
        // following line as the flags.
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
                // The check above guarantees a name for each set bit. With the table A, B, C the
                // value 5 becomes "A|C".
                out += table[bit];
                first = false;
            }
        }
    });
}

bool j4TextGraphWriter::Write(const char* name, const j4Quaternion* data, int count)
{
    // Passing the address of x relies on the components following it in memory without gaps, here
    // and in the vector overloads below.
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
    // Going through int first carries the sign of an 8-bit value into 16 bits: an int8_t of -128
    // is written as 65408, which ReadIntegers cuts back to -128.
    AppendNumber(out, static_cast<std::uint16_t>(static_cast<int>(value)));
}

// Two unsigned 32-bit words, the low half first.
void AppendWide(std::string& out, std::uint64_t value)
{
    // A 64-bit -2 is written as "4294967294 4294967295"; ReadIntegers joins the halves in the same
    // order.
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
    // Signed values keep their minus sign here, unlike the shorter types, which are written as
    // unsigned 16-bit numbers.
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendNumber(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const double* data, int count)
{
    // The shortest text that reads back as exactly the same double.
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendNumber(out, data[i]); });
}

bool j4TextGraphWriter::Write(const char* name, const float* data, int count)
{
    // Floats have a fixed 12 decimals, whereas a double may be written with an exponent; ScanReal
    // accepts both forms.
    return WriteValues(name, count, true, [&](int i, std::string& out) { AppendFixed(out, data[i]); });
}
