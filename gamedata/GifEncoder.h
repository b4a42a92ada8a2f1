#pragma once
// A small GIF encoder: the LZW coder of GIF image data and a builder that
// puts a file together piece by piece (screen, palettes, transparency,
// comments, images). The game's flat animations and the tests' GIF fixtures
// are made with it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

using Bytes = std::vector<std::uint8_t>;
using GifColour = std::array<std::uint8_t, 3>;

// LZW-compresses palette indices as GIF stores them (without sub-blocks).
// With `clearEvery`, a clear code is sent every that many codes.
Bytes GifLzw(const Bytes& indices, int minCodeSize, int clearEvery = 0);

class GifBuilder {
public:
    GifBuilder(int screenWidth, int screenHeight);
    // The global colour table: 2^(bits) RGB entries (missing ones black).
    GifBuilder& GlobalPalette(const std::vector<GifColour>& colours, int bits);
    // A graphic control block for the next image (no delay, no disposal).
    GifBuilder& Transparent(std::optional<std::uint8_t> index);
    GifBuilder& Comment(const std::string& text);
    // An image of palette indices (row after row, in the order stored; with
    // `interlaced` the caller passes the rows in pass order).
    GifBuilder& Image(int left, int top, int width, int height, const Bytes& indices, int minCodeSize = 8,
                      bool interlaced = false, const std::vector<GifColour>* localPalette = nullptr,
                      int localBits = 0);
    // An image whose LZW data are given as they stand.
    GifBuilder& RawImage(int left, int top, int width, int height, int minCodeSize, const Bytes& lzw);
    Bytes Build() const;  // with the trailer

private:
    static void AppendBlocks(Bytes& out, const Bytes& data);
    Bytes bytes_;
};

}  // namespace gamedata
