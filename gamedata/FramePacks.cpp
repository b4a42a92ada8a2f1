/*
 * Turns RGBA frames into the byte layouts of TGA and GIF and stores them as entries of a zip
 * archive. Both routes check the image before they touch the archive and report failure as a plain
 * false. TGA frames go out one by one, so a later failure leaves the entries before it written.
 * The GIF route first maps every frame to indices of one shared palette and builds the whole file
 * in memory, then writes it in one go.
 */
#include "gamedata/FramePacks.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/core/j4PixelMap.h"
#include "engine/core/j4ZipFile.h"
#include "gamedata/GifEncoder.h"

namespace gamedata {

namespace {

bool WellFormed(const FrameImage& image)
{
    // The casts come before the product, so it is worked out in std::size_t rather than int. A 2 x
    // 3 image must carry exactly 24 bytes.
    return image.width > 0 && image.height > 0 && image.width <= kMaxPixelMapSide &&
           image.height <= kMaxPixelMapSide &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

bool AddBytes(const std::string& archive, const std::string& entry, const Bytes& bytes)
{
    auto* file = new j4ZipEntryFile;
    if (!file->Open(archive.c_str(), entry.c_str(), j4ZipEntryFile::ModeWrite)) {
        file->Release();
        return false;
    }
    // A failed close fails the entry just as a short write does, and the file is released either
    // way.
    const bool wrote = file->Write(bytes.data(), bytes.size()) == bytes.size();
    const bool closed = file->Close();
    file->Release();
    return wrote && closed;
}

}  // namespace

bool AddTgaEntry(const std::string& archive, const std::string& entry, const FrameImage& image)
{
    if (!WellFormed(image)) {
        return false;
    }
    // The pixel map's own layout: blue, green, red, alpha.
    std::vector<std::uint8_t> map(image.rgba.size());
    for (std::size_t i = 0; i < map.size(); i += 4) {
        map[i] = image.rgba[i + 2];
        map[i + 1] = image.rgba[i + 1];
        map[i + 2] = image.rgba[i];
        map[i + 3] = image.rgba[i + 3];
    }
    auto* file = new j4ZipEntryFile;
    if (!file->Open(archive.c_str(), entry.c_str(), j4ZipEntryFile::ModeWrite)) {
        file->Release();
        return false;
    }
    const bool ok = WriteTgaPixelMap(file, map.data(), TextureARGB8888, image.width, image.height);
    file->Release();
    return ok;
}

bool AddTgaFrames(const std::string& archive, const std::string& prefix, const std::vector<FrameImage>& frames,
                  const std::string& suffix)
{
    // An empty list counts as a failure. The loop ends at the first frame that cannot be added.
    bool ok = !frames.empty();
    for (std::size_t i = 0; i < frames.size() && ok; ++i) {
        char number[16];
        // Numbers start at 1 and are padded to two digits: i = 0 gives "01", i = 99 gives "100".
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(i + 1));
        ok = AddTgaEntry(archive, prefix + number + suffix, frames[i]);
    }
    return ok;
}

bool AddGifFrames(const std::string& archive, const std::string& entry, const std::vector<FrameImage>& frames)
{
    if (frames.empty()) {
        return false;
    }
    const int w = frames.front().width;
    const int h = frames.front().height;
    for (const FrameImage& frame : frames) {
        if (!WellFormed(frame) || frame.width != w || frame.height != h) {
            return false;
        }
    }
    // Index 0 is transparent; the colours follow in the order first met.
    std::map<std::uint32_t, std::uint8_t> index;
    std::vector<GifColour> palette{{0, 0, 0}};
    std::vector<Bytes> indices;
    for (const FrameImage& frame : frames) {
        Bytes out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint8_t* t = &frame.rgba[i * 4];
            // Only alpha 0 is transparent. The key leaves alpha out, so texels that differ in
            // nothing but a non-zero alpha share one entry, and opaque black gets an index of its
            // own beside index 0.
            if (t[3] == 0) {
                out[i] = 0;
                continue;
            }
            const std::uint32_t key = (static_cast<std::uint32_t>(t[0]) << 16) | (t[1] << 8) | t[2];
            auto it = index.find(key);
            if (it == index.end()) {
                // With index 0 taken, colours get 1 to 255; the 256th distinct colour fails here,
                // before its index could wrap in the byte.
                if (palette.size() >= 256) {
                    return false;
                }
                it = index.emplace(key, static_cast<std::uint8_t>(palette.size())).first;
                palette.push_back({t[0], t[1], t[2]});
            }
            out[i] = it->second;
        }
        indices.push_back(std::move(out));
    }
    GifBuilder gif(w, h);
    // The 8 bits agree with Image's default code size of 8, so any index below 256 can be coded.
    gif.GlobalPalette(palette, 8);
    for (const Bytes& frame : indices) {
        gif.Transparent(std::uint8_t{0});
        gif.Image(0, 0, w, h, frame);
    }
    return AddBytes(archive, entry, gif.Build());
}

}  // namespace gamedata
