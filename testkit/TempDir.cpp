/*
 * Creates a uniquely named folder for a test, writes files into it and deletes it with its
 * contents at the end.
 */
#include "testkit/TempDir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace testkit {

TempDir::TempDir()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        std::ostringstream name;
        name << "rirezi-test-" << std::hex << rd() << rd();
        path_ = base / name.str();
        // False means the name is already taken, so another is drawn; other failures throw and end
        // the loop.
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure here instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const
{
    // The name should be relative: an absolute one would replace path_ altogether.
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string TempDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const
{
    return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // An empty or unopened file inserts nothing, which leaves the result "".
    all << in.rdbuf();
    return all.str();
}

}  // namespace testkit
