// The corrida's flat animations and images in "BitMaps\": the crowd
// ("AUDIENCE.GRF": six moods of six pictures, each an opening and a repeated
// GIF), the president ("PRESIDENT.GRF") and the band ("ORCHESTRA.GRF"), the
// blood on the bull ("BullBlood.GRF"), the pase icons ("IconPases.GRF") and
// the three sand circles ("SandCircles.GRF").
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gamedata/CorridaLayout.h"
#include "gamedata/Families.h"
#include "gamedata/FramePacks.h"
#include "platform/rand15.h"

namespace gamedata {

namespace {

using namespace corrida;

using Rgba = std::array<std::uint8_t, 4>;

// Rows run from y = 0 without padding, four bytes a texel in red, green, blue, alpha order; Put
// relies on this layout.
FrameImage Filled(int width, int height, const Rgba& colour)
{
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(static_cast<std::size_t>(width * height * 4));
    for (int i = 0; i < width * height; ++i) {
        image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
    }
    return image;
}

// Replaces the texel, alpha included, without blending. Points outside the image are dropped, so
// shapes may run over the edge without writing past the buffer.
void Put(FrameImage& image, int x, int y, const Rgba& colour)
{
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
        std::copy(colour.begin(), colour.end(), image.rgba.begin() + 4 * (y * image.width + x));
    }
}

// Covers x0 to x0 + w - 1 and y0 to y0 + h - 1; a width or height of zero draws nothing.
void Box(FrameImage& image, int x0, int y0, int w, int h, const Rgba& colour)
{
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            Put(image, x, y, colour);
        }
    }
}

// A fresh archive at the file's path.
std::string FreshArchive(DataSink& sink, const char* file)
{
    const std::string path = sink.Prepare(file);
    std::error_code error;
    // The writers are called again and again with the same path to add entries, so an archive left
    // from an earlier run must go first. Passing the error code keeps the removal from throwing.
    // An empty path means the sink could not prepare the file, and callers stop on it.
    if (!path.empty()) {
        std::filesystem::remove(path, error);
    }
    return path;
}

// A row of spectators: heads over shirts on the stone of the stands; the
// mood moves their arms (frame by frame) and colours what they hold.
FrameImage Crowd(int mood, int picture, int frame)
{
    const Rgba stone{150, 140, 120, 255};
    FrameImage image = Filled(kAudienceFrameWidth, kAudienceFrameHeight, stone);
    const Rgba shirts[4] = {{180, 40, 40, 255}, {40, 70, 160, 255}, {220, 220, 210, 255}, {60, 120, 60, 255}};
    const Rgba skin{222, 180, 140, 255};
    const Rgba held = mood == 5 ? Rgba{255, 255, 255, 255} : Rgba{90, 60, 40, 255};
    // Four people, six texels apart, start at x = 1, 7, 13 and 19; the last shirt ends at 22,
    // inside the 25 texel column.
    for (int person = 0; person < 4; ++person) {
        const int x = 1 + person * 6;
        // The picture number only shifts the shirt colours, and these repeat after four: picture 5
        // looks like picture 1.
        Box(image, x, 8, 4, 8, shirts[(person + picture) % 4]);
        Box(image, x + 1, 4, 2, 3, skin);
        // Arms: raised by the frame for the lively moods, down for the murmur.
        const int lift = mood == 0 ? (frame + person) % 2 : frame + 1;
        // The arm switches between the left side (x - 1) and the right (x + 4) with each frame,
        // and neighbours use opposite sides. For the lively moods lift is 1, 2, 3, so its top goes
        // from y = 7 to 5 to 3; for mood 0 it is 9 or 7.
        Box(image, x - 1 + ((person + frame) % 2) * 5, 9 - 2 * lift, 1, 3, held);
    }
    return image;
}

