/*
 * Adds deflated entries to zip archives through minizip and presents one archive entry as a stream
 * that either reads or writes. The stream holds one archive and one entry at a time: Open sets up
 * the reading or the writing pair, Read and Write work on that entry, and Close releases both. A
 * written entry borrows its archive's raw handle, so it must be closed before the archive is.
 */
#include "engine/core/j4ZipFile.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "framework/GFileCompress.h"
#include "framework/GZipArchive.h"
#include "platform/debug.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kMaxName = GFileBasic::kMaxName;

zipFile Zip(void* handle) { return static_cast<zipFile>(handle); }

}  // namespace

// ---------------------------------------------------------------- j4ZipArchive

j4ZipArchive::~j4ZipArchive()
{
    Close();
}

bool j4ZipArchive::Create(const char* path)
{
    Close();
    if (!path || !*path) {
        return false;
    }
    const bool exists = plat::FileExists(path);
    const std::string real = plat::ResolvePath(path);
    // ADDINZIP keeps the entries an existing archive already has; CREATE on the same file would
    // start it afresh and lose them.
    handle_ = zipOpen64(real.c_str(), exists ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!handle_) {
        plat::DebugPrintf("j4ZipArchive: cannot open %s for writing\n", path);
        return false;
    }
    const std::string text(path);
    // The path is cut as given, not as resolved: "data/maps/a.grf" gives "data/maps", and a path
    // without a separator gives an empty folder.
    const std::size_t slash = text.find_last_of("\\/");
    folder_ = slash == std::string::npos ? std::string() : text.substr(0, slash);
    return true;
}

j4ZipEntry* j4ZipArchive::NewEntry(const char* name)
{
    if (!handle_ || !name || !*name || std::char_traits<char>::length(name) > kMaxName) {
        return nullptr;
    }
    // Nothing is added to the archive yet; that happens when OpenForWrite succeeds.
    return new j4ZipEntry(handle_, name);
}

bool j4ZipArchive::Close()
{
    if (!handle_) {
        return false;
    }
    const bool ok = zipClose(Zip(handle_), nullptr) == ZIP_OK;
    // Dropped whatever zipClose reported, so the handle is not closed a second time by a later
    // Close or the destructor.
    handle_ = nullptr;
    folder_.clear();
    return ok;
}

// ------------------------------------------------------------------ j4ZipEntry

j4ZipEntry::~j4ZipEntry()
{
    CloseEntry();
}

bool j4ZipEntry::OpenForWrite()
{
    if (dataOpen_ || !archive_) {
        return false;
    }
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip(Zip(archive_), name_.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK) {
        return false;
    }
    dataOpen_ = true;
    return true;
}

bool j4ZipEntry::CloseEntry()
{
    if (!dataOpen_) {
        return false;
    }
    // Cleared before the minizip call, so the destructor does not try a failed close again.
    dataOpen_ = false;
    return zipCloseFileInZip(Zip(archive_)) == ZIP_OK;
}

bool j4ZipEntry::Write(const void* buffer, std::uint32_t count)
{
    if (!dataOpen_ || (!buffer && count != 0)) {
        return false;
    }
    return zipWriteInFileInZip(Zip(archive_), buffer, count) == ZIP_OK;
}

// -------------------------------------------------------------- j4ZipEntryFile

j4ZipEntryFile::j4ZipEntryFile() = default;

j4ZipEntryFile::~j4ZipEntryFile()
{
    Close();
}

bool j4ZipEntryFile::Open(const char* archivePath, const char* entryName, int mode)
{
    Close();
    if (!archivePath || !entryName || !*entryName) {
        return false;
    }
    mode_ = mode;
    position_ = 0;
    if (mode == ModeRead) {
        // Archive and entry stay in locals until both are open. An early return then releases
        // them, the entry first, and leaves the members empty.
        auto archive = std::make_unique<GZipArchive>();
        if (!archive->Open(archivePath)) {
            return false;
        }
        std::unique_ptr<GFileCompress> entry(archive->OpenFile(entryName));
        if (!entry || !entry->OpenForReading()) {
            return false;
        }
        readArchive_ = std::move(archive);
        readEntry_ = std::move(entry);
        return true;
    }
    if (mode != ModeWrite) {
        return false;
    }
    auto archive = std::make_unique<j4ZipArchive>();
    if (!archive->Create(archivePath)) {
        return false;
    }
    std::unique_ptr<j4ZipEntry> entry(archive->NewEntry(entryName));
    if (!entry || !entry->OpenForWrite()) {
        return false;
    }
    writeArchive_ = std::move(archive);
    writeEntry_ = std::move(entry);
    return true;
}

std::size_t j4ZipEntryFile::Read(void* buffer, std::size_t n)
{
    if (!readEntry_ || n == 0) {
        return 0;
    }
    // Entries are read in pieces of at most 2 GB, the most one call passes on.
    std::size_t done = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (done < n) {
        // For n = 3,000,000,000 the first pass asks for 2,147,483,647 bytes and the second for the
        // remaining 852,516,353.
        std::uint32_t chunk = static_cast<std::uint32_t>(std::min<std::size_t>(n - done, INT_MAX));
        const std::uint32_t wanted = chunk;
        // chunk goes in as the bytes wanted and comes back as the bytes read.
        readEntry_->ReadPartial(out + done, chunk);
        done += chunk;
        position_ += chunk;
        // A short piece makes the whole call return 0, not the bytes read so far, although
        // position_ has counted them.
        if (chunk != wanted) {
            return 0;
        }
    }
    return n;
}

std::size_t j4ZipEntryFile::Write(const void* buffer, std::size_t n)
{
    if (!writeEntry_ || n == 0) {
        return 0;
    }
    std::size_t done = 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (done < n) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(n - done, INT_MAX));
        // A failed piece also gives 0, even when earlier pieces have already gone into the entry.
        if (!writeEntry_->Write(in + done, chunk)) {
            return 0;
        }
        done += chunk;
    }
    return n;
}

int j4ZipEntryFile::GetState()
{
    if (writeEntry_) {
        return StateWriting;
    }
    if (!readEntry_) {
        return StateClosed;
    }
    // An entry of size 0 reports StateEnd straight after Open.
    return Remaining() == 0 ? StateEnd : StateReading;
}

std::int64_t j4ZipEntryFile::Tell()
{
    return readEntry_ ? static_cast<std::int64_t>(position_) : 0;
}

std::uint64_t j4ZipEntryFile::Remaining()
{
    if (!readEntry_) {
        return 0;
    }
    // A negative size would become a huge unsigned number, so it counts as 0. The comparison below
    // keeps the subtraction from wrapping: size 100 at position 40 leaves 60, at position 100 it
    // leaves 0.
    const auto size = static_cast<std::uint64_t>(std::max<std::int32_t>(readEntry_->GetSize(), 0));
    return size > position_ ? size - position_ : 0;
}

bool j4ZipEntryFile::Close()
{
    bool ok = false;
    if (writeEntry_) {
        ok = writeEntry_->CloseEntry();
        writeEntry_.reset();
    }
    if (writeArchive_) {
        // The archive's Close stands left of && so that it runs even when ending the entry failed;
        // ok stays true only when both succeed.
        ok = writeArchive_->Close() && ok;
        writeArchive_.reset();
    }
    if (readEntry_) {
        // Closing a read entry counts as success whatever the calls below return; with nothing
        // open the result stays false.
        ok = true;
        readEntry_->Close();
        readEntry_.reset();
    }
    if (readArchive_) {
        readArchive_->Close();
        readArchive_.reset();
    }
    position_ = 0;
    return ok;
}
