// GIniFile reading any file, then writing it back and reading it again.
#include <cstdint>
#include <string>

#include "framework/GIniFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchFile("ini", data, size);
    {
        GIniFile ini(path.c_str(), false);
        std::string value;
        ini.GetValue("GENERAL", "KEY", value);
        GIniRow rows[2] = {{"KEY", "1"}, {"", ""}};
        ini.ReadSection("GENERAL", rows);
    }
    {
        GIniFile again(path.c_str(), true);
    }
    std::remove(path.c_str());
    return 0;
}
