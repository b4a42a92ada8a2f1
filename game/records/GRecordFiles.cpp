/*
 * Carries out the steps of a save on the disk through the platform calls. WriteWhole chains open,
 * write and close on a temporary file whose handle, temp_, those three steps share, so they must
 * run in that order and for one save at a time. The caller then renames the finished file over its
 * target. ReadAll uses a handle of its own and does not disturb a save.
 */
#include "game/records/GRecordFiles.h"

#include "platform/debug.h"
#include "platform/fileio.h"

GRecordFiles::~GRecordFiles()
{
    if (temp_) {
        std::fclose(temp_);
    }
}

GRecordFiles& GRecordFiles::Disk()
{
    static GRecordFiles files;
    return files;
}

bool GRecordFiles::Exists(const std::string& path)
{
    return plat::FileExists(path.c_str());
}

bool GRecordFiles::ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* f = plat::OpenFile(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    // The file's own length sizes the buffer (never a count inside it); the
    // reading goes on to the real end in case the file grew meanwhile.
    const std::int64_t length = plat::FileLength(f);
    bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    // An empty buffer skips this read and counts as complete; the loop below still collects bytes
    // when the reported length was zero or negative.
    std::size_t have = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    bool ok = have == bytes.size();
    if (ok) {
        std::uint8_t block[4096];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
            bytes.insert(bytes.end(), block, block + n);
        }
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

bool GRecordFiles::CreateFolder(const std::string& path)
{
    return plat::CreateFolder(path.c_str());
}

bool GRecordFiles::OpenTemporary(const std::string& path)
{
    // A handle left open by an earlier save is closed first, or overwriting temp_ would leak it.
    if (temp_) {
        std::fclose(temp_);
    }
    temp_ = plat::OpenFile(path.c_str(), "wb");
    return temp_ != nullptr;
}

bool GRecordFiles::WriteTemporary(std::span<const std::uint8_t> bytes)
{
    return temp_ && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), temp_) == bytes.size());
}

bool GRecordFiles::CloseTemporary()
{
    if (!temp_) {
        return false;
    }
    const bool synced = plat::SyncFile(temp_);
    // Runs even when the sync failed, so the handle is released either way; fclose can itself
    // report a failed flush, so both results must hold.
    const bool closed = std::fclose(temp_) == 0;
    temp_ = nullptr;
    return synced && closed;
}

bool GRecordFiles::Rename(const std::string& from, const std::string& to)
{
    return plat::ReplaceFile(from.c_str(), to.c_str());
}

bool GRecordFiles::Remove(const std::string& path)
{
    return plat::RemoveFile(path.c_str());
}

bool GRecordFiles::WriteWhole(const std::string& temp, std::span<const std::uint8_t> bytes)
{
    if (!OpenTemporary(temp)) {
        plat::DebugPrintf("Records: cannot create %s\n", temp.c_str());
        return false;
    }
    const bool written = WriteTemporary(bytes);
    // Closes even after a failed write, so that temp_ is free again before the file is removed.
    const bool closed = CloseTemporary();
    if (!written || !closed) {
        plat::DebugPrintf("Records: cannot write %s\n", temp.c_str());
        Remove(temp);
        return false;
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t at = path.find_last_of("\\/");
    // "Score\A.DAT" has its separator at 5, so the first 6 characters, "Score\", are returned and
    // a file name can be appended directly.
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}
