/*
 * Reads one zip entry through the minizip handle that the archive's entries share. OpenForReading
 * moves the handle to this entry and records the entry in shared_->reader; Tell, ReadPartial and
 * Close work only while that pointer still names this object. When another entry takes the handle,
 * this one's calls fail until it calls OpenForReading again, which starts at the first byte.
 */
#include "framework/GFileCompress.h"

#include <algorithm>
#include <climits>

#include "framework/GZipShared.h"

GFileCompress::GFileCompress(std::shared_ptr<GZipShared> shared, std::uint64_t directoryPos,
                             std::uint64_t fileNumber, std::string name, std::string comment, std::uint32_t size,
                             std::uint32_t compressedSize)
    : open_(true),
      shared_(std::move(shared)),
      directoryPos_(directoryPos),
      fileNumber_(fileNumber),
      name_(std::move(name)),
      comment_(std::move(comment)),
      size_(size),
      compressedSize_(compressedSize)
{
}

// If another entry has taken the handle since, Close leaves it alone, so that entry's read goes
// on.
GFileCompress::~GFileCompress()
{
    if (entryOpen_) {
        Close();
    }
}

bool GFileCompress::Reading() const
{
    // entryOpen_ stays true when another entry takes over, so the reader pointer has to decide.
    return entryOpen_ && shared_ && shared_->handle && shared_->reader == this;
}

bool GFileCompress::OpenForReading()
{
    if (!open_ || !shared_ || !shared_->handle) {
        return false;
    }
    unz64_file_pos pos{directoryPos_, fileNumber_};
    // minizip closes the stream of whichever entry was reading before.
    if (unzGoToFilePos64(shared_->handle, &pos) != UNZ_OK || unzOpenCurrentFile(shared_->handle) != UNZ_OK) {
        // The previous entry's stream may already be closed when this fails, so no entry is left
        // as the reader.
        shared_->reader = nullptr;
        entryOpen_ = false;
        return false;
    }
    shared_->reader = this;
    entryOpen_ = true;
    return true;
}

bool GFileCompress::Tell(std::uint32_t& position)
{
    if (!Reading()) {
        return false;
    }
    position = static_cast<std::uint32_t>(unztell64(shared_->handle));
    return true;
}

bool GFileCompress::ReadPartial(void* buffer, std::uint32_t& count)
{
    const std::uint32_t wanted = count;
    // Set before the checks, so a refused call reports 0 bytes.
    count = 0;
    if (!Reading() || (!buffer && wanted != 0)) {
        return false;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    while (count < wanted) {
        // unzReadCurrentFile returns the byte count as an int, so one request is held to INT_MAX.
        // It returns 0 at the entry's end and a negative number on an error; both stop the loop
        // with count at the bytes read so far.
        const unsigned chunk = std::min<std::uint32_t>(wanted - count, INT_MAX);
        const int got = unzReadCurrentFile(shared_->handle, out + count, chunk);
        if (got <= 0) {
            break;
        }
        count += static_cast<std::uint32_t>(got);
    }
    return count == wanted;
}

bool GFileCompress::Read(void* buffer, std::uint32_t count)
{
    return ReadPartial(buffer, count);
}

bool GFileCompress::Close()
{
    if (!open_) {
        return false;
    }
    const bool reading = Reading();
    // Cleared even when another entry holds the handle; the call then returns false without
    // closing that entry's stream.
    entryOpen_ = false;
    if (!reading) {
        return false;
    }
    shared_->reader = nullptr;
    // Reports a CRC mismatch once the whole entry was read.
    return unzCloseCurrentFile(shared_->handle) == UNZ_OK;
}
