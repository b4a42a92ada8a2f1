#pragma once
// Builds the bytes of RIFF WAVE files for tests: a "fmt " chunk, any other
// chunks in the order given (odd sizes get their pad byte), and the samples.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamedata/WaveWriter.h"

namespace testkit {

class WaveBuilder {
public:
    // A PCM "fmt " chunk of 16 bytes; block align and bytes per second follow
    // from the arguments.
    WaveBuilder& Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
    // A WAVE_FORMAT_EXTENSIBLE "fmt " chunk (40 bytes) whose sub-format is PCM
    // or, with pcm false, IEEE float.
    WaveBuilder& Extensible(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                            bool pcm = true);
    // A "fmt " chunk of another format tag with `extra` bytes after cbSize.
    WaveBuilder& Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits, const std::vector<std::uint8_t>& extra);
    // Any chunk; `id` has four characters.
    WaveBuilder& Chunk(std::string_view id, const std::vector<std::uint8_t>& bytes);
    // A "LIST" chunk of form type "INFO" holding one odd-sized "INAM" text.
    WaveBuilder& InfoList(std::string_view name);
    // The "data" chunk.
    WaveBuilder& Data(const std::vector<std::uint8_t>& samples);

    // "RIFF", its size, "WAVE" and the chunks.
    std::vector<std::uint8_t> Bytes() const;

private:
    std::vector<std::uint8_t> body_;
};

// Little-endian bytes of 16-bit samples.
using gamedata::Samples16;

// A 16-bit ramp of `frames` frames: frame i holds i + 1 in the left (or only)
// channel and -(i + 1) in the right one, so every frame is recognisable.
std::vector<std::int16_t> Ramp16(std::uint32_t frames, std::uint16_t channels);

// Small WAVE files of every accepted kind, for the fuzzer's seed corpus:
// (name, bytes).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> WaveSeeds();

}  // namespace testkit
