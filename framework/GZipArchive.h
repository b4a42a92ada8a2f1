#pragma once
// A zip archive opened for reading; hands out its entries as GFileCompress
// objects. Entries are found by name without regard to letter case, and "\"
// and "/" in names match each other.
#include <memory>

#include "framework/GBase.h"

class GFileCompress;
struct GZipShared;

class GZipArchive : public GBase {
public:
    GZipArchive() = default;
    // Closes the archive when the caller has not.
    ~GZipArchive();
    GZipArchive(const GZipArchive&) = delete;
    GZipArchive& operator=(const GZipArchive&) = delete;

    // Opens the archive at the path (system form) for reading. An archive
    // already open is closed first.
    bool Open(const char* path);
    // The entry of that name, or null. The caller owns the result and calls
    // OpenForReading before reading it.
    GFileCompress* OpenFile(const char* name);
    // Closes the archive. Entries still alive fail their reads from then on.
    bool Close();

    bool IsOpen() const;

private:
    std::shared_ptr<GZipShared> shared_;
};
