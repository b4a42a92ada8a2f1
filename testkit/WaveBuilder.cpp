/*
 * Assembles WAVE files in memory as a chain: each builder call appends one finished chunk to the
 * shared body, and Bytes wraps that body in the RIFF header. Pcm, Extensible and Format all end in
 * a "fmt " chunk, so a file normally takes one of them, followed by other chunks and then Data.
 * Chunks land in call order and nothing checks that order or looks for duplicates. WaveSeeds
 * strings these calls together into small sample files.
 */
#include "testkit/WaveBuilder.h"

#include <cstring>

#include "gamedata/WaveWriter.h"

namespace testkit {

using gamedata::Put16;
using gamedata::Put32;

WaveBuilder& WaveBuilder::Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    return Chunk("fmt ", gamedata::WaveFormatFields(1, channels, rate, bits));
}

WaveBuilder& WaveBuilder::Extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                     bool pcm)
{
    // The extra part is 2 + 4 + 4 + 12 = 22 bytes. Format puts that count in front, which gives 16
    // + 2 + 22 = 40 bytes.
    std::vector<std::uint8_t> extra;
    Put16(extra, bits);                      // valid bits per sample
    Put32(extra, channels == 2 ? 3u : 4u);   // speaker mask
    Put32(extra, pcm ? 1u : 3u);             // sub-format GUID: PCM or IEEE float...
    const std::uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                   0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};  // ...on the common base
    extra.insert(extra.end(), tail, tail + 12);
    return Format(0xFFFE, channels, rate, bits, extra);
}

WaveBuilder& WaveBuilder::Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                 std::uint16_t bits, const std::vector<std::uint8_t>& extra)
{
    std::vector<std::uint8_t> f = gamedata::WaveFormatFields(tag, channels, rate, bits);
    // The count is written even when extra is empty, so this chunk has at least 18 bytes where Pcm
    // writes 16.
    Put16(f, static_cast<std::uint16_t>(extra.size()));
    f.insert(f.end(), extra.begin(), extra.end());
    return Chunk("fmt ", f);
}

WaveBuilder& WaveBuilder::Chunk(std::string_view id, const std::vector<std::uint8_t>& bytes)
{
    gamedata::AppendRiffChunk(body_, id, bytes);
    return *this;
}

WaveBuilder& WaveBuilder::InfoList(std::string_view name)
{
    std::vector<std::uint8_t> text(name.begin(), name.end());
    text.push_back(0);
    // "Ole" with its terminator is 4 bytes, so a second zero makes it 5.
    if (text.size() % 2 == 0) {
        text.push_back(0);  // keep the text odd-sized so the pad byte is exercised
    }
    std::vector<std::uint8_t> list = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
    Put32(list, static_cast<std::uint32_t>(text.size()));
    list.insert(list.end(), text.begin(), text.end());
    // This pads the inner chunk, which is built by hand here. The size written above leaves the
    // pad out, as RIFF requires.
    list.push_back(0);
    return Chunk("LIST", list);
}

WaveBuilder& WaveBuilder::Data(const std::vector<std::uint8_t>& samples)
{
    return Chunk("data", samples);
}

std::vector<std::uint8_t> WaveBuilder::Bytes() const
{
    return gamedata::WaveForm(body_);
}

std::vector<std::int16_t> Ramp16(std::uint32_t frames, std::uint16_t channels)
{
    std::vector<std::int16_t> out;
    out.reserve(std::size_t{frames} * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Values run from 1 to 32000, so both v and -v fit in 16 bits; frame 32000 starts again at
        // 1.
        const auto v = static_cast<std::int16_t>((i % 32000) + 1);
        out.push_back(v);
        if (channels == 2) {
            out.push_back(static_cast<std::int16_t>(-v));
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> WaveSeeds()
{
    // Five bytes, an odd size, so the data chunks built from it need a pad byte.
    const std::vector<std::uint8_t> eight = {0x80, 0xFF, 0x00, 0x40, 0xC0};
    const auto sixteen = Samples16(Ramp16(6, 2));
    return {
        {"mono8", WaveBuilder().Pcm(1, 11025, 8).Data(eight).Bytes()},
        {"stereo16-list", WaveBuilder().Pcm(2, 44100, 16).InfoList("Ole").Data(sixteen).Bytes()},
        {"extensible", WaveBuilder().Extensible(2, 22050, 16).Chunk("odd ", {7}).Data(sixteen).Bytes()},
        {"adpcm", WaveBuilder().Format(2, 1, 22050, 4, {0xF4, 0x07}).Data(eight).Bytes()},
    };
}

}  // namespace testkit