// A figure in a box (the president) or musicians (the band), moving by frame.
FrameImage Character(bool band, int kind, int frame)
{
    // The kind is the entry's place in its pack's name list. It matters only for the president;
    // the band ignores it.
    const Rgba back = band ? Rgba{120, 30, 30, 255} : Rgba{200, 190, 160, 255};
    FrameImage image = Filled(kCharacterSize, kCharacterSize, back);
    const Rgba dark{30, 30, 40, 255};
    const Rgba skin{222, 180, 140, 255};
    const Rgba white{250, 250, 250, 255};
    if (band) {
        for (int m = 0; m < 3; ++m) {
            Box(image, 3 + 10 * m, 14, 6, 16, dark);
            Box(image, 4 + 10 * m, 8, 4, 5, skin);
            // The instrument's height runs through y = 16, 15, 14, each musician one step ahead of
            // the one before. The cycle has three steps, so the fourth frame repeats the first.
            Box(image, 8 + 10 * m, 16 - (frame + m) % 3, 3, 2, Rgba{230, 190, 40, 255});
        }
        return image;
    }
    Box(image, 10, 12, 12, 20, dark);
    // Kind 1 is the bow: the head sinks one texel a frame, from y = 4 to 7, over the top of the
    // body that was drawn before it.
    Box(image, 12, 4 + (kind == 1 ? frame : 0), 8, 8, skin);
    if (kind == 0) {
        Box(image, 22, 14 - 3 * frame, 6, 5, white);  // the handkerchief rises
    }
    return image;
}

// The path is where the entry goes; the file name serves only the error report. Fail runs only
// when the write did not succeed, and its result is then returned.
bool AddGif(DataSink& sink, const char* file, const std::string& path, const std::string& entry,
            const std::vector<FrameImage>& frames)
{
    return AddGifFrames(path, entry, frames) || sink.Fail(file, "cannot write " + entry);
}

}  // namespace

bool BuildPeople(DataSink& sink)
{
    // The order counts: Crowd gets the index and treats 0 as the murmur and 5 as the mood with
    // white cloths. Indices 1 to 4 draw alike.
    static const char* const kMoods[6] = {"whisper", "applausedown", "applauseup", "shout", "hissing", "waving"};
    {
        const char* file = "BitMaps\\AUDIENCE.GRF";
        const std::string path = FreshArchive(sink, file);
        if (path.empty()) {
            return false;
        }
        // Six moods, six pictures and two letters make 72 entries of three frames each.
        for (int m = 0; m < 6; ++m) {
            for (int picture = 1; picture <= 6; ++picture) {
                for (const char letter : {'n', 'c'}) {
                    std::vector<FrameImage> frames;
                    for (int f = 0; f < kAudienceFrames; ++f) {
                        // The 'n' GIF shows frames 0, 1, 2 and the 'c' GIF the same ones a step
                        // later: 1, 2, 0.
                        frames.push_back(Crowd(m, picture, letter == 'n' ? f : (f + 1) % kAudienceFrames));
                    }
                    char entry[64];
                    // Gives names such as T_whisper_n_01.GIF, with pictures counted from 1.
                    std::snprintf(entry, sizeof entry, "T_%s_%c_%02d.GIF", kMoods[m], letter, picture);
                    if (!AddGif(sink, file, path, entry, frames)) {
                        return false;
                    }
                }
            }
        }
    }
    // The position of a name is the kind passed to Character, so reordering the names would swap
    // the president's gestures.
    struct Pack {
        const char* file;
        bool band;
        std::vector<const char*> names;
    };
    const Pack packs[2] = {{"BitMaps\\PRESIDENT.GRF", false, {"showshawl", "reverence"}},
                           {"BitMaps\\ORCHESTRA.GRF", true, {"Play"}}};
    for (const Pack& pack : packs) {
        const std::string path = FreshArchive(sink, pack.file);
        if (path.empty()) {
            return false;
        }
        for (std::size_t k = 0; k < pack.names.size(); ++k) {
            std::vector<FrameImage> frames;
            for (int f = 0; f < kCharacterFrames; ++f) {
                frames.push_back(Character(pack.band, static_cast<int>(k), f));
            }
            if (!AddGif(sink, pack.file, path, std::string("T_") + pack.names[k] + ".GIF", frames)) {
                return false;
            }
        }
    }
    return true;
}

bool BuildBullBlood(DataSink& sink)
{
    const char* file = "BitMaps\\BullBlood.GRF";
    const std::string path = FreshArchive(sink, file);
    if (path.empty()) {
        return false;
    }
    // A stain that grows frame by frame; clear texels leave the hide alone.
    std::vector<FrameImage> frames;
    for (int f = 0; f < kBloodFrames; ++f) {
        FrameImage image = Filled(kBloodWidth, kBloodWidth, Rgba{0, 0, 0, 0});
        // The radius is 3, 5.5, then 8. Distances down the image are scaled by 0.6, which
        // stretches the stain below its centre at y = 2: the first frame reaches y = 6, the last
        // the bottom row.
        const float radius = 3.0f + 2.5f * static_cast<float>(f);
        for (int y = 0; y < kBloodWidth; ++y) {
            for (int x = 0; x < kBloodWidth; ++x) {
                const float dx = static_cast<float>(x) - 7.5f;
                const float dy = (static_cast<float>(y) - 2.0f) * 0.6f;
                if (std::sqrt(dx * dx + dy * dy) < radius) {
                    Put(image, x, y, Rgba{120, 8, 10, 200});
                }
            }
        }
        frames.push_back(std::move(image));
    }
    return AddTgaFrames(path, "T_BullBlood_", frames) || sink.Fail(file, "cannot write the frames");
}

