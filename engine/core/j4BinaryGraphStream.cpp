/*
 * Moves graph values between memory and an unmarked stream of bytes. Fixed-size values go through
 * ReadRaw and WriteRaw as whole arrays, while text, node references and bools are handled one
 * element at a time. Since nothing in the stream says what comes next, a reader must ask for the
 * same types and counts in the order they were written; the name arguments serve only log lines.
 * Both sides work on a file_ pointer that may be null, and the raw transfer checks it before the
 * first byte moves. The archive reader differs only in how it finds and opens its file.
 */
#include "engine/core/j4BinaryGraphStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/j4Base.h"
#include "engine/core/j4File.h"
#include "engine/core/j4NodeRef.h"
#include "engine/core/j4Quaternion.h"
#include "engine/core/j4String.h"
#include "engine/core/j4ZipFile.h"
#include "platform/debug.h"

// The binary forms move values as they lie in memory.
static_assert(std::endian::native == std::endian::little, "graph files are little-endian");
// Arrays of these types are copied with sizeof as the stride, so padding or an extra member would
// change the file format.
static_assert(sizeof(Vector3D) == 12 && sizeof(Vector4D) == 16 && sizeof(Vector2D) == 8 && sizeof(j4Quaternion) == 16);

namespace {

// Counts the entries before the null that ends the table. A null table counts as 0, so WriteEnum
// then refuses every value.
std::uint32_t TableSize(const char* const* table)
{
    std::uint32_t n = 0;
    while (table && table[n]) {
        ++n;
    }
    return n;
}

// count * size bytes, or false when count is negative or the product
// overflows.
bool ByteCount(std::size_t size, int count, std::size_t& bytes)
{
    // The limit is tested by division because the product could wrap: with a 32-bit size_t,
    // 268435456 values of 16 bytes would come to 0 bytes and pass for an empty transfer.
    if (count < 0 || (size != 0 && static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / size)) {
        return false;
    }
    bytes = size * static_cast<std::size_t>(count);
    return true;
}

}  // namespace

// ============================================================== reader

j4BinaryGraphReader::j4BinaryGraphReader(j4FileStream* file)
{
    Attach(file);
}

j4BinaryGraphReader::~j4BinaryGraphReader()
{
    Attach(nullptr);
}

// The new file gains its reference before the old one is closed and released. disk_ is cleared
// because it may point to the file just dropped, so Open has to set it after this call.
void j4BinaryGraphReader::Attach(j4FileStream* file)
{
    if (file) {
        file->AddRef();
    }
    if (file_) {
        file_->Close();
        file_->Release();
    }
    file_ = file;
    disk_ = nullptr;
}

bool j4BinaryGraphReader::Open(const char* path, const char*)
{
    auto* file = new j4File;
    const bool opened = file->Open(path, j4File::ModeRead);
    // A failed open still passes through Attach, so the reader loses its earlier file and later
    // reads return false.
    Attach(opened ? file : nullptr);
    disk_ = opened ? file : nullptr;
    file->Release();
    SetFileName(opened ? path : nullptr);
    return opened;
}

std::int64_t j4BinaryGraphReader::Tell()
{
    return file_ ? file_->Tell() : 0;
}

std::uint64_t j4BinaryGraphReader::Remaining()
{
    return file_ ? file_->Remaining() : 0;
}

// Succeeds only when every byte arrives; a short read returns false but can leave the front of
// data overwritten. A count of zero succeeds without touching the file, though not when no file is
// attached.
bool j4BinaryGraphReader::ReadRaw(void* data, std::size_t size, int count)
{
    std::size_t bytes = 0;
    if (!file_ || !ByteCount(size, count, bytes)) {
        return false;
    }
    return bytes == 0 || Take(data, bytes) == bytes;
}

// Needs file_ to be set, which ReadRaw has checked by the time either caller gets here. Both
// branches reach the same object, since disk_ is file_ under its concrete type.
std::size_t j4BinaryGraphReader::Take(void* data, std::size_t bytes)
{
    return disk_ ? disk_->ReadBuffered(data, bytes) : file_->Read(data, bytes);
}

