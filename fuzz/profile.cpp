// A profile and its score file from any bytes (the first 530 bytes are the
// profile, the rest the score file; the first byte's low bit picks the mode),
// opened, saved and opened again in a scratch folder: the second open must
// accept what the first wrote, with the same cards.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "game/records/GUserGameData.h"

namespace {

void Put(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path base = fuzz::ScratchPath("profile");
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "Score");
    const bool rt = size > 0 && (data[0] & 1);
    const std::size_t split = size < GUserGameData::kFileSize ? size : GUserGameData::kFileSize;
    Put(base / "Score" / "Fuzz.UGD", data, split);
    Put(base / "Score" / (rt ? "RT_Fuzz.STF" : "NS_Fuzz.STF"), data + split, size - split);
    {
        GUserGameData first;
        first.Open(base.string() + "/", "Fuzz", rt);
        GUserGameData second;
        second.Open(base.string() + "/", "Fuzz", rt);
        if (!second.Load() || second.GetScoreBook()->Cards().size() != first.GetScoreBook()->Cards().size()) {
            std::abort();
        }
    }
    std::filesystem::remove_all(base);
    return 0;
}
