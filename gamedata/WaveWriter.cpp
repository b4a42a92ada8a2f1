/*
 * Builds a PCM WAVE file in memory from the inside out. PcmWave16 makes the format fields and the
 * sample bytes, wraps each in a chunk, and lets WaveForm put the RIFF header in front once the
 * total size is known. Put16 and Put32 fix the byte order by shifting, whatever the machine's own
 * order.
 */
#include "gamedata/WaveWriter.h"

namespace gamedata {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::vector<std::uint8_t> WaveFormatFields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                           std::uint16_t bits)
{
    std::vector<std::uint8_t> f;
    // Bytes per frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, so a rate of 22050 gives 88200
    // bytes per second below.
    const auto block = static_cast<std::uint16_t>(channels * bits / 8);
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * block);
    Put16(f, block);
    Put16(f, bits);
    return f;
}

void AppendRiffChunk(std::vector<std::uint8_t>& out, std::string_view id, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < 4; ++i) {
        // An id takes exactly four bytes: a shorter one is filled with spaces, a longer one is
        // cut.
        out.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
    }
    Put32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the size above.
    if (bytes.size() & 1) {
        out.push_back(0);
    }
}

std::vector<std::uint8_t> WaveForm(const std::vector<std::uint8_t>& chunks)
{
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    // The 4 counts "WAVE"; the eight bytes of "RIFF" and this size are left out.
    Put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

std::vector<std::uint8_t> Samples16(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    for (const std::int16_t s : samples) {
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

std::vector<std::uint8_t> PcmWave16(std::uint16_t channels, std::uint32_t rate,
                                    const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> chunks;
    AppendRiffChunk(chunks, "fmt ", WaveFormatFields(1, channels, rate, 16));
    AppendRiffChunk(chunks, "data", Samples16(samples));
    return WaveForm(chunks);
}

}  // namespace gamedata