bool j4BinaryGraphReader::ReadString(std::string& text)
{
    std::uint32_t length = 0;
    if (!ReadRaw(&length, sizeof length, 1)) {
        return false;
    }
    // Checked before the text grows at all: a damaged length such as 4294967295 in a small file
    // ends here.
    if (length > Remaining()) {
        plat::DebugPrintf("j4BinaryGraphReader: text length %u runs past the end of %s\n", length, GetFileName());
        return false;
    }
    // The text grows with the bytes that arrive, never by the length alone.
    constexpr std::size_t kChunk = 4096;
    text.clear();
    // A length of 10000 is read in steps of 4096, 4096 and 1808 bytes. A step that comes up short
    // leaves text partly filled, so callers use it only after a true result.
    while (text.size() < length) {
        const std::size_t start = text.size();
        const std::size_t chunk = std::min<std::size_t>(kChunk, length - start);
        text.resize(start + chunk);
        if (Take(text.data() + start, chunk) != chunk) {
            return false;
        }
    }
    return true;
}

bool j4BinaryGraphReader::Read(const char*, j4String* data, int count)
{
    std::string& text = text_;
    for (int i = 0; i < count; ++i) {
        if (!ReadString(text)) {
            return false;
        }
        // Text stops at a zero byte, as the engine's strings do.
        data[i].Assign(text.c_str());
    }
    return true;
}

bool j4BinaryGraphReader::ReadText(const char* name, char* buffer, std::size_t capacity)
{
    std::string& text = text_;
    if (!ReadString(text)) {
        return false;
    }
    const std::size_t length = std::strlen(text.c_str());
    // The closing zero needs a place too, so a capacity of 8 takes at most 7 characters and a
    // capacity of 0 takes none. On refusal the buffer is untouched, but the stream has already
    // moved past the text.
    if (length >= capacity) {
        plat::DebugPrintf("j4BinaryGraphReader: %s holds %zu characters, at most %zu fit\n", name ? name : "text",
                          length, capacity ? capacity - 1 : 0);
        return false;
    }
    std::memcpy(buffer, text.c_str(), length + 1);
    return true;
}

bool j4BinaryGraphReader::Read(const char*, j4NodeRef* data, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t id = 0;
        if (!ReadRaw(&id, sizeof id, 1)) {
            return false;
        }
        data[i].SetFromID(id);
    }
    return true;
}

// The whole array is read before any value is checked. After a refused value the stream stands
// behind the array, that value is 0 and the ones after it are still unchecked.
bool j4BinaryGraphReader::ReadEnum(const char* name, std::uint32_t* data, const char* const* table, int count)
{
    if (!ReadRaw(data, sizeof *data, count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Named when the table has an entry at least that far.
        bool named = table != nullptr;
        // Walks up from entry 0 and stops at the null, so the table is not indexed past its end
        // however large the value is. With two names, value 1 passes on entries 0 and 1, while
        // value 5 fails at entry 2.
        for (std::uint32_t v = 0; named && v <= data[i]; ++v) {
            named = table[v] != nullptr;
        }
        if (!named) {
            plat::DebugPrintf("j4BinaryGraphReader: %s value %u has no name in %s\n", name ? name : "enumeration",
                              data[i], GetFileName());
            data[i] = 0;
            return false;
        }
    }
    return true;
}

// The table is not consulted, so bits without a name pass unchanged, unlike the values in
// ReadEnum.
bool j4BinaryGraphReader::ReadFlags(const char*, std::uint32_t* data, const char* const*, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, j4Quaternion* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, Vector4D* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, Vector3D* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, Vector2D* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, bool* data, int count)
{
    for (int i = 0; i < count; ++i) {
        // A bool may hold only 0 or 1, so the byte is read into an integer first and any non-zero
        // value becomes true.
        std::uint8_t byte = 0;
        if (!ReadRaw(&byte, 1, 1)) {
            return false;
        }
        data[i] = byte != 0;
    }
    return true;
}

bool j4BinaryGraphReader::Read(const char*, std::int8_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::uint8_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::int16_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::uint16_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::int64_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::uint64_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::uint32_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, std::int32_t* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, double* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

bool j4BinaryGraphReader::Read(const char*, float* data, int count)
{
    return ReadRaw(data, sizeof *data, count);
}

// ============================================================== writer

bool j4BinaryGraphWriter::WriteRaw(const void* data, std::size_t size, int count)
{
    std::size_t bytes = 0;
    if (!file_ || !ByteCount(size, count, bytes)) {
        return false;
    }
    return bytes == 0 || file_->Write(data, bytes) == bytes;
}

// Writes the layout ReadString expects: "abc" becomes the length 3 in four bytes and then three
// characters, with no closing zero. A null pointer is written like an empty text, so the two
// cannot be told apart when read back.
bool j4BinaryGraphWriter::WriteString(const char* text)
{
    const char* value = text ? text : "";
    const std::size_t length = std::strlen(value);
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    const auto n = static_cast<std::uint32_t>(length);
    // WriteRaw has to come first, because its check of file_ also covers the direct call after it.
    return WriteRaw(&n, sizeof n, 1) && (n == 0 || file_->Write(value, n) == n);
}

bool j4BinaryGraphWriter::Write(const char*, const j4String* data, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!WriteString(data[i].Text())) {
            return false;
        }
    }
    return true;
}

