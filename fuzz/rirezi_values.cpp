// Section [RIREZI] of RIREZI.INI from any bytes, through the torero's
// parameter table: every decoded number is finite and the life lost per
// cogida stays within 0 to 100.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/corrida/DAvezodParamTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text = "[RIREZI]\r\n";
    text.append(reinterpret_cast<const char*>(data), size);
    const std::string path =
        fuzz::ScratchFile("rirezi.ini", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    DAvezodParamTable table;
    table.ReadFile(path);
    table.ReadFile(path);
    std::remove(path.c_str());
    const std::int32_t loss = table.LifeDec();
    if (loss < 0 || loss > 100) {
        std::abort();
    }
    for (std::size_t r = 0; r < DAvezodParamTable::kScalarRows; ++r) {
        if (!std::isfinite(table.Scalar(r))) {
            std::abort();
        }
    }
    for (const DAvezodParamClip& clip : table.DecodeClips()) {
        if (!std::isfinite(clip.f1) || !std::isfinite(clip.f2) || clip.name.size() > 255 ||
            (clip.hasName && clip.name.empty())) {
            std::abort();
        }
    }
    return 0;
}
