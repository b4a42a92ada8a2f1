// Section [GENERAL] of RIREZI.INI from any bytes, read by the corrida's
// settings and the player set-up's defaults: tercio lengths stay finite and
// above 0, texts within 255 bytes, and the random bull within its ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/GIniFile.h"
#include "fuzz/FuzzSupport.h"
#include "game/corrida/GCorridaSettings.h"
#include "game/records/GPlayerSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path base = fuzz::ScratchPath("general");
    std::filesystem::create_directories(base / "Data");
    const std::string path = (base / "Data" / "RIREZI.INI").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write("[GENERAL]\r\n", 11)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        GIniFile ini(path.c_str(), true);
        GCorridaSettings settings;
        settings.ReadConfig(ini);
        for (int n = 1; n <= 3; ++n) {
            if (!std::isfinite(settings.tercioMinutes[n]) || !(settings.tercioMinutes[n] > 0.0f)) {
                std::abort();
            }
        }
    }
    plat::Rand15Generator rand(static_cast<std::uint32_t>(size));
    GPlayerSetup setup(base.string() + "/", rand);
    if (std::strlen(setup.GetBullRingFile()) > 255 || std::strlen(setup.GetBullSkin()) > 255 ||
        setup.GetBullWeight() < 550 || setup.GetBullWeight() > 630 || setup.GetBullQuality() > 2) {
        std::abort();
    }
    setup.GetCoatName();
    std::filesystem::remove_all(base);
    return 0;
}
