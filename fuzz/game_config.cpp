// RIREZI.CFG from any bytes: whatever the file holds, the loaded
// configuration has a resolution index 0 to 3, volumes in [0, 1] and keys
// that are usable key names.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/shell/GDataPath.h"
#include "game/shell/GGameConfig.h"
#include "testkit/FakePlatform.h"

// Writes the input over RIREZI.CFG in a scratch Data folder, loads it through a GDataPath rooted
// there, and aborts when a getter returns a value outside its limits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process, since the fuzzer calls this function repeatedly; the trailing slash
    // lets the file path be joined by plain concatenation.
    static const std::string base = [] {
        const std::string folder = fuzz::ScratchPath("cfg");
        std::filesystem::create_directories(folder + "/Data");
        return folder + "/";
    }();
    const std::string path = base + "Data/RIREZI.CFG";
    // Mode "wb" truncates, so a short input keeps no tail of a longer earlier one; closing flushes
    // the bytes before Load.
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    testkit::FakeSystem system;
    system.folder = base;
    GDataPath dataPath(system);
    GGameConfig config(&dataPath);
    config.Load();
    const auto inRange = [](float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; };
    if (config.GetScreenResolution() < 0 || config.GetScreenResolution() > 3 || !inRange(config.GetFxVolume()) ||
        !inRange(config.GetMusicVolume())) {
        std::abort();
    }
    for (int i = 0; i < GGameConfig::kKeyCount; ++i) {
        if (!GGameConfig::IsUsableKeyName(config.GetKeyName(i))) {
            std::abort();
        }
    }
    return 0;
}
