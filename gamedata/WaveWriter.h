#pragma once
// Plain PCM WAVE files: a RIFF "WAVE" form with a 16-byte "fmt " chunk and
// the "data" chunk. The game's sounds are written with it; the tests' WAVE
// builder uses its pieces for the files it bends.
#include <cstdint>
#include <string_view>
#include <vector>

namespace gamedata {

// Little-endian values appended to a byte buffer.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

// The fields of a "fmt " chunk before any extension (16 bytes); block align
// and bytes per second follow from the arguments.
std::vector<std::uint8_t> WaveFormatFields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                           std::uint16_t bits);
// Appends a chunk: its four-character id, size and bytes, and the pad byte
// an odd size needs.
void AppendRiffChunk(std::vector<std::uint8_t>& out, std::string_view id, const std::vector<std::uint8_t>& bytes);
// "RIFF", the form's size, "WAVE", then the chunks as given.
std::vector<std::uint8_t> WaveForm(const std::vector<std::uint8_t>& chunks);
// Little-endian bytes of 16-bit samples.
std::vector<std::uint8_t> Samples16(const std::vector<std::int16_t>& samples);

// A whole PCM WAVE file of 16-bit samples (interleaved when channels is 2).
std::vector<std::uint8_t> PcmWave16(std::uint16_t channels, std::uint32_t rate,
                                    const std::vector<std::int16_t>& samples);

}  // namespace gamedata
