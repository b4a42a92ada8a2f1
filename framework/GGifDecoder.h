#pragma once
// The pieces of GIF decoding (GImageList::LoadGif puts them together).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class GImage;

// One RGBA colour per palette index.
using GGifPalette = std::array<std::array<std::uint8_t, 4>, 256>;

// Decodes the LZW data of one image into width × height palette indices
// (`indices` is sized and filled with 255 first). Rows run in order, or in
// the four passes of an interlaced image. Stops with success at the end code,
// at the end of the data, or once the image is complete; fails on a code
// beyond the next free one, a bad minimum code size, or an empty image.
bool DecodeGifLzw(std::span<const std::uint8_t> data, int minCodeSize, std::int32_t width, std::int32_t height,
                  bool interlaced, std::vector<std::uint8_t>& indices);

struct GGifRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Makes a 32-bit frame of the screen's size: the previous frame (or opaque
// white) with the image's rectangle drawn over it, the indices read from the
// last one backwards (the rectangle turned by 180 degrees), clipped to the
// screen; the transparent index gets alpha 0. Null when memory runs out.
std::unique_ptr<GImage> ComposeGifFrame(const std::vector<std::uint8_t>& indices, const GImage* previous,
                                        const GGifPalette& palette, std::int32_t screenWidth,
                                        std::int32_t screenHeight, const GGifRect& rect,
                                        std::optional<std::uint8_t> transparent, bool buildMipmaps);

// The largest logical screen and image rectangle accepted (pixels), and the
// most frame memory one file may take (bytes).
inline constexpr std::int64_t kGifMaxPixels = 4096 * 4096;
inline constexpr std::int64_t kGifMaxFrameBytes = 256 * 1024 * 1024;
