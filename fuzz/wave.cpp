// The WAVE reader over any bytes: loaded whole, and streamed in pieces with
// a rewind. What it accepts must hold together: every sample it promised
// comes back, and no more.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "framework/GSoundData.h"
#include "framework/GWaveFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    {
        GWaveFile wave;
        GSoundData sound;
        if (wave.Load(std::make_unique<plat::MemoryRiffSource>(bytes), false, sound) &&
            (!sound.Samples() || sound.Length() != wave.DataSize() || wave.DataSize() > size)) {
            std::abort();
        }
    }
    GWaveFile wave;
    GSoundData sound;
    if (!wave.Load(std::make_unique<plat::MemoryRiffSource>(bytes), true, sound)) {
        return 0;
    }
    std::uint8_t piece[1000];
    for (int pass = 0; pass < 2; ++pass) {
        std::uint64_t total = 0;
        while (const std::uint32_t n = wave.Read(piece, sizeof piece)) {
            total += n;
        }
        if (total != wave.DataSize() || !wave.Rewind()) {
            std::abort();
        }
    }
    return 0;
}
