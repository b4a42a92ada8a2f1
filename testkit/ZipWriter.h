#pragma once
// Builds zip archives for tests with minizip's writer.
#include <string>
#include <vector>

namespace testkit {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;  // false: stored
    std::string comment;
};

// Writes the archive; false when minizip refuses.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace testkit
