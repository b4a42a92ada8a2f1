/*
 * Keeps one process-wide list of file records behind a mutex: recording checks the path, builds
 * the record and appends it under the lock, and reading back copies the list under the same lock.
 */
#include "engine/core/j4GraphFileList.h"

#include <cstring>
#include <mutex>

#include "platform/debug.h"

namespace {

struct FileList {
    std::mutex mutex;
    std::vector<j4GraphFileRecord> records;
};

FileList& TheList()
{
    // Never deleted, so a file can still be recorded while other static objects are being
    // destroyed at exit.
    static FileList* list = new FileList;
    return *list;
}

}  // namespace

bool RecordGraphFile(std::uint32_t kind, const char* path)
{
    if (!path) {
        return false;
    }
    j4GraphFileRecord record = {};
    const std::size_t length = std::strlen(path);
    if (length >= sizeof record.path) {
        plat::DebugPrintf("RecordGraphFile: path longer than %zu characters: %s\n", sizeof record.path - 1, path);
        return false;
    }
    record.kind = kind;
    std::memcpy(record.path, path, length);
    FileList& list = TheList();
    std::lock_guard lock(list.mutex);
    list.records.push_back(record);
    return true;
}

std::vector<j4GraphFileRecord> GetRecordedGraphFiles()
{
    FileList& list = TheList();
    std::lock_guard lock(list.mutex);
    return list.records;
}
