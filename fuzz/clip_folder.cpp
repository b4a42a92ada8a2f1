// Actor graph file names from any bytes through the clip-folder rule: no
// folder for a name without "." or no plain name; else the archive itself for a ".GRF" name
// (any case), or a folder of its own under "Clips\"; always under the data
// path, and the same folder for the name in another case of its extension.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/corrida/GBullFight.h"
#include "game/shell/GDataPath.h"
#include "testkit/FakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testkit::FakeSystem system;
    system.folder = "/base/";
    static GDataPath paths(system);
    const std::string file(reinterpret_cast<const char*>(data), size);
    // A C string ends at the first zero byte, as the set-up's names do.
    const std::string name = file.c_str();
    const std::string folder = GBullFight::ClipFolderOf(paths, "Toreros\\", name.c_str());
    const std::size_t dot = name.find('.');
    bool plain = name.find("..") == std::string::npos;
    for (char c : name) {
        plain = plain && c != '\\' && c != '/' && c != ':' && static_cast<unsigned char>(c) >= 0x20;
    }
    if (dot == std::string::npos || !plain) {
        if (!folder.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::string base = paths.MakeDataPath();
    if (folder.compare(0, base.size(), base) != 0) {
        std::abort();
    }
    const std::string rest = folder.substr(base.size());
    const bool archive = rest.compare(0, 8, "Toreros\\") == 0;
    const bool clips = rest.compare(0, 6, "Clips\\") == 0 && rest.back() == '\\';
    if (archive == clips) {
        std::abort();
    }
    std::string flipped = name;
    for (std::size_t i = dot; i < flipped.size(); ++i) {
        char& c = flipped[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (GBullFight::ClipFolderOf(paths, "Toreros\\", flipped.c_str()) != folder) {
        std::abort();
    }
    return 0;
}