bool j4BinaryGraphWriter::WriteText(const char*, const char* text)
{
    return WriteString(text);
}

bool j4BinaryGraphWriter::Write(const char*, const j4NodeRef* data, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t id = data[i].GetID();
        if (!WriteRaw(&id, sizeof id, 1)) {
            return false;
        }
    }
    return true;
}

// All values are checked before the first is written, so a refused array adds nothing to the file.
// With three names the values 0 to 2 pass.
bool j4BinaryGraphWriter::WriteEnum(const char* name, const std::uint32_t* data, const char* const* table, int count)
{
    const std::uint32_t names = TableSize(table);
    for (int i = 0; i < count; ++i) {
        if (data[i] >= names) {
            plat::DebugPrintf("j4BinaryGraphWriter: %s value %u has no name\n", name ? name : "enumeration", data[i]);
            return false;
        }
    }
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::WriteFlags(const char*, const std::uint32_t* data, const char* const*, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const j4Quaternion* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const Vector4D* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const Vector3D* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const Vector2D* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const bool* data, int count)
{
    for (int i = 0; i < count; ++i) {
        // Whatever byte a bool holds, the file gets 0 or 1.
        std::uint8_t byte = 0;
        std::memcpy(&byte, &data[i], 1);
        byte = byte != 0 ? 1 : 0;
        if (!WriteRaw(&byte, 1, 1)) {
            return false;
        }
    }
    return true;
}

bool j4BinaryGraphWriter::Write(const char*, const std::int8_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::uint8_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::int16_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::uint16_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::int64_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::uint64_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::uint32_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const std::int32_t* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

bool j4BinaryGraphWriter::Write(const char*, const double* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

// Floating-point values travel as their bit patterns, so nothing is rounded on the way.
bool j4BinaryGraphWriter::Write(const char*, const float* data, int count)
{
    return WriteRaw(data, sizeof *data, count);
}

// ======================================================= archive reader

bool j4ZipGraphReader::Open(const char* archivePath, const char* entry)
{
    // Drops any earlier file first, so each failure below leaves the reader without one. The
    // archive path is recorded even then, whereas the base class sets a null name when its open
    // fails.
    Attach(nullptr);
    SetFileName(archivePath);
    if (!archivePath) {
        return false;
    }
    std::string name;
    if (entry) {
        name = entry;
    } else {
        // The archive's base name: no folder, no extension.
        std::string base(archivePath);
        // The folder goes first, so that a dot in a folder name is not taken for the extension:
        // "maps.old/flare" becomes "flare" and then "flare.znb".
        const std::size_t slash = base.find_last_of("\\/");
        if (slash != std::string::npos) {
            base.erase(0, slash + 1);
        }
        const std::size_t dot = base.find_last_of('.');
        if (dot != std::string::npos) {
            base.erase(dot);
        }
        name = base + ".znb";
    }
    auto* file = new j4ZipEntryFile;
    const bool opened = file->Open(archivePath, name.c_str(), j4ZipEntryFile::ModeRead);
    if (opened) {
        Attach(file);
    }
    file->Release();
    return opened;
}
