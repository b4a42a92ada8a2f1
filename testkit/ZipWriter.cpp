/*
 * Writes all entries to a new archive through one minizip handle, opening, filling and closing
 * each entry in turn. The first failure clears ok, which skips the remaining entry calls but still
 * reaches the final close.
 */
#include "testkit/ZipWriter.h"

#include <minizip/zip.h>
#include <zlib.h>

namespace testkit {

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info = {};
        info.dosDate = 0x21000000;  // 1996-08-00, any fixed stamp will do
        ok = ok &&
             zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                 e.comment.empty() ? nullptr : e.comment.c_str(), e.deflate ? Z_DEFLATED : 0,
                                 e.deflate ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before ok so that it runs even after a failure and releases the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace testkit
