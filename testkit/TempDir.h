#pragma once
// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes away.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file inside, as a string.
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    // Writes bytes to a file inside (folders are created) and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadBytes(const std::string& path);

}  // namespace testkit
