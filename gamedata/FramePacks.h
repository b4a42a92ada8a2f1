#pragma once
// Frame packs: the zip archives of "BitMaps\" that hold flat animations as
// numbered TGA frames ("<prefix>01.TGA", "<prefix>02.TGA" ...) or as
// animated GIFs, and single TGA images such as the lens flare's sprites.
// TGA entries are written by the engine's pixel-map writer, GIFs by the
// GIF builder; entries are added to the archive (made when missing).
#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

// width x height texels as red, green, blue, alpha bytes, top row first.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// One 32-bit TGA entry. False when the image is malformed or a write fails.
bool AddTgaEntry(const std::string& archive, const std::string& entry, const FrameImage& image);
// "<prefix>01<suffix>", "<prefix>02<suffix>" ... one entry per frame.
bool AddTgaFrames(const std::string& archive, const std::string& prefix, const std::vector<FrameImage>& frames,
                  const std::string& suffix = ".TGA");
// The frames as one animated GIF entry over a shared palette of their
// colours (texels of alpha 0 transparent). False when the frames differ in
// size, use more than 255 colours or a write fails.
bool AddGifFrames(const std::string& archive, const std::string& entry, const std::vector<FrameImage>& frames);

}  // namespace gamedata
