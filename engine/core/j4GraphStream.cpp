/*
 * Picks a concrete reader or writer by a path's extension and holds the code the stream classes
 * share. The two open functions create the stream, open it and pass the result through Opened, so
 * a caller gets either an open stream or null. ReadCount checks a count against the bytes left
 * before a caller relies on it. j4FileGraphWriter holds one reference to its file from
 * construction or Open until Close, which its destructor also calls.
 */
#include "engine/core/j4GraphStream.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/core/j4BinaryGraphStream.h"
#include "engine/core/j4File.h"
#include "engine/core/j4TextGraphStream.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

void CopyFileName(char* destination, const char* path)
{
    destination[0] = '\0';
    if (path) {
        // strncpy adds no zero when the path fills all 255 characters, so the last byte is set by
        // hand. Longer paths are cut.
        std::strncpy(destination, path, kGraphFileNameMax);
        destination[kGraphFileNameMax] = '\0';
    }
}

// The extension of the path's file name, with its dot ("" when none).
std::string Extension(const char* path)
{
    const std::string text(path ? path : "");
    const std::size_t slash = text.find_last_of("\\/");
    const std::size_t dot = text.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "maps.v2/level" the dot is at 4 and the
    // slash at 7, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    return text.substr(dot);
}

bool IsGrf(const char* fileName)
{
    return ::strcasecmp(Extension(fileName).c_str(), ".grf") == 0;
}

template <typename Stream>
Stream* Opened(Stream* stream, bool opened)
{
    if (!opened) {
        delete stream;
        return nullptr;
    }
    return stream;
}

}  // namespace

void j4GraphReader::SetFileName(const char* path)
{
    CopyFileName(fileName_, path);
}

bool j4GraphReader::IsGrfArchive() const
{
    return IsGrf(fileName_);
}

bool j4GraphReader::ReadCount(const char* name, std::int32_t* count, std::size_t elementSize)
{
    std::int32_t value = 0;
    if (!Read(name, &value, 1)) {
        return false;
    }
    const std::uint64_t left = Remaining();
    // Dividing the bytes left avoids the overflow a multiplication could have: with 100 bytes left
    // and 24-byte elements, 4 is accepted and 5 refused. An element size of 0 leaves only the sign
    // check.
    if (value < 0 || (elementSize != 0 && static_cast<std::uint64_t>(value) > left / elementSize)) {
        plat::DebugPrintf("j4GraphReader: count %s = %d does not fit the %llu bytes left of %s\n",
                          name ? name : "(unnamed)", value, static_cast<unsigned long long>(left), fileName_);
        return false;
    }
    *count = value;
    return true;
}

void j4GraphWriter::SetFileName(const char* path)
{
    CopyFileName(fileName_, path);
}

bool j4GraphWriter::IsGrfArchive() const
{
    return IsGrf(fileName_);
}

j4GraphReader* OpenGraphReader(const char* path, const char* entry)
{
    if (!path || !plat::FileExists(path)) {
        return nullptr;
    }
    const std::string extension = Extension(path);
    if (::strcasecmp(extension.c_str(), ".zna") == 0) {
        auto* reader = new j4TextGraphReader;
        return Opened(reader, reader->Open(path, nullptr));
    }
    if (::strcasecmp(extension.c_str(), ".znb") == 0) {
        auto* reader = new j4BinaryGraphReader;
        return Opened(reader, reader->Open(path, nullptr));
    }
    if (::strcasecmp(extension.c_str(), ".grf") == 0) {
        auto* reader = new j4ZipGraphReader;
        return Opened(reader, reader->Open(path, entry));
    }
    return nullptr;
}

j4GraphWriter* OpenGraphWriter(const char* path, int)
{
    const std::string extension = Extension(path);
    if (::strcasecmp(extension.c_str(), ".zna") == 0) {
        auto* writer = new j4TextGraphWriter;
        return Opened(writer, writer->Open(path, 0));
    }
    if (::strcasecmp(extension.c_str(), ".znb") == 0) {
        auto* writer = new j4BinaryGraphWriter;
        return Opened(writer, writer->Open(path, 0));
    }
    return nullptr;
}

// ============================================================== file writer

j4FileGraphWriter::j4FileGraphWriter(j4FileStream* file) : file_(file)
{
    if (file_) {
        file_->AddRef();
    }
}

j4FileGraphWriter::~j4FileGraphWriter()
{
    // The result is lost here; a caller that must know whether the file was completed calls Close
    // first.
    Close();
}

bool j4FileGraphWriter::Open(const char* path, int)
{
    Close();
    auto* file = new j4File;
    if (!file->Open(path, j4File::ModeWrite)) {
        file->Release();
        return false;
    }
    // The new file's first reference becomes the writer's own, so there is no AddRef as in the
    // constructor.
    file_ = file;
    return true;
}

bool j4FileGraphWriter::Close()
{
    if (!file_) {
        return false;
    }
    const bool ok = file_->Close();
    file_->Release();
    file_ = nullptr;
    return ok;
}

std::int64_t j4FileGraphWriter::Tell()
{
    return file_ ? file_->Tell() : 0;
}
