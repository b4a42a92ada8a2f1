#include "framework/GZipArchive.h"

#include <cstring>
#include <limits>
#include <vector>

#include "framework/GFileCompress.h"
#include "framework/GZipShared.h"
#include "platform/debug.h"
#include "platform/paths.h"

GZipArchive::~GZipArchive()
{
    Close();
}

bool GZipArchive::IsOpen() const
{
    return shared_ && shared_->handle;
}

bool GZipArchive::Open(const char* path)
{
    Close();
    if (!path || !*path) {
        return false;
    }
    const std::string real = plat::ResolvePath(path);
    unzFile handle = unzOpen64(real.c_str());
    if (!handle) {
        plat::DebugPrintf("GZipArchive: cannot open %s\n", path);
        return false;
    }
    auto shared = std::make_shared<GZipShared>();
    shared->handle = handle;
    // Index every entry once, so that look-ups cost no directory walk.
    std::vector<char> name;
    for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        name.assign(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            break;
        }
        unz64_file_pos pos;
        if (unzGetFilePos64(handle, &pos) != UNZ_OK) {
            break;
        }
        shared->index.try_emplace(GZipShared::Fold(std::string_view(name.data(), info.size_filename)), pos);
    }
    shared_ = std::move(shared);
    return true;
}

GFileCompress* GZipArchive::OpenFile(const char* name)
{
    if (!IsOpen() || !name) {
        return nullptr;
    }
    const auto it = shared_->index.find(GZipShared::Fold(name));
    if (it == shared_->index.end()) {
        return nullptr;
    }
    unz64_file_pos pos = it->second;
    unzFile handle = shared_->handle;
    char entryName[256] = {};
    char comment[256] = {};
    unz_file_info64 info;
    if (unzGoToFilePos64(handle, &pos) != UNZ_OK ||
        unzGetCurrentFileInfo64(handle, &info, entryName, sizeof entryName - 1, nullptr, 0, comment,
                                sizeof comment - 1) != UNZ_OK) {
        return nullptr;
    }
    // Sizes are signed 32-bit for every reader.
    if (info.uncompressed_size > static_cast<ZPOS64_T>(std::numeric_limits<std::int32_t>::max())) {
        plat::DebugPrintf("GZipArchive: entry %s is too large\n", name);
        return nullptr;
    }
    return new GFileCompress(shared_, pos.pos_in_zip_directory, pos.num_of_file, entryName, comment,
                             static_cast<std::uint32_t>(info.uncompressed_size),
                             static_cast<std::uint32_t>(std::min<ZPOS64_T>(info.compressed_size, UINT32_MAX)));
}

bool GZipArchive::Close()
{
    if (!IsOpen()) {
        return false;
    }
    unzClose(shared_->handle);
    shared_->handle = nullptr;
    shared_->reader = nullptr;
    shared_.reset();
    return true;
}
