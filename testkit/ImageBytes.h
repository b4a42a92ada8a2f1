#pragma once
// Byte builders for image fixtures: TGA files and GIF files (with a small
// LZW encoder), so tests and fuzz seeds need no binary files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// LZW-compresses palette indices as GIF stores them (without sub-blocks).
// With `clearEvery`, a clear code is sent every that many codes.
Bytes GifLzw(const Bytes& indices, int minCodeSize, int clearEvery = 0);

// Builds a GIF file piece by piece.
class GifBuilder {
public:
    GifBuilder(int screenWidth, int screenHeight);
    // The global colour table: 2^(bits) RGB entries (missing ones black).
    GifBuilder& GlobalPalette(const std::vector<std::array<std::uint8_t, 3>>& colours, int bits);
    GifBuilder& Transparent(std::optional<std::uint8_t> index);
    GifBuilder& Comment(const std::string& text);
    // An image of palette indices (row after row, in the order stored; with
    // `interlaced` the caller passes the rows in pass order).
    GifBuilder& Image(int left, int top, int width, int height, const Bytes& indices, int minCodeSize = 8,
                      bool interlaced = false,
                      const std::vector<std::array<std::uint8_t, 3>>* localPalette = nullptr, int localBits = 0);
    // An image whose LZW data are given as they stand.
    GifBuilder& RawImage(int left, int top, int width, int height, int minCodeSize, const Bytes& lzw);
    Bytes Build() const;  // with the trailer

private:
    static void AppendBlocks(Bytes& out, const Bytes& data);
    Bytes bytes_;
};

}  // namespace testkit