bool BuildIconPases(DataSink& sink)
{
    const char* file = "BitMaps\\IconPases.GRF";
    const std::string path = FreshArchive(sink, file);
    if (path.empty()) {
        return false;
    }
    for (int n = 1; n <= kIconCount; ++n) {
        // A cape's sweep whose angle and colour tell the pases apart.
        FrameImage icon = Filled(kIconSize, kIconSize, Rgba{0, 0, 0, 0});
        // Each third icon is red; the others gain green with n, from 65 at n = 1 to 200 at n = 28.
        // The sum fits a byte up to n = 39, so a larger kIconCount would wrap it.
        const Rgba cloth = n % 3 == 0 ? Rgba{200, 30, 40, 255} : Rgba{220, static_cast<std::uint8_t>(60 + 5 * n), 120, 255};
        // Fourteen steps of 0.45 come to about a full turn, so icons n and n + 14 point nearly the
        // same way. They cannot both be multiples of three, and their colours still tell them
        // apart.
        const float angle = static_cast<float>(n) * 0.45f;
        // Seven rays spread 0.45 radians to either side. At the outer radius of 7 they lie about
        // one texel apart, so the fan looks filled, and it stays within 1 to 15 of the 16 texels.
        for (int r = 2; r < 8; ++r) {
            for (int a = -3; a <= 3; ++a) {
                const float t = angle + static_cast<float>(a) * 0.15f;
                Put(icon, 8 + static_cast<int>(std::lround(r * std::cos(t))),
                    8 + static_cast<int>(std::lround(r * std::sin(t))), cloth);
            }
        }
        // Drawn last, because the rounded inner ends of the rays can fall on these four texels.
        Box(icon, 7, 7, 2, 2, Rgba{30, 30, 30, 255});
        char entry[32];
        std::snprintf(entry, sizeof entry, "T_Icon_%03d.tga", n);
        if (!AddTgaEntry(path, entry, icon)) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    return true;
}

bool BuildSandCircles(DataSink& sink)
{
    const char* file = "BitMaps\\SandCircles.GRF";
    const std::string path = FreshArchive(sink, file);
    if (path.empty()) {
        return false;
    }
    // Sand with one, two or three drawn circles (the picador's lines).
    for (int k = 1; k <= 3; ++k) {
        FrameImage sand = Filled(kSandTextureSize, kSandTextureSize, Rgba{196, 150, 96, 255});
        for (int y = 0; y < kSandTextureSize; ++y) {
            for (int x = 0; x < kSandTextureSize; ++x) {
                // One draw serves the three colour channels, so the grain changes brightness and
                // hardly the hue. The alpha byte is left as it is.
                const int grain = plat::Rand15() % 13 - 6;
                for (int c = 0; c < 3; ++c) {
                    auto& v = sand.rgba[static_cast<std::size_t>(4 * (y * kSandTextureSize + x) + c)];
                    v = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + grain, 0, 255));
                }
                const float dx = static_cast<float>(x) - 31.5f;
                const float dy = static_cast<float>(y) - 31.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                for (int ring = 0; ring < k; ++ring) {
                    // The circles have radii 14, 22 and 30 around the texture's middle (31.5) and
                    // are about 1.2 texels thick. The outermost stays inside the edge; a fourth at
                    // 38 would show only in the corners. Painting over the grain keeps the lines
                    // an even colour.
                    if (std::fabs(d - (14.0f + 8.0f * static_cast<float>(ring))) < 0.6f) {
                        Put(sand, x, y, Rgba{245, 240, 230, 255});
                    }
                }
            }
        }
        char entry[32];
        std::snprintf(entry, sizeof entry, "T_SandCircles_%02d.TGA", k);
        if (!AddTgaEntry(path, entry, sand)) {
            return sink.Fail(file, std::string("cannot write ") + entry);
        }
    }
    return true;
}

}  // namespace gamedata
