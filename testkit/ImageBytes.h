#pragma once
// Byte builders for image fixtures: TGA files, and GIF files through the
// game data's encoder, so tests and fuzz seeds need no binary files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/GifEncoder.h"

namespace testkit {

using Bytes = std::vector<std::uint8_t>;

struct TgaOptions {
    std::uint8_t imageType = 2;
    std::string imageId;           // written after the header
    std::uint16_t colorMapLength = 0;  // entries of 24 bits, type 1 colour map
    std::uint8_t descriptor = 8;
    std::uint8_t pixelDepth = 32;
};

// A TGA file of width × height pixels given as red, green, blue (, alpha)
// bytes; they are stored blue, green, red (, alpha) as the format wants.
Bytes TgaBytes(int width, int height, const Bytes& rgba, const TgaOptions& options = {});

// The GIF encoder is the game data's own.
using gamedata::GifBuilder;
using gamedata::GifLzw;

}  // namespace testkit
